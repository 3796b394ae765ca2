#include "db/LatestReads.h"

#include "db/Connection.h"
#include "db/DbError.h"

LatestReads::LatestReads(Connection& connection)
    : m_connection(connection)
{
    if (!m_connection.isCluster())
        return;
    // The read bit added to what the session waits for already, and put back afterwards.
    m_connection.execute(QStringLiteral("SET @vorlany_sync_wait = @@session.wsrep_sync_wait, SESSION "
                                        "wsrep_sync_wait = @@session.wsrep_sync_wait | 1"));
    m_set = true;
}

LatestReads::~LatestReads()
{
    if (!m_set || !m_connection.isOpen())
        return;
    try {
        m_connection.execute(QStringLiteral("SET SESSION wsrep_sync_wait = @vorlany_sync_wait"));
    } catch (const DbError&) {
        // A connection that went meanwhile starts its next session with the server's default.
    }
}
