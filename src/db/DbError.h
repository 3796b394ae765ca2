#pragma once

#include <QLoggingCategory>
#include <QString>

#include <stdexcept>

Q_DECLARE_LOGGING_CATEGORY(lcDb)

// A statement or connect that the server or the client library refused. what() is the text the
// user sees: "SQL Error: " and the message, or "Cannot connect to SQL server" when there is no
// message. Where the program knows better what the user should be told, it gives its own text
// through withText(), shown as it is. Every such error is logged with its code and statement
// (values are never part of a statement's text, so no password or data reaches the log).
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, unsigned code = 0, QString statement = {});
    // An error whose what() is exactly the text given, without the prefix.
    static DbError withText(const QString& text, unsigned code, QString statement = {});

    QString message() const { return QString::fromUtf8(what()); }
    // The message as the library or the server gave it, without the prefix.
    const QString& detail() const { return m_detail; }
    unsigned code() const { return m_code; }
    const QString& statement() const { return m_statement; }
    // The server rolled the transaction back to break a deadlock; running it again may succeed.
    bool isDeadlock() const;
    // Another session won the row: a deadlock, a cluster's certification conflict (also 1213) or a
    // lock wait that timed out. The work may succeed when run again from its start.
    bool isConflict() const;
    // A table the statement names does not exist.
    bool isMissingTable() const;
    // The connection itself is gone; a command under way may or may not have been done.
    bool isConnectionLost() const;

private:
    enum class Shown { Prefixed, AsGiven };
    DbError(Shown shown, const QString& message, unsigned code, QString statement);

    QString m_detail;
    unsigned m_code;
    QString m_statement;
};
