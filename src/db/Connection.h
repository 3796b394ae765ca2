#pragma once

#include <QList>
#include <QString>

#include <memory>

class DbError;
typedef struct st_mysql MYSQL;

// The one connection of the process to the shared database. It connects when first used and
// again whenever it is not open; text travels in Windows-1250, compressed. Of several servers (the
// nodes of a cluster) it takes the one it used last while that one answers, else the next that
// does. A connection lost inside a transaction is not silently replaced: until the transaction
// ends, every command fails, so that nothing of it runs on a new connection in auto-commit.
class Connection {
public:
    struct Server {
        QString host;
        int port = 3306; // 0 means 3306
    };

    struct Settings {
        QString host = QStringLiteral("localhost");
        int port = 3306; // 0 means 3306
        // Further servers with the same database, tried in this order after the one above.
        QList<Server> moreServers;
        QString user = QStringLiteral("root");
        QString password;
        QString database = QStringLiteral("velnor");
        // This workstation's number (CisloPC), told to the server on every connect as
        // @vorlany_cislopc, so that the change records its triggers write name the workstation.
        QString workstation;
        // Seconds. A server that accepts and then never answers must not hang the program; a
        // large document must still have time to travel. With several servers the connect wait
        // is shared among them (see open()).
        unsigned connectTimeout = 15;
        unsigned readWriteTimeout = 300;
        // When set, the settings were refused and every connect fails with this text, so that
        // nothing reaches a server the user did not configure.
        QString refusal;
    };

    Connection();
    explicit Connection(Settings settings);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Closes the connection, so the next use connects with the new settings.
    void setSettings(const Settings& settings);
    const Settings& settings() const { return m_settings; }

    bool isOpen() const { return m_mysql != nullptr; }
    // Connects to the server used last, else to the next one that takes the connection and, when
    // it is a cluster node, is ready for use. Throws when none is; with several servers the text
    // names each one tried and why it refused.
    void open();
    void close();
    // Counts the connects made, so that a statement or transaction can tell that the connection
    // it was begun on is gone.
    quint64 generation() const { return m_generation; }

    // The open handle, connecting first if needed.
    MYSQL* handle();

    // Whether the server is a node of a Galera cluster; asked once per connect.
    bool isCluster();
    // "host:port" of the server connected last.
    QString serverName() const;
    // Who this program is to the other workstations (machine, process and a random part); a
    // second connection of the same program takes the first one's.
    const QString& identity() const { return m_identity; }
    void setIdentity(const QString& identity) { m_identity = identity; }

    // Runs a statement that carries no values (identifiers only) and returns the rows it changed.
    quint64 execute(const QString& sql);
    // The id the last insert gave a new row.
    quint64 lastInsertId();

    // Throws the library's current error for the statement, through raise().
    [[noreturn]] void fail(const QString& statement);
    // Throws the error of a command on this connection. A lost connection is closed first so that
    // the next command connects again; so is a cluster node that stopped taking commands, and
    // the user is told in Czech to repeat the action.
    [[noreturn]] void raise(const DbError& error);

    // Inside a transaction on a cluster node: throws a conflict (1213) unless the server still runs
    // the transaction. A node rolls a transaction back when a commit from another node needs its
    // rows, and a command that gets no answer (closing a statement, sending a document in parts)
    // can swallow the error; the next statement would then run, and commit, on its own.
    // before: asked just before a statement goes out; after: from the answer it got.
    void confirmTransaction(const QString& statement);
    void checkTransaction(const QString& statement);

    // Backquoted, with inner backquotes doubled.
    static QString quoteIdentifier(const QString& name);

private:
    friend class Transaction;

    struct Closer {
        void operator()(MYSQL* mysql) const;
    };

    using Handle = std::unique_ptr<MYSQL, Closer>;
    struct Connected {
        Handle mysql;
        bool cluster;
    };

    QList<Server> servers() const;
    // Throws when the server refuses, or is a cluster node not ready for use.
    Connected connectTo(const Server& server, unsigned timeout);

    Settings m_settings;
    Handle m_mysql;
    quint64 m_generation = 0;
    // Of servers(), the one connected last: the first to try again.
    qsizetype m_server = 0;
    // Whether the server of the current connect is a cluster node.
    bool m_cluster = false;
    QString m_identity;
    // The generation a running transaction began on; 0 when none runs.
    quint64 m_transactionGeneration = 0;
};
