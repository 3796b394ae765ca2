/*
 * Tests Connection, Statement, Transaction and Dataset against a live test database, a TCP server
 * that never answers, cutting proxies and, when one is configured, a private cluster. Each slot
 * that needs the database builds its own TestDb and checks it with REQUIRE_TEST_DB; tests that
 * need none use only loopback sockets. errorOf turns a thrown DbError into its message and a
 * success into an empty string, so most checks ask whether a message is empty or how it starts.
 * The failover tests choose which server a Connection can reach by switching proxies or closing
 * ports, and see where it ended up through serverName().
 */
#include "CuttingProxy.h"
#include "ScopedEnv.h"
#include "TestDb.h"

#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace {
// A server that accepts and never says a word, on a thread of its own while the test waits in
// open(). It waits far longer than the client's limits before it hangs up itself, so who hung up
// first tells whether the limits were kept, however slowly this machine runs.
class SilentServer {
public:
    // The constructor blocks until the thread has reported its port, so port() is ready as soon as
    // the object exists; a failed listen reports 0, which the tests check before use.
    SilentServer()
        : m_thread([this] {
            QTcpServer server;
            // The promise is fulfilled before the wait for a client, so the constructor never sits
            // through the 60 s accept.
            m_listening.set_value(server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0);
            if (!server.waitForNewConnection(60000))
                return;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            // True only if the client closed the socket within 60 s; the server sends nothing, so
            // a client that keeps its limits drops it long before that.
            m_clientHungUp = socket->waitForDisconnected(60000);
        })
    {
        m_port = m_listening.get_future().get();
    }
    ~SilentServer()
    {
        // Joins so the thread never outlives the members it writes; after clientHungUp has joined,
        // this does nothing.
        if (m_thread.joinable())
            m_thread.join();
    }

    int port() const { return m_port; }
    // Waits for the server's end.
    bool clientHungUp()
    {
        // Joining makes this wait up to the server's full 60 s if the client never hangs up, and
        // it settles the flag before it is read.
        if (m_thread.joinable())
            m_thread.join();
        return m_clientHungUp;
    }

private:
    // Declared before m_thread, and m_thread is declared last, so every member the thread's lambda
    // touches already exists when the thread starts.
    std::promise<quint16> m_listening;
    // Written by the server thread and read by the test thread.
    std::atomic_bool m_clientHungUp = false;
    int m_port = 0;
    std::thread m_thread;
};

// Loopback ports that nothing listens on.
QList<int> closedPorts(int count)
{
    // The servers stay alive until the loop ends, so each listen gets a distinct port; destroying
    // them on return closes every port, which leaves ports that were free a moment ago and now
    // refuse connections.
    std::vector<std::unique_ptr<QTcpServer>> held;
    QList<int> ports;
    for (int i = 0; i < count; ++i) {
        held.push_back(std::make_unique<QTcpServer>());
        held.back()->listen(QHostAddress::LocalHost);
        ports << held.back()->serverPort();
    }
    return ports;
}

// Polls the node's wsrep state every 100 ms for up to 60 s. It returns true as soon as the state
// reads Synced and false once the deadline has passed after a failed check, so at least one check
// always runs.
bool waitUntilSynced(Connection& node)
{
    const QDeadlineTimer deadline(60000);
    for (;;) {
        Statement show(node, QStringLiteral("show status like 'wsrep_local_state_comment'"));
        show.execute();
        // SHOW STATUS yields a name column and a value column, hence column 1.
        if (show.next() && show.value(1).toString() == QLatin1String("Synced"))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
}
}

class ConnectionTest : public QObject {
    Q_OBJECT

private:
    // Only DbError is caught; any other exception goes on to QtTest. An empty result means the
    // action succeeded.
    static QString errorOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const DbError& e) {
            return e.message();
        }
        return {};
    }

    // Ends the connection's server session from the test database's own connection, looking up the
    // session id first; the Connection learns of it only when it sends its next command.
    static void kill(TestDb& db, Connection& connection)
    {
        Statement id(connection, QStringLiteral("select connection_id()"));
        id.execute();
        QVERIFY(id.next());
        db.exec(QStringLiteral("KILL ") + id.value(0).toString());
    }

private slots:
    // Port 1 has no listener, so the implicit open in the first command fails. The test then shows
    // that a failed open is not remembered and that the next command opens with the new settings.
    void failedConnectIsReportedAndTriedAgain()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        Connection::Settings wrong = db.settings();
        wrong.port = 1;
        Connection connection(wrong);
        const QString error = errorOf([&] { connection.execute(QStringLiteral("select 1")); });
        QVERIFY2(error.startsWith(QLatin1String("SQL Error: ")), qPrintable(error));
        QVERIFY(!connection.isOpen());

        connection.setSettings(db.settings());
        connection.execute(QStringLiteral("select 1"));
        QVERIFY(connection.isOpen());
    }

    void lostConnectionReconnectsOnTheNextCommand()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        Connection connection(db.settings());
        Statement id(connection, QStringLiteral("select connection_id()"));
        id.execute();
        QVERIFY(id.next());
        // Killed from outside, the session dies without the client noticing until it sends again.
        db.exec(QStringLiteral("KILL ") + id.value(0).toString());

        // The first command after the kill fails and reports it; the one after it reconnects.
        const QString error = errorOf([&] { connection.execute(QStringLiteral("select 1")); });
        QVERIFY2(error.startsWith(QLatin1String("SQL Error: ")), qPrintable(error));
        connection.execute(QStringLiteral("select 1"));
    }

    void aServerThatNeverAnswersFailsInTime()
    {
        SilentServer silent;
        Connection::Settings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = silent.port();
        QVERIFY(settings.port != 0);
        // With both limits at 1, against a server that stays silent, open() has to give up on its
        // own; the 60 s wait in SilentServer leaves a wide margin even on a slow machine.
        settings.connectTimeout = 1;
        settings.readWriteTimeout = 1;
        Connection connection(settings);
        const QString error = errorOf([&] { connection.open(); });
        QVERIFY2(error.startsWith(QLatin1String("SQL Error: ")), qPrintable(error));
        QVERIFY(!connection.isOpen());
        QVERIFY2(silent.clientHungUp(), "the client waited until the server hung up");
    }

    void failsOverToTheNextServerAndStaysThere()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        // Both proxies lead to the same test database, so only the proxy port in serverName()
        // tells which server was reached.
        CuttingProxy first(db.settings().host, db.settings().port);
        CuttingProxy second(db.settings().host, db.settings().port);
        Connection::Settings settings = db.settings();
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = first.port();
        settings.moreServers = {{QStringLiteral("127.0.0.1"), second.port()}};
        const QString onFirst = u"127.0.0.1:%1"_qs.arg(first.port());
        const QString onSecond = u"127.0.0.1:%1"_qs.arg(second.port());
        // Made unreachable before the first command, so the first open falls through to the second
        // entry.
        first.setReachable(false);
        Connection connection(settings);
        connection.execute(QStringLiteral("select 1"));
        QCOMPARE(connection.serverName(), onSecond);

        // The first answers again, yet a workstation stays on the server it has while that answers.
        first.setReachable(true);
        second.cutAt(CuttingProxy::Cut::BeforeNextCommand);
        // The cut costs exactly this one command; the reconnect happens on the next one.
        QVERIFY(!errorOf([&] { connection.execute(QStringLiteral("select 1")); }).isEmpty());
        connection.execute(QStringLiteral("select 1"));
        QCOMPARE(connection.serverName(), onSecond);

        // A server lost for good is left for the next one, round to the start of the list.
        second.setReachable(false);
        second.cutAt(CuttingProxy::Cut::BeforeNextCommand);
        QVERIFY(!errorOf([&] { connection.execute(QStringLiteral("select 1")); }).isEmpty());
        // The second no longer answers, so the reconnect moves on and wraps to the first entry.
        connection.execute(QStringLiteral("select 1"));
        QCOMPARE(connection.serverName(), onFirst);
    }

    void everyServerRefusingIsNamedWithItsReason()
    {
        // Both ports have no listener, so every connection attempt is refused.
        const QList<int> ports = closedPorts(2);
        Connection::Settings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = ports.at(0);
        settings.moreServers = {{QStringLiteral("127.0.0.1"), ports.at(1)}};
        Connection connection(settings);
        const QStringList lines = errorOf([&] { connection.open(); }).split(u'\n');
        // One heading line plus one line per configured server: 2 servers give 3 lines.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), u"Nelze se připojit k žádnému databázovému serveru:"_qs);
        for (int i = 0; i < 2; ++i) {
            // The server's name, then the library's reason.
            const QString named = u"127.0.0.1:%1 – "_qs.arg(ports.at(i));
            // Being longer than the prefix shows that some reason follows the dash.
            QVERIFY2(lines.at(i + 1).startsWith(named) && lines.at(i + 1).size() > named.size(),
                qPrintable(lines.at(i + 1)));
        }
        QVERIFY(!connection.isOpen());
    }

    // The silent server is listed first and the real database second, with a connect limit of 8.
    // Finishing in under 8000 ms shows that the silent one did not use up the whole limit before
    // the second was tried.
    void aSilentServerCostsOnlyItsShareOfTheWait()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        SilentServer silent;
        Connection::Settings settings = db.settings();
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = silent.port();
        settings.moreServers = {{db.settings().host, db.settings().port}};
        settings.connectTimeout = 8;
        Connection connection(settings);
        QElapsedTimer clock;
        clock.start();
        connection.execute(QStringLiteral("select 1"));
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(silent.clientHungUp(), "the client waited until the server hung up");
    }

    void aNodeCutOffFromItsClusterIsLeftForAnother()
    {
        // A comma-separated list of the cluster's node ports; with fewer than two there is nowhere
        // to fail over to.
        const QStringList ports = qEnvironmentVariable("VORLANY_TEST_CLUSTER_PORTS").split(u',', Qt::SkipEmptyParts);
        if (ports.size() < 2)
            QSKIP("no private cluster (VORLANY_TEST_CLUSTER_PORTS): scripts/localdb start --cluster 3");
        // Points TestDb at the first node for the length of this test.
        const ScopedEnv onCluster("VORLANY_TEST_DB_PORT", ports.at(0).toUtf8());
        TestDb db;
        REQUIRE_TEST_DB(db);
        // The program's connection starts on the last node, which is then cut off; its own session
        // stays open to let it back in.
        Connection::Settings settings = db.settings();
        // node talks only to the last port; it is created before the other ports are added to
        // moreServers.
        settings.port = ports.constLast().toInt();
        Connection node(settings);
        QVERIFY(waitUntilSynced(node));
        // Every port but the last becomes a fallback, in list order.
        for (const QString& port : ports.first(ports.size() - 1))
            settings.moreServers << Connection::Server {settings.host, port.toInt()};
        Connection connection(settings);
        const QString cutOff = u"%1:%2"_qs.arg(settings.host, ports.constLast());

        // Held in an optional so the transaction can be ended explicitly before the check that
        // runs on another node.
        std::optional<Transaction> transaction(std::in_place, connection);
        connection.execute(QStringLiteral("insert into vorlany (id, ZAKAZKA) values (0, 'first')"));
        QCOMPARE(connection.serverName(), cutOff);
        // Isolates the last node through its own session: the node stays reachable but loses the
        // rest of the cluster.
        node.execute(QStringLiteral("SET GLOBAL wsrep_provider_options = 'gmcast.isolate=1'"));
        // Waited for even when the test failed, so that the next test finds the whole cluster.
        auto rejoin = qScopeGuard([&] {
            try {
                node.execute(QStringLiteral("SET GLOBAL wsrep_provider_options = 'gmcast.isolate=0'"));
                QVERIFY(waitUntilSynced(node));
            } catch (const DbError& e) {
                QFAIL(e.what());
            }
        });
        QElapsedTimer clock;
        clock.start();
        // The node notices that it is alone after some seconds; until then it answers.
        QString error;
        // Polls every 100 ms for up to 30 s; the loop ends at the first refused command.
        while (error.isEmpty() && clock.elapsed() < 30000) {
            error = errorOf([&] { connection.execute(QStringLiteral("select count(*) from vorlany")); });
            QThread::msleep(100);
        }
        qInfo() << "refused after" << clock.elapsed() << "ms";
        // The refusal has to name the isolated node as host:port.
        QCOMPARE(error,
            u"Databázový uzel %1 je dočasně nedostupný (nemá spojení se zbytkem clusteru). Akci prosím opakujte."_qs
                .arg(cutOff));
        // The rest of the transaction does not go on elsewhere.
        QVERIFY(!errorOf([&] {
            connection.execute(QStringLiteral("insert into vorlany (id, ZAKAZKA) values (0, 'second')"));
        }).isEmpty());
        // The commit fails as well, so the first insert is never stored anywhere.
        QVERIFY(!errorOf([&] { transaction->commit(); }).isEmpty());
        transaction.reset();

        // The next command runs on a node of the cluster's majority, which holds nothing of it.
        Statement where(connection, QStringLiteral("select count(*), @@port from vorlany"));
        where.execute();
        QVERIFY(where.next());
        // 0 rows: the insert made before the isolation was never committed.
        QCOMPARE(where.value(0).toInt(), 0);
        // @@port shows which node answered; it has to be one of the majority's ports.
        QVERIFY(ports.first(ports.size() - 1).contains(where.value(1).toString()));
        QVERIFY(connection.serverName() != cutOff);
    }

    void errorsNameTheObjectThatFailed()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        Connection::Settings stranger = db.settings();
        stranger.user = u"Žluťoučký"_qs;
        stranger.password = QStringLiteral("tajne-heslo");
        // Static because only a lambda without captures converts to the QtMessageHandler function
        // pointer.
        static QStringList logged;
        const QtMessageHandler previous
            = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { logged << m; });
        const QString refused = errorOf([&] { Connection(stranger).open(); });
        // Restored at once, so only the messages from the failed open are collected.
        qInstallMessageHandler(previous);
        // The refusal names the user that was turned away.
        QVERIFY2(refused.contains(u"Žluťoučký"_qs), qPrintable(refused));
        // The failure leaves a trace with its code, never the password.
        QVERIFY2(logged.join(u'\n').contains(QLatin1String("error 1045")), qPrintable(logged.join(u'\n')));
        // The log is searched for the password text itself.
        QVERIFY(!logged.join(u'\n').contains(QLatin1String("tajne-heslo")));

        // A statement that dies with its connection says so with its own code, even though the
        // connection itself holds no error.
        Connection connection(db.settings());
        // Prepared while the session is alive and killed afterwards, so the failure comes in
        // execute, not in the prepare.
        Statement select(connection, QStringLiteral("select ZAKAZKA from vorlany where id = ?"));
        select.bind(0, 1);
        kill(db, connection);
        try {
            select.execute();
            QFAIL("ran on a killed connection");
        } catch (const DbError& e) {
            // Codes from 2000 up belong to the MySQL client library. The error also carries the
            // text of the statement that failed.
            QVERIFY2(e.message().startsWith(QLatin1String("SQL Error: ")) && e.code() >= 2000, qPrintable(e.message()));
            QCOMPARE(e.statement(), QStringLiteral("select ZAKAZKA from vorlany where id = ?"));
        }
    }

    void aStatementOrTransactionNeverOutlivesItsConnection()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        Connection connection(db.settings());
        // Prepared and bound on the original session, before the kill.
        Statement prepared(connection, QStringLiteral("insert into vorlany (id, ZAKAZKA) values (0, ?)"));
        prepared.bind(0, QStringLiteral("late"));
        {
            Transaction transaction(connection);
            connection.execute(QStringLiteral("insert into vorlany (id, ZAKAZKA) values (0, 'first')"));
            kill(db, connection);
            // The kill is noticed here, while the transaction is still open.
            QVERIFY(!errorOf([&] { connection.execute(QStringLiteral("select 1")); }).isEmpty());
            // No reconnect in auto-commit for the rest of the transaction.
            QVERIFY(!errorOf([&] {
                // A silent reconnect here would run this insert alone in auto-commit and leave a
                // row behind; the count of 0 below proves that it did not.
                connection.execute(QStringLiteral("insert into vorlany (id, ZAKAZKA) values (0, 'second')"));
            }).isEmpty());
            QVERIFY(!errorOf([&] { transaction.commit(); }).isEmpty());
        }
        // Neither insert outlives the failed transaction.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from vorlany")), QStringLiteral("0"));

        // With the transaction gone, the connection may reconnect again.
        connection.execute(QStringLiteral("select 1"));
        QVERIFY(connection.isOpen());
        // The statement prepared on the dead session is refused instead of running on the new one.
        QVERIFY(!errorOf([&] { prepared.execute(); }).isEmpty());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from vorlany")), QStringLiteral("0"));
    }

    void aFailedPrepareReportsTheServersMessage()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        // Under the sanitizer build this also shows that the refused statement's handle is freed.
        const QString error = errorOf([&] { Statement(db.connection(), QStringLiteral("select * from neni")); });
        QVERIFY2(error.startsWith(QLatin1String("SQL Error: Table")), qPrintable(error));
    }

    void everyParameterMustBeBound()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        Statement insert(db.connection(), QStringLiteral("insert into vorlany (id, ZAKAZKA, POPIS) values (0, ?, ?)"));
        insert.bind(1, QStringLiteral("popis"));
        // With parameter 0 unbound, execute is refused and no row is written.
        QVERIFY(!errorOf([&] { insert.execute(); }).isEmpty());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from vorlany")), QStringLiteral("0"));
        insert.bind(0, QStringLiteral("Z1"));
        // execute returns the number of affected rows.
        QCOMPARE(insert.execute(), 1u);
        // Bound values stay for the next run.
        QCOMPARE(insert.execute(), 1u);
        // group_concat joins each row's ZAKAZKA and POPIS and puts commas between rows.
        QCOMPARE(db.scalar(QStringLiteral("select group_concat(ZAKAZKA, POPIS) from vorlany")),
            QStringLiteral("Z1popis,Z1popis"));
    }

    void nullAndInvalidDatesAreStoredAsNull()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        Statement insert(
            db.connection(), QStringLiteral("insert into vorlany (id, DATUMOD, DATUMDO) values (0, ?, ?)"));
        // Null values first, then dates that Qt itself treats as invalid: 30 February and month
        // 13.
        insert.bind(0, QDate());
        insert.bind(1, QDateTime());
        insert.execute();
        insert.bind(0, QDate(2024, 2, 30));
        insert.bind(1, QDateTime(QDate(2024, 13, 1), QTime(8, 0)));
        insert.execute();
        // Both rows have to hold NULL in both columns.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from vorlany where DATUMOD is null and DATUMDO is null")),
            QStringLiteral("2"));
    }

    void decimalsAreReadInTheRegionalFormat_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        // The column reads back with two decimal places, so the input 12,5 is expected back as
        // 12.50.
        QTest::addRow("Czech comma") << "12,5"
                                     << "12.50";
        QTest::addRow("dot") << "12.5"
                             << "12.50";
        QTest::addRow("sign and blanks") << " -3,25 "
                                         << "-3.25";
        QTest::addRow("group separator") << u"1 234"_qs << "";
        // Empty input is stored as NULL, which the ifnull in the check turns into the word NULL.
        QTest::addRow("empty") << ""
                               << "NULL";
        QTest::addRow("letters") << "abc"
                                 << "";
        QTest::addRow("two commas") << "1,2,3"
                                    << "";
        QTest::addRow("letter after number") << "12x"
                                             << "";
    }
    void decimalsAreReadInTheRegionalFormat()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // The Czech locale makes the comma the decimal separator. It is set again for each row,
        // because the test runs once per data row.
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
        TestDb db;
        REQUIRE_TEST_DB(db);
        Statement insert(db.connection(), QStringLiteral("insert into adresar (id, SLEVA) values (0, ?)"));
        bool refused = false;
        try {
            insert.bindDecimal(0, typed);
            insert.execute();
        } catch (const std::exception& e) {
            refused = true;
            // Either a parse refusal, recognised by a word of its Czech message, or a range
            // refusal is accepted.
            QVERIFY2(
                QString::fromUtf8(e.what()).contains(u"číslo"_qs) || QString::fromUtf8(e.what()).contains(u"range"_qs),
                e.what());
        }
        // A refused value has to leave the table empty.
        if (stored.isEmpty()) {
            QVERIFY(refused);
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from adresar")), QStringLiteral("0"));
        } else {
            QVERIFY(!refused);
            QCOMPARE(db.scalar(QStringLiteral("select ifnull(SLEVA, 'NULL') from adresar")), stored);
        }
    }

    void serverErrorsCarryTheServersMessage()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        const QString error = errorOf([&] { db.exec(QStringLiteral("select * from neni")); });
        // The server's own text is expected, recognised by its leading word and the table's name.
        QVERIFY2(error.startsWith(QLatin1String("SQL Error: Table")) && error.contains(QLatin1String("neni")),
            qPrintable(error));
    }

    void textRoundTripsThroughTheServer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("Czech letters") << u"ěščřžýáíéúůďťňĚŠČŘŽÝÁÍÉÚŮĎŤŇ"_qs;
        QTest::addRow("quotes and backslashes") << u"O'Brien \"Hradec\" C:\\data\\ 100% _x_ ;--"_qs;
        QTest::addRow("empty") << QString();
    }
    void textRoundTripsThroughTheServer()
    {
        QFETCH(QString, text);
        TestDb db;
        REQUIRE_TEST_DB(db);
        Statement insert(db.connection(), QStringLiteral("insert into vorlany (id, NAZEVPODNI) values (0, ?)"));
        // A null QString is inserted as an empty literal. The select below binds the null string
        // itself and still has to find that row, so it has to compare equal to the empty text
        // rather than act as NULL.
        insert.bind(0, text.isNull() ? QString(u""_qs) : text);
        QCOMPARE(insert.execute(), 1u);

        // Stored as the real letters, not as bytes of another code page.
        QCOMPARE(db.scalar(QStringLiteral("select hex(convert(NAZEVPODNI using utf8mb4)) from vorlany")),
            QString::fromLatin1(text.toUtf8().toHex().toUpper()));

        // The row is read back by a bound comparison and then through Dataset, covering both read
        // paths.
        Statement select(db.connection(), QStringLiteral("select NAZEVPODNI from vorlany where NAZEVPODNI = ?"));
        select.bind(0, text);
        select.execute();
        QVERIFY(select.next());
        QCOMPARE(select.value(0).toString(), text);

        Dataset list(db.connection(), QStringLiteral("select NAZEVPODNI from vorlany"));
        list.open();
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.value(0, 0).toString(), text);
    }

    void valuesOfEveryKindRoundTrip()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        const QDateTime due(QDate(2026, 12, 24), QTime(13, 45, 7));
        Statement insert(db.connection(),
            QStringLiteral(
                "insert into vorlany (id, ZAKAZKA, STREDISKO, DATUMOD, DATUMDO, POPIS) values (0, ?, ?, ?, ?, ?)"));
        insert.bind(0, QStringLiteral("2026/001"));
        insert.bind(1, 42);
        // A DATE bound here comes back as a QDateTime at midnight.
        insert.bind(2, QDate(2026, 2, 28));
        insert.bind(3, due);
        // An empty QVariant binds as NULL.
        insert.bind(4, QVariant());
        insert.execute();
        Statement partner(db.connection(), QStringLiteral("insert into adresar (id, SLEVA) values (0, ?)"));
        // A dot is accepted in any default locale, as the decimal data rows show.
        partner.bindDecimal(0, QStringLiteral("12.50"));
        partner.execute();

        Statement select(
            db.connection(), QStringLiteral("select ZAKAZKA, STREDISKO, DATUMOD, DATUMDO, POPIS from vorlany"));
        select.execute();
        QVERIFY(select.next());
        QCOMPARE(select.value(0), QVariant(QStringLiteral("2026/001")));
        QCOMPARE(select.value(1).toInt(), 42);
        QCOMPARE(select.value(2).toDateTime(), QDateTime(QDate(2026, 2, 28), QTime(0, 0)));
        QCOMPARE(select.value(3).toDateTime(), due);
        QVERIFY(select.value(4).isNull());
        QVERIFY(!select.next());
        QCOMPARE(db.scalar(QStringLiteral("select SLEVA from adresar")), QStringLiteral("12.50"));
    }

    void blobsTravelInChunks()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        // 3 MiB plus 17 bytes, so the size is no whole number of any power-of-two chunk and the
        // last chunk is partial; seed 7 gives the same content on every run.
        QByteArray pdf(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        QRandomGenerator random(7);
        for (char& byte : pdf)
            byte = char(random.bounded(256));
        QBuffer in(&pdf);
        in.open(QIODevice::ReadOnly);
        Statement insert(
            db.connection(), QStringLiteral("insert into dokladya (id, typ, cislodokladu, obsah) values (0, ?, ?, ?)"));
        insert.bind(0, 84);
        // A quote in the value checks that bound text is never pasted into the SQL.
        insert.bind(1, QStringLiteral("2026/'7"));
        insert.bindStream(2, &in);
        insert.execute();
        insert.bind(0, 85);
        // The second run replaces the stream with an empty array and keeps parameter 1, so both
        // rows share the document number.
        insert.bind(2, QByteArray(""));
        insert.execute();

        Statement select(
            db.connection(), QStringLiteral("select typ, obsah from dokladya where cislodokladu = ? order by typ"));
        select.bind(0, QStringLiteral("2026/'7"));
        select.execute();
        QVERIFY(select.next());
        QByteArray back;
        QBuffer out(&back);
        out.open(QIODevice::WriteOnly);
        // The blob is streamed into the device instead of being read as one value.
        select.readBlob(1, out);
        QCOMPARE(back.size(), pdf.size());
        QVERIFY(back == pdf);
        QVERIFY(select.next());
        // An empty blob is stored as an empty value, not as NULL.
        QVERIFY(!select.value(1).isNull());
        QCOMPARE(select.value(1).toByteArray(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(ConnectionTest)
#include "ConnectionTest.moc"
