/*
 * Counts page numbers of earlier document versions on a thread started by the constructor and a
 * connection of its own. The thread walks the versions in order: it fetches each one's content,
 * counts the PDF's pages, stores a found count back through DocumentHistory, then queues the
 * result to the context object's thread. The destructor sets the stop flag and joins, so once it
 * returns no further result is queued.
 */
#include "documents/VersionPageCounter.h"

#include "documents/DocumentHistory.h"
#include "documents/pagepdf/PdfPages.h"

#include <QMetaObject>
#include <QObject>

#include <exception>

VersionPageCounter::VersionPageCounter(
    const Connection& program, QList<qint64> versions, QObject* context, Counted counted)
    : m_connection(program.settings())
    , m_versions(std::move(versions))
    , m_context(context)
    , m_counted(std::move(counted))
{
    m_connection.setIdentity(program.identity());
    // Started last in the constructor body, after the connection has its identity.
    m_thread = std::thread([this] { countAll(); });
}

VersionPageCounter::~VersionPageCounter()
{
    m_stopping = true;
    m_thread.join();
}

void VersionPageCounter::countAll()
{
    DocumentHistory history(m_connection);
    for (const qint64 version : m_versions) {
        if (m_stopping)
            return;
        // Stays nullopt when the version has no content, its PDF cannot be counted or anything
        // throws.
        std::optional<int> pages;
        try {
            if (const std::optional<QByteArray> pdf = history.content(version)) {
                pages = PdfPages::count(*pdf);
                if (pages)
                    history.rememberPages(version, *pages);
            }
        } catch (const std::exception&) {
            // The count stays unknown; the list is usable without it.
        }
        if (m_stopping)
            return;
        // The callback is copied into the queued call, so it does not reach back into this object
        // when it runs on the context's thread.
        QMetaObject::invokeMethod(m_context, [counted = m_counted, version, pages] { counted(version, pages); });
    }
}
