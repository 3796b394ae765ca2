/*
 * Builds the exception thrown when a statement or connect fails, logs each one with its code and
 * statement under the vorlany.db category, and answers which kind of failure its server or client
 * code names.
 */
#include "db/DbError.h"

#include "db/ClientHandles.h"

#include <mysqld_error.h>

Q_LOGGING_CATEGORY(lcDb, "vorlany.db")

namespace {
QString userText(const QString& message)
{
    // An empty message stands for a connect that failed without any text.
    return message.isEmpty() ? QStringLiteral("Cannot connect to SQL server") : QStringLiteral("SQL Error: ") + message;
}
}

DbError::DbError(const QString& message, unsigned code, QString statement)
    : DbError(Shown::Prefixed, message, code, std::move(statement))
{
}

DbError DbError::withText(const QString& text, unsigned code, QString statement)
{
    return DbError(Shown::AsGiven, text, code, std::move(statement));
}

// Only Prefixed errors get the user text in what(), and m_detail keeps the raw message either way.
DbError::DbError(Shown shown, const QString& message, unsigned code, QString statement)
    : std::runtime_error((shown == Shown::Prefixed ? userText(message) : message).toStdString())
    , m_detail(message)
    , m_code(code)
    , m_statement(std::move(statement))
{
    qCWarning(lcDb).noquote() << "error" << code << message << "in statement:" << m_statement;
}

bool DbError::isConnectionLost() const
{
    return ::isConnectionLost(m_code);
}

bool DbError::isDeadlock() const
{
    return m_code == ER_LOCK_DEADLOCK;
}

bool DbError::isConflict() const
{
    return m_code == ER_LOCK_DEADLOCK || m_code == ER_LOCK_WAIT_TIMEOUT;
}

bool DbError::isMissingTable() const
{
    return m_code == ER_NO_SUCH_TABLE;
}
