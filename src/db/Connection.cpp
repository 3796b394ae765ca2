#include "db/Connection.h"

#include "common/Cp1250.h"
#include "db/ClientHandles.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QStringList>
#include <QSysInfo>

#include <mysqld_error.h>

#include <algorithm>

void Connection::Closer::operator()(MYSQL* mysql) const
{
    mysql_close(mysql);
}

namespace {
// A server that does not answer costs the whole wait before the next one is tried. Shared among
// the servers, a round keeps to the wait one server had; each still gets long enough for a
// handshake over a slow line.
constexpr unsigned kShortestServerWait = 3;

unsigned waitPerServer(unsigned total, qsizetype servers)
{
    if (servers <= 1)
        return total;
    return std::min(total, std::max(kShortestServerWait, unsigned(total / unsigned(servers))));
}

QString nameOf(const Connection::Server& server)
{
    const QString host = server.host.contains(u':') ? u'[' + server.host + u']' : server.host;
    return host + u':' + QString::number(server.port == 0 ? 3306 : server.port);
}

const QString kNodeCutOff = QStringLiteral("nemá spojení se zbytkem clusteru");

DbError nodeUnavailable(const QString& server, const QString& statement)
{
    return DbError::withText(
        QStringLiteral("Databázový uzel %1 je dočasně nedostupný (%2). Akci prosím opakujte.").arg(server, kNodeCutOff),
        ER_UNKNOWN_COM_ERROR, statement);
}

// Why one of several servers refused, for the list of them all.
QString refusalReason(const DbError& error)
{
    if (error.code() == ER_UNKNOWN_COM_ERROR)
        return QStringLiteral("uzel je dočasně nedostupný (%1)").arg(kNodeCutOff);
    return error.detail().isEmpty() ? error.message() : error.detail();
}

// A value for the session, bound like every other value.
void setSessionText(MYSQL* mysql, const char* sql, const QString& value)
{
    const std::unique_ptr<MYSQL_STMT, decltype(&mysql_stmt_close)> statement(mysql_stmt_init(mysql), &mysql_stmt_close);
    if (!statement)
        throw errorOf(mysql, QString::fromLatin1(sql));
    QByteArray text = Cp1250::encode(value);
    unsigned long length = static_cast<unsigned long>(text.size());
    MYSQL_BIND bind {};
    bind.buffer_type = MYSQL_TYPE_STRING;
    bind.buffer = text.data();
    bind.buffer_length = length;
    bind.length = &length;
    if (mysql_stmt_prepare(statement.get(), sql, static_cast<unsigned long>(qstrlen(sql))) != 0
        || mysql_stmt_bind_param(statement.get(), &bind) || mysql_stmt_execute(statement.get()) != 0)
        throw errorOf(statement.get(), QString::fromLatin1(sql));
}

QString freshIdentity()
{
    return QStringLiteral("%1 %2 %3")
        .arg(QSysInfo::machineHostName())
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
}
}

Connection::Connection()
    : m_identity(freshIdentity())
{
}

Connection::Connection(Settings settings)
    : m_settings(std::move(settings))
    , m_identity(freshIdentity())
{
}

Connection::~Connection() = default;

void Connection::setSettings(const Settings& settings)
{
    close();
    m_settings = settings;
    m_server = 0;
}

QList<Connection::Server> Connection::servers() const
{
    return QList<Server> {{m_settings.host, m_settings.port}} + m_settings.moreServers;
}

QString Connection::serverName() const
{
    return nameOf(servers().value(m_server));
}

void Connection::open()
{
    if (m_mysql)
        return;
    if (m_transactionGeneration != 0)
        throw transactionLostError();
    if (!m_settings.refusal.isEmpty())
        throw DbError(m_settings.refusal);
    const QList<Server> all = servers();
    const unsigned wait = waitPerServer(m_settings.connectTimeout, all.size());
    QStringList refusals;
    unsigned lastCode = 0;
    // The server used last first, so that a workstation stays on one cluster node while it answers.
    for (qsizetype tried = 0; tried < all.size(); ++tried) {
        const qsizetype at = (m_server + tried) % all.size();
        try {
            Connected connected = connectTo(all[at], wait);
            m_mysql = std::move(connected.mysql);
            m_cluster = connected.cluster;
            m_server = at;
            ++m_generation;
            return;
        } catch (const DbError& e) {
            if (all.size() == 1)
                throw;
            refusals << nameOf(all[at]) + QStringLiteral(" – ") + refusalReason(e);
            lastCode = e.code();
        }
    }
    throw DbError::withText(
        QStringLiteral("Nelze se připojit k žádnému databázovému serveru:\n") + refusals.join(u'\n'), lastCode);
}

Connection::Connected Connection::connectTo(const Server& server, unsigned timeout)
{
    Handle mysql(mysql_init(nullptr));
    if (!mysql)
        throw DbError(QString());
    // TCP even for "localhost", so the configured port is the one used.
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(mysql.get(), MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(mysql.get(), MYSQL_OPT_COMPRESS, nullptr);
    mysql_optionsv(mysql.get(), MYSQL_SET_CHARSET_NAME, "cp1250");
    // Bounds the server's greeting as well as the TCP connect.
    mysql_optionsv(mysql.get(), MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(mysql.get(), MYSQL_OPT_READ_TIMEOUT, &m_settings.readWriteTimeout);
    mysql_optionsv(mysql.get(), MYSQL_OPT_WRITE_TIMEOUT, &m_settings.readWriteTimeout);

    const QByteArray host = server.host.toUtf8();
    const QByteArray user = Cp1250::encode(m_settings.user);
    const QByteArray password = Cp1250::encode(m_settings.password);
    const QByteArray database = m_settings.database.toUtf8();
    const unsigned port = server.port == 0 ? 3306u : unsigned(server.port);
    if (!mysql_real_connect(mysql.get(), host.constData(), user.constData(), password.constData(), database.constData(),
            port, nullptr, 0))
        throw errorOf(mysql.get(), QString());
    auto run = [&](const char* sql) {
        if (mysql_query(mysql.get(), sql) != 0)
            throw errorOf(mysql.get(), QString::fromLatin1(sql));
        return ResultHandle(mysql_store_result(mysql.get()));
    };
    run("SET CHARACTER SET cp1250");
    if (!m_settings.workstation.isEmpty())
        setSessionText(mysql.get(), "SET @vorlany_cislopc = ?", m_settings.workstation);

    // Even a node cut off from its cluster answers these, since they read no table.
    bool cluster = false;
    try {
        const ResultHandle result = run("SELECT @@wsrep_on");
        const MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr;
        cluster = row && row[0] && qstrcmp(row[0], "1") == 0;
    } catch (const DbError& e) {
        // A server built without Galera does not know the variable; that too is no cluster.
        if (e.isConnectionLost())
            throw;
    }
    if (cluster) {
        // Such a node takes connects and then refuses every command on a table with 1047.
        const ResultHandle result = run("SHOW STATUS LIKE 'wsrep_ready'");
        const MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr;
        if (!row || !row[1] || qstrcmp(row[1], "ON") != 0)
            throw nodeUnavailable(nameOf(server), QString());
    }
    return {std::move(mysql), cluster};
}

void Connection::close()
{
    m_mysql.reset();
}

MYSQL* Connection::handle()
{
    open();
    return m_mysql.get();
}

quint64 Connection::execute(const QString& sql)
{
    const QByteArray text = Cp1250::encode(sql);
    MYSQL* mysql = handle();
    confirmTransaction(sql);
    if (mysql_real_query(mysql, text.constData(), text.size()) != 0)
        fail(sql);
    checkTransaction(sql);
    const quint64 changed = mysql_affected_rows(mysql);
    // A statement that unexpectedly returns rows must not leave them on the wire.
    ResultHandle(mysql_store_result(mysql));
    return changed;
}

void Connection::confirmTransaction(const QString& statement)
{
    if (m_transactionGeneration == 0 || !m_mysql || !m_cluster)
        return;
    // A command with an answer: it reports a rollback still pending, and its status tells whether
    // one was already swallowed.
    if (mysql_real_query(m_mysql.get(), "DO 0", 4) != 0)
        fail(statement);
    checkTransaction(statement);
}

void Connection::checkTransaction(const QString& statement)
{
    if (m_transactionGeneration == 0 || !m_mysql || !m_cluster)
        return;
    if ((m_mysql->server_status & SERVER_STATUS_IN_TRANS) == 0)
        throw DbError(QStringLiteral("Deadlock found when trying to get lock; try restarting transaction (the cluster "
                                     "rolled the transaction back)"),
            ER_LOCK_DEADLOCK, statement);
}

bool Connection::isCluster()
{
    handle();
    return m_cluster;
}

quint64 Connection::lastInsertId()
{
    return mysql_insert_id(handle());
}

void Connection::fail(const QString& statement)
{
    if (!m_mysql)
        throw DbError(QString(), 0, statement);
    raise(errorOf(m_mysql.get(), statement));
}

void Connection::raise(const DbError& error)
{
    if (error.isConnectionLost()) {
        close();
        throw error;
    }
    // A node cut off from the majority of its cluster refuses until it rejoins; the next connect
    // finds another node meanwhile.
    if (m_cluster && error.code() == ER_UNKNOWN_COM_ERROR) {
        const QString server = serverName();
        close();
        throw nodeUnavailable(server, error.statement());
    }
    throw error;
}

QString Connection::quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(u'`', QLatin1String("``"));
    return u'`' + quoted + u'`';
}
