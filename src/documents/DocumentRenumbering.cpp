/*
 * Decides, when an order's number changes, whether its stored documents go with it, and returns
 * the move as a closure for the caller to run later. The checks run in a fixed order: no
 * documents, old number shared, new number already used, and finally the user's answer. Each case
 * but the last two returns an empty function.
 */
#include "documents/DocumentRenumbering.h"

#include "db/LatestReads.h"
#include "documents/DocumentStore.h"

DocumentRenumbering::DocumentRenumbering(Connection& connection, Ask ask, Notice notice)
    : m_connection(connection)
    , m_ask(std::move(ask))
    , m_notice(std::move(notice))
{
}

std::function<void()> DocumentRenumbering::plan(const QString& from, const QString& to, bool fromShared)
{
    DocumentStore documents(m_connection);
    // Another workstation may have stored or moved documents a moment ago through another node.
    const LatestReads latest(m_connection);
    if (documents.countFor(from) == 0)
        return {};
    if (fromShared) {
        m_notice(QStringLiteral("Číslo %1 má i jiná zakázka, uložené doklady proto zůstávají u čísla %1.").arg(from));
        return {};
    }
    if (documents.countFor(to) > 0) {
        m_notice(QStringLiteral("K číslu %2 už jsou uložené jiné doklady, doklady zakázky proto zůstávají u čísla %1.")
                     .arg(from, to));
        return {};
    }
    if (!m_ask(QStringLiteral("K zakázce jsou uložené doklady. Přenést je k novému číslu?"), QStringLiteral("přenést"),
            QStringLiteral("ponechat")))
        return {};
    Connection& connection = m_connection;
    // The connection is captured by reference and the numbers by value, so the closure must not
    // outlive the connection. Nothing is checked again when it runs.
    return [&connection, from, to] { DocumentStore(connection).renumber(from, to); };
}
