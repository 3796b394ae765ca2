/*
 * Claims a workstation number through a row of the table stanice. takeOnce reads the row with FOR
 * UPDATE and then updates or inserts it in one transaction. take() creates the table once if it is
 * missing and turns any remaining DbError or ConflictError into Unknown. require() stops the work
 * only on HeldElsewhere, and release() deletes the row only while it still names this program's
 * identity.
 */
#include "db/WorkstationLock.h"

#include "db/ConflictRetry.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/LatestReads.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <stdexcept>

WorkstationLock::WorkstationLock(Connection& connection, const QString& workstation, int staleSeconds)
    : m_connection(connection)
    , m_workstation(workstation)
    , m_staleSeconds(staleSeconds)
{
}

WorkstationLock::Result WorkstationLock::take()
{
    const auto attempt = [this] {
        return ConflictRetry::run(QStringLiteral("Číslo stanice se nepodařilo zapsat."), [this] { return takeOnce(); });
    };
    try {
        try {
            return attempt();
        } catch (const DbError& e) {
            // A database made before the table existed gets it now.
            if (!e.isMissingTable())
                throw;
            // IF NOT EXISTS lets two programs that both found the table missing go on.
            createTable();
            // The same attempt runs once more on the new table; a second missing-table error then
            // gives Unknown.
            return attempt();
        }
    } catch (const DbError&) {
        // The check only protects; a server that cannot answer it leaves the decision to the edit.
        return Result::Unknown;
    } catch (const ConflictError&) {
        return Result::Unknown;
    }
}

WorkstationLock::Result WorkstationLock::takeOnce()
{
    // A claim made a moment ago through another node must be seen here.
    const LatestReads latest(m_connection);
    // FOR UPDATE inside the transaction locks an existing row until the commit. When no row exists
    // yet, the primary key on CisloPC lets only one of two concurrent inserts succeed.
    Transaction transaction(m_connection);
    Statement select(m_connection,
        QStringLiteral("select drzitel, relace, uzel = CONCAT(@@hostname, ':', @@port) and uzivatel = CURRENT_USER(), "
                       "obnoveno < NOW() - INTERVAL ? SECOND from stanice where CisloPC = ? FOR UPDATE"));
    select.bind(0, m_staleSeconds);
    select.bind(1, m_workstation);
    select.execute();
    const bool claimed = select.next();
    // Columns are holder, session, same node and user (1 or 0), and stale (1 or 0); a NULL uzel or
    // uzivatel yields NULL, read as 0. The claim is refused only when the row names another
    // identity, is not stale, and is not a known-gone session. Example with 90 s: a row renewed
    // 120 s ago is taken over, while one renewed 30 s ago is taken over only if it came from this
    // node and user and its session has ended.
    if (claimed && select.value(0).toString() != m_connection.identity() && select.value(3).toInt() != 1
        && !(select.value(2).toInt() == 1 && sessionGone(select.value(1).toLongLong())))
        return Result::HeldElsewhere;
    // The row is stamped with this node, session, database user and time, the values later checks
    // compare against.
    Statement claim(m_connection,
        claimed ? QStringLiteral("update stanice set drzitel = ?, uzel = CONCAT(@@hostname, ':', @@port), relace = "
                                 "CONNECTION_ID(), uzivatel = CURRENT_USER(), obnoveno = NOW() where CisloPC = ?")
                : QStringLiteral("insert into stanice (drzitel, CisloPC, uzel, relace, uzivatel, obnoveno) values "
                                 "(?, ?, CONCAT(@@hostname, ':', @@port), CONNECTION_ID(), CURRENT_USER(), NOW())"));
    claim.bind(0, m_connection.identity());
    claim.bind(1, m_workstation);
    claim.execute();
    transaction.commit();
    return Result::Held;
}

bool WorkstationLock::sessionGone(qint64 session)
{
    // Sessions of the own database user are always visible, so an absent one has ended.
    Statement select(m_connection, QStringLiteral("select count(*) from information_schema.PROCESSLIST where ID = ?"));
    select.bind(0, session);
    select.execute();
    // With no row returned, the session is not assumed gone.
    return select.next() && select.value(0).toLongLong() == 0;
}

void WorkstationLock::createTable()
{
    m_connection.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS stanice (CisloPC VARCHAR(64) NOT NULL, drzitel VARCHAR(160) NOT NULL, uzel "
        "VARCHAR(80) NULL, relace BIGINT NULL, uzivatel VARCHAR(160) NULL, obnoveno DATETIME NOT NULL, PRIMARY KEY "
        "(CisloPC)) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_general_ci"));
}

void WorkstationLock::require()
{
    // Unknown lets the work go on, as the check only protects.
    if (take() == Result::HeldElsewhere)
        throw std::runtime_error(QStringLiteral("Číslo stanice CisloPC=%1 už používá jiná připojená stanice; úpravy "
                                                "by se navzájem přepsaly, proto úpravu nelze začít. Nastavte v souboru "
                                                "velnor.ini každé stanici jiné číslo.")
                                     .arg(m_workstation)
                                     .toStdString());
}

void WorkstationLock::release()
{
    try {
        // Matching drzitel too leaves a row another program has already taken over untouched.
        Statement remove(m_connection, QStringLiteral("delete from stanice where CisloPC = ? and drzitel = ?"));
        remove.bind(0, m_workstation);
        remove.bind(1, m_connection.identity());
        remove.execute();
    } catch (const DbError&) {
        // Left behind, the claim goes stale and is taken over.
    }
}
