/*
 * Prepares a database for a test on the server named by the VORLANY_TEST_DB_* variables. A
 * throwaway fixture creates a randomly named database, loads the schema into it and drops it on
 * destruction. The program fixture creates the default database only if it is missing, and on
 * destruction deletes just the rows added through insertRows(). Setup problems are kept as text in
 * m_problem rather than thrown. Cluster helpers read wsrep status from the nodes listed in
 * VORLANY_TEST_CLUSTER_PORTS and can cut one node off while an IsolatedNode lives.
 */
#include "TestDb.h"

#include "db/Statement.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <functional>

namespace {

// SHOW takes no parameters; the names are this file's own constants.
QString statusValue(Connection& connection, const QString& name)
{
    Statement statement(connection, QStringLiteral("SHOW GLOBAL STATUS LIKE '%1'").arg(name));
    statement.execute();
    // Returns the Value column of the first matching row, or an empty string when the server has
    // no such variable.
    return statement.next() ? statement.value(1).toString() : QString();
}

// Polls the node until `reached` holds; the group protocol works on timers of seconds.
void waitForNode(Connection& node, const char* what, const std::function<bool()>& reached)
{
    // Checks every 200 ms for up to 30 s, then throws with the node's port and what it failed to
    // become.
    const QDeadlineTimer deadline(30000);
    while (!reached()) {
        if (deadline.hasExpired())
            throw std::runtime_error(QStringLiteral("cluster node at port %1 not %2 within 30 s")
                                         .arg(node.settings().port)
                                         .arg(QLatin1String(what))
                                         .toStdString());
        QThread::msleep(200);
    }
}

} // namespace

QString TestDb::schemaFile()
{
    return QStringLiteral(VORLANY_SOURCE_DIR "/db/schema.sql");
}

Connection::Settings TestDb::serverSettings()
{
    Connection::Settings s;
    s.host = qEnvironmentVariable("VORLANY_TEST_DB_HOST", QStringLiteral("127.0.0.1"));
    // An unset or non-numeric port reads as 0, which the constructor takes as no server.
    s.port = qEnvironmentVariableIntValue("VORLANY_TEST_DB_PORT");
    s.user = qEnvironmentVariable("VORLANY_TEST_DB_USER", QStringLiteral("root"));
    s.password = qEnvironmentVariable("VORLANY_TEST_DB_PASSWORD");
    // Without a database, the admin connection can create and drop the fixture's own.
    s.database.clear();
    return s;
}

TestDb::TestDb(const QString& schemaPath)
    : TestDb(Kind::Throwaway, schemaPath)
{
}

TestDb TestDb::programDatabase()
{
    return TestDb(Kind::Program, schemaFile());
}

TestDb::TestDb(Kind kind, const QString& schemaPath)
    : m_kind(kind)
    , m_settings(serverSettings())
{
    if (m_settings.port == 0) {
        m_problem = QStringLiteral("no test database server: run scripts/test, or set VORLANY_TEST_DB_PORT");
        return;
    }
    try {
        m_admin = std::make_unique<Connection>(m_settings);
        // A throwaway name is velnor_t plus eight hex digits padded with zeros, e.g. 0x1a2b gives
        // velnor_t00001a2b.
        const QString name = kind == Kind::Program
            ? Connection::Settings().database
            : QStringLiteral("velnor_t%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        // IF NOT EXISTS is used only for the program's database, so its existing contents survive.
        m_admin->execute(QStringLiteral("CREATE DATABASE %1%2 DEFAULT CHARACTER SET cp1250 COLLATE cp1250_czech_cs")
                             .arg(kind == Kind::Program ? QStringLiteral("IF NOT EXISTS ") : QString(),
                                 Connection::quoteIdentifier(name)));
        m_settings.database = name;
        m_connection = std::make_unique<Connection>(m_settings);
        loadSchema(schemaPath);
        // Set only once the schema has loaded; any exception on the way leaves it false, with the
        // reason in m_problem.
        m_ready = true;
    } catch (const std::exception& e) {
        m_problem = QStringLiteral("test database server at port %1: %2")
                        .arg(m_settings.port)
                        .arg(QString::fromUtf8(e.what()));
    }
}

TestDb::~TestDb()
{
    if (!m_admin || !m_connection)
        return;
    try {
        if (m_kind == Kind::Program) {
            // Removes exactly the rows insertRows() recorded and leaves all other data in the
            // shared database alone.
            for (const auto& [table, id] : m_insertedRows) {
                Statement remove(*m_connection,
                    QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(Connection::quoteIdentifier(table)));
                remove.bind(0, id);
                remove.execute();
            }
        } else {
            // The fixture's own session on the database ends before the drop, leaving only the
            // admin connection.
            m_connection.reset();
            m_admin->execute(
                QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Connection::quoteIdentifier(m_settings.database)));
        }
    } catch (const std::exception&) {
        // Left behind on a server that went away; the next private server starts empty anyway, and
        // rows left in the program's database are only ever looked at by the test that added them.
    }
}

void TestDb::loadSchema(const QString& schemaPath)
{
    QFile file(schemaPath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + schemaPath).toStdString());
    for (const QString& statement : splitScript(QString::fromUtf8(file.readAll()))) {
        // The database is the fixture's own, not the one the script names.
        if (statement.startsWith(QLatin1String("CREATE DATABASE"), Qt::CaseInsensitive)
            || statement.startsWith(QLatin1String("USE "), Qt::CaseInsensitive))
            continue;
        m_connection->execute(statement);
    }
}

QStringList TestDb::splitScript(const QString& script)
{
    // Matches a DELIMITER line anchored at a line start, capturing its first word and consuming
    // the rest of the line with its newline.
    static const QRegularExpression delimiterLine(
        QStringLiteral("[ \\t]*DELIMITER[ \\t]+(\\S+)[^\\n]*(\\n|$)"), QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString delimiter = QStringLiteral(";");
    QString statement;
    auto finish = [&] {
        const QString s = statement.trimmed();
        if (!s.isEmpty())
            statements << s;
        statement.clear();
    };
    const qsizetype n = script.size();
    QChar quote; // the quote character of the string being read, null outside strings
    bool lineStart = true;
    qsizetype i = 0;
    // Example: a trigger body between DELIMITER // and DELIMITER ; keeps its inner semicolons and
    // ends at //. The DELIMITER lines themselves produce no statement.
    while (i < n) {
        if (lineStart) {
            lineStart = false;
            const QRegularExpressionMatch match = delimiterLine.match(
                script, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (match.hasMatch()) {
                delimiter = match.captured(1);
                i = match.capturedEnd();
                lineStart = true;
                continue;
            }
        }
        const QChar c = script.at(i);
        // Inside a string every character is copied. A backslash takes the next character along,
        // except in backticks, and a doubled quote closes and reopens the string, keeping both
        // characters.
        if (!quote.isNull()) {
            statement += c;
            if (c == u'\\' && quote != u'`' && i + 1 < n) {
                statement += script.at(++i);
            } else if (c == quote) {
                quote = QChar();
            }
            ++i;
            continue;
        }
        const QStringView rest = QStringView(script).mid(i);
        if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
        } else if (c == u'#' || (rest.startsWith(u"--") && (rest.size() == 2 || rest.at(2).isSpace()))) {
            const qsizetype end = script.indexOf(u'\n', i);
            i = end < 0 ? n : end;
            continue;
        } else if (rest.startsWith(u"/*") && !rest.startsWith(u"/*!")) {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            statement += u' ';
            continue;
        } else if (rest.startsWith(delimiter)) {
            finish();
            i += delimiter.size();
            continue;
        } else if (c == u'\n') {
            lineStart = true;
        }
        statement += c;
        ++i;
    }
    finish();
    return statements;
}

void TestDb::dropChangeHistoryTriggers()
{
    Statement triggers(*m_connection,
        QStringLiteral(
            "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
            "AND EVENT_OBJECT_TABLE IN ('vorlany', 'adresar') AND ACTION_STATEMENT LIKE '%historie_zapis%'"));
    triggers.execute();
    QStringList names;
    // All names are read before any DROP runs, so the query's result is finished before the
    // connection is used again.
    while (triggers.next())
        names << triggers.value(0).toString();
    for (const QString& name : names)
        exec(QStringLiteral("DROP TRIGGER %1").arg(Connection::quoteIdentifier(name)));
}

qint64 TestDb::idAfter(qint64 highest)
{
    const qint64 step = scalar(QStringLiteral("SELECT @@auto_increment_increment")).toLongLong();
    // Example with step 2 and offset 1: highest 10 gives 1 + (9 / 2 + 1) * 2 = 11, highest 11
    // gives 13, and highest 0 gives 1.
    const qint64 offset = scalar(QStringLiteral("SELECT @@auto_increment_offset")).toLongLong();
    // The server's rule: the smallest offset + k * step above the highest id.
    return highest < offset ? offset : offset + ((highest - offset) / step + 1) * step;
}

QList<Connection::Settings> TestDb::clusterNodes() const
{
    QList<Connection::Settings> nodes;
    const QStringList ports = qEnvironmentVariable("VORLANY_TEST_CLUSTER_PORTS").split(u',', Qt::SkipEmptyParts);
    for (const QString& port : ports) {
        // Each node keeps the fixture's host, user and database and differs only in port; an empty
        // variable gives no nodes.
        Connection::Settings node = m_settings;
        node.port = port.toInt();
        nodes << node;
    }
    return nodes;
}

QString TestDb::clusterProblem() const
{
    // Empty when every listed node is Synced and counts all listed nodes as members, and also when
    // no node is listed; otherwise the first node out of line is described.
    const QList<Connection::Settings> nodes = clusterNodes();
    for (const Connection::Settings& settings : nodes) {
        try {
            Connection node(settings);
            const QString state = statusValue(node, QStringLiteral("wsrep_local_state_comment"));
            const QString size = statusValue(node, QStringLiteral("wsrep_cluster_size"));
            if (state != u"Synced" || size.toLongLong() != nodes.size())
                return QStringLiteral("cluster node at port %1 is %2 in a cluster of %3, not synced in one of %4")
                    .arg(settings.port)
                    .arg(state, size)
                    .arg(nodes.size());
        } catch (const std::exception& e) {
            return QStringLiteral("cluster node at port %1: %2").arg(settings.port).arg(QString::fromUtf8(e.what()));
        }
    }
    return {};
}

// No database: an isolated node may refuse to open one.
static Connection::Settings nodeServer(const TestDb& db, int node)
{
    // A node index beyond the list yields default settings.
    Connection::Settings settings = db.clusterNodes().value(node);
    settings.database.clear();
    return settings;
}

TestDb::IsolatedNode::IsolatedNode(const TestDb& db, int node)
    : m_node(nodeServer(db, node))
    , m_clusterSize(db.clusterNodes().size())
{
    // Cuts the node off from the group; construction waits until the node reports wsrep_ready OFF,
    // or throws after 30 s.
    m_node.execute(QStringLiteral("SET GLOBAL wsrep_provider_options = 'gmcast.isolate=1'"));
    waitForNode(m_node, "cut off", [this] { return statusValue(m_node, QStringLiteral("wsrep_ready")) == u"OFF"; });
}

TestDb::IsolatedNode::~IsolatedNode()
{
    try {
        m_node.execute(QStringLiteral("SET GLOBAL wsrep_provider_options = 'gmcast.isolate=0'"));
        // Rejoining counts as done only once the node is ready, Synced and sees the cluster size
        // counted at construction.
        waitForNode(m_node, "back in the cluster", [this] {
            return statusValue(m_node, QStringLiteral("wsrep_ready")) == u"ON"
                && statusValue(m_node, QStringLiteral("wsrep_local_state_comment")) == u"Synced"
                && statusValue(m_node, QStringLiteral("wsrep_cluster_size")).toLongLong() == m_clusterSize;
        });
    } catch (const std::exception& e) {
        // A destructor cannot fail the test; the next test's REQUIRE_TEST_CLUSTER does.
        qWarning("%s", e.what());
    }
}

QString TestDb::scalar(const QString& sql)
{
    Statement statement(*m_connection, sql);
    statement.execute();
    // First column of the first row, or an empty string when the query returns no row.
    return statement.next() ? statement.value(0).toString() : QString();
}

QList<qint64> TestDb::insertRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows)
{
    QStringList names;
    QStringList parameters;
    qsizetype idColumn = -1;
    for (const QString& column : columns) {
        // An id column is found in any letter case. In {name, ID}, idColumn is 1, and ids are then
        // read from the rows instead of from LAST_INSERT_ID().
        if (column.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
            idColumn = names.size();
        names << Connection::quoteIdentifier(column);
        parameters << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(Connection::quoteIdentifier(table), names.join(u", "), parameters.join(u", "));
    QList<qint64> ids;
    for (const QVariantList& row : rows) {
        // The same parameterised INSERT is prepared for each row, and a row's values bind in
        // column order.
        Statement insert(*m_connection, sql);
        for (int i = 0; i < row.size(); ++i)
            insert.bind(i, row.at(i));
        insert.execute();
        // LAST_INSERT_ID() is per connection, so it runs on m_connection right after the insert.
        const qint64 id = idColumn >= 0 ? row.at(idColumn).toLongLong()
                                        : scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toLongLong();
        ids << id;
        // Only the program fixture records rows; a throwaway database is dropped whole.
        if (m_kind == Kind::Program)
            m_insertedRows.emplace_back(table, id);
    }
    return ids;
}
