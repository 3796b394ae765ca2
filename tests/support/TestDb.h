#pragma once

#include "db/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtTest>

#include <memory>
#include <utility>
#include <vector>

// A database on the private test server named by VORLANY_TEST_DB_HOST/_PORT/_USER/_PASSWORD,
// made from a schema script: by default a throwaway one, dropped again at the end.
class TestDb {
public:
    explicit TestDb(const QString& schemaPath = schemaFile());
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    // The program's own database, which the main window always opens. It is shared with every
    // test running at the same time and kept at the end; only the rows added through insertRows()
    // are deleted again, so a test looks at its own rows only.
    static TestDb programDatabase();

    bool ready() const { return m_ready; }
    const QString& problem() const { return m_problem; }
    // Settings that connect straight into the database.
    const Connection::Settings& settings() const { return m_settings; }
    Connection& connection() { return *m_connection; }
    void exec(const QString& sql) { m_connection->execute(sql); }
    // The first column of the first row, as text.
    QString scalar(const QString& sql);
    // Inserts the rows with bound values and returns the id of each: the one given in an "id"
    // column, else the one the server numbered.
    QList<qint64> insertRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows);

    // Drops the triggers that record every change of orders and partners, so that the database
    // stands as it did before them.
    void dropChangeHistoryTriggers();

    // The id the server gives the next row of a table whose highest id is `highest`: a cluster node
    // numbers in steps of the cluster's size from an offset of its own.
    qint64 idAfter(qint64 highest);

    // Tests run on a cluster when VORLANY_TEST_CLUSTER_PORTS lists the client port of every node.
    static bool onCluster() { return qEnvironmentVariableIsSet("VORLANY_TEST_CLUSTER_PORTS"); }
    // Settings into this database through each node of the cluster, in the order of the ports.
    QList<Connection::Settings> clusterNodes() const;
    // Empty when every node answers and is a synced member of the whole cluster, else what is not.
    QString clusterProblem() const;

    // Cuts a node off the other nodes' traffic for as long as it lives, then lets it rejoin. The
    // node loses its quorum: within a few seconds (the group's suspect timeout, 5 s by default)
    // every statement on it fails with error 1047 until it is back; the constructor returns once
    // it has stopped taking statements, the destructor once it is synced again.
    class IsolatedNode {
    public:
        IsolatedNode(const TestDb& db, int node);
        ~IsolatedNode();
        IsolatedNode(const IsolatedNode&) = delete;
        IsolatedNode& operator=(const IsolatedNode&) = delete;

    private:
        Connection m_node;
        qsizetype m_clusterSize;
    };

    static QString schemaFile();
    static Connection::Settings serverSettings();
    // The statements of a script as the mariadb client sends them: split at the delimiter outside
    // quotes and comments, which are left out; a "DELIMITER" line changes the delimiter.
    static QStringList splitScript(const QString& script);

private:
    enum class Kind { Throwaway, Program };

    TestDb(Kind kind, const QString& schemaPath);
    void loadSchema(const QString& schemaPath);

    Kind m_kind;
    Connection::Settings m_settings;
    std::unique_ptr<Connection> m_admin;
    std::unique_ptr<Connection> m_connection;
    std::vector<std::pair<QString, qint64>> m_insertedRows; // deleted again in the program database
    bool m_ready = false;
    QString m_problem;
};

// A database test that cannot reach its server skips on a developer's machine and fails in CI.
#define REQUIRE_TEST_DB(db)                                                                                            \
    do {                                                                                                               \
        if (!(db).ready()) {                                                                                           \
            if (qEnvironmentVariableIsSet("CI"))                                                                       \
                QFAIL(qPrintable((db).problem()));                                                                     \
            QSKIP(qPrintable((db).problem()));                                                                         \
        }                                                                                                              \
    } while (false)

// A test of how the program behaves on a cluster skips on a single server. On a cluster a node that
// cannot be reached or is not synced fails it in CI, as REQUIRE_TEST_DB does.
#define REQUIRE_TEST_CLUSTER(db)                                                                                       \
    do {                                                                                                               \
        REQUIRE_TEST_DB(db);                                                                                           \
        if (!TestDb::onCluster())                                                                                      \
            QSKIP("needs a cluster: run scripts/test --cluster");                                                      \
        const QString clusterProblem = (db).clusterProblem();                                                          \
        if (!clusterProblem.isEmpty()) {                                                                               \
            if (qEnvironmentVariableIsSet("CI"))                                                                       \
                QFAIL(qPrintable(clusterProblem));                                                                     \
            QSKIP(qPrintable(clusterProblem));                                                                         \
        }                                                                                                              \
    } while (false)
