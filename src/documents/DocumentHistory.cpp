/*
 * Reads and prunes the version history of documents kept in dokladyhistorie. It lists a document's
 * versions, streams one version with its length and hash verified, records a page count, and
 * deletes versions older than a configured number of days in batches. Queries on the history or
 * settings run inside withHistoryTable, which turns a missing table into a message about loading
 * the schema. rememberPages and removeExpired are not wrapped, so a missing table reaches their
 * callers as DbError.
 */
#include "documents/DocumentHistory.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Statement.h"
#include "documents/DocumentDigest.h"

#include <QBuffer>

#include <stdexcept>

namespace {
// A document can be tens of megabytes; a cluster replicates a delete as one write set.
constexpr int kRemovedAtOnce = 20;

// A database from before the history needs its schema loaded; the program cannot make triggers.
template <typename Work> auto withHistoryTable(Work work)
{
    try {
        return work();
    } catch (const DbError& e) {
        if (!e.isMissingTable())
            throw;
        throw std::runtime_error("Databáze zatím nevede historii dokladů. Správce databáze ji zapne načtením "
                                 "souboru db/schema.sql (bez ztráty dat).");
    }
}
}

DocumentHistory::DocumentHistory(Connection& connection)
    : m_connection(connection)
{
}

QList<DocumentHistory::Version> DocumentHistory::versions(const QString& orderNumber, int type)
{
    return withHistoryTable([&] {
        Statement select(m_connection,
            QStringLiteral("select hid, zmeneno, CisloPC, uzivatel, delka, strany, akce, popis from dokladyhistorie "
                           "where cislodokladu = ? and typ = ? order by zmeneno desc, hid desc"));
        select.bind(0, orderNumber);
        select.bind(1, type);
        select.execute();
        QList<Version> found;
        while (select.next()) {
            Version v;
            v.id = select.value(0).toLongLong();
            v.changed = select.value(1).toDateTime();
            v.workstation = select.value(2).toString();
            v.user = select.value(3).toString();
            v.size = select.value(4).toLongLong();
            // A NULL strany leaves pages at Version's default.
            if (!select.value(5).isNull())
                v.pages = select.value(5).toInt();
            // Only akce = S marks a deletion; any other value, NULL included, is an ordinary
            // version.
            v.deleted = select.value(6).toString() == QLatin1String("S");
            v.description = select.value(7).toString();
            found << v;
        }
        return found;
    });
}

bool DocumentHistory::read(qint64 version, QIODevice& out)
{
    return withHistoryTable([&] {
        Statement select(m_connection,
            QStringLiteral("select obsah, length(obsah), sha2(obsah, 256) from dokladyhistorie where hid = ?"));
        select.bind(0, version);
        select.execute();
        // An unknown hid gives false, not an exception.
        if (!select.next())
            return false;
        DocumentDigest::readChecked(select, 0, out, QStringLiteral("z historie"));
        return true;
    });
}

std::optional<QByteArray> DocumentHistory::content(qint64 version)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A missing version gives nullopt, while a digest mismatch throws from readChecked.
    if (!read(version, buffer))
        return std::nullopt;
    return bytes;
}

void DocumentHistory::rememberPages(qint64 version, int pages)
{
    Statement update(m_connection, QStringLiteral("update dokladyhistorie set strany = ? where hid = ?"));
    update.bind(0, pages);
    update.bind(1, version);
    update.execute();
}

std::optional<int> DocumentHistory::keepDays()
{
    return withHistoryTable([&]() -> std::optional<int> {
        Statement select(m_connection, QStringLiteral("select hodnota from nastaveni where klic = ?"));
        select.bind(0, keepDaysKey());
        select.execute();
        if (!select.next())
            return std::nullopt;
        bool number = false;
        // Example: " 30 " gives 30, while "0", "-5" or "abc" give nullopt.
        const int days = select.value(0).toString().trimmed().toInt(&number);
        // Anything but a positive number keeps versions for ever: a typo must not empty the history.
        if (!number || days <= 0)
            return std::nullopt;
        return days;
    });
}

int DocumentHistory::removeExpired(std::optional<int> days)
{
    if (!days)
        return 0;
    Statement remove(m_connection,
        QStringLiteral("delete from dokladyhistorie where zmeneno < now(3) - interval ? day order by zmeneno limit %1")
            .arg(kRemovedAtOnce));
    remove.bind(0, *days);
    int removed = 0;
    // The one prepared statement runs again with its day count still bound, each round deleting at
    // most 20 rows, until a round deletes fewer. Example: 45 expired rows take rounds of 20, 20
    // and 5 and return 45, while exactly 40 take a third round that deletes 0.
    for (;;) {
        const int now = int(remove.execute());
        removed += now;
        if (now < kRemovedAtOnce)
            return removed;
    }
}
