/*
 * Checks that a workstation number can be claimed by only one program at a time through
 * WorkstationLock::take, which answers Held, HeldElsewhere or Unknown. Each test builds a TestDb
 * and opens further Connections from its settings to stand for other programs, then takes the same
 * or another number through them. The claim is kept in the stanice table with an obnoveno time.
 * The tests free it by release, by a closed session, or by an obnoveno an hour old, and
 * WorkstationHeartbeat keeps it fresh. They also cover a missing table, an unreachable server and
 * a race through two cluster nodes.
 */
#include "TestDb.h"

#include "db/WorkstationHeartbeat.h"
#include "db/WorkstationLock.h"

#include <QtTest>

#include <thread>

using Result = WorkstationLock::Result;

class WorkstationLockTest : public QObject {
    Q_OBJECT

private slots:
    void secondProgramFindsTheNumberTaken()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        // A second connection from the same settings has its own identity, so it counts as another
        // program.
        Connection other(db.settings());
        QCOMPARE(WorkstationLock(db.connection(), QStringLiteral("7")).take(), Result::Held);
        QCOMPARE(WorkstationLock(other, QStringLiteral("7")).take(), Result::HeldElsewhere);
        QCOMPARE(WorkstationLock(other, QStringLiteral("8")).take(), Result::Held);
        // Renewing is taking again.
        QCOMPARE(WorkstationLock(db.connection(), QStringLiteral("7")).take(), Result::Held);

        // A program that connects again (to another node, say) is still the one holding it.
        Connection reconnected(db.settings());
        // Copying the identity is what makes the new connection count as the same holder; without
        // it this take would answer HeldElsewhere as it does for other.
        reconnected.setIdentity(db.connection().identity());
        QCOMPARE(WorkstationLock(reconnected, QStringLiteral("7")).take(), Result::Held);

        // A program whose session ended (it crashed) is seen to be gone at once.
        db.connection().close();
        reconnected.close();
        // Both sessions of the holder are closed here; QTRY retries take for up to 5000 ms until
        // other gets Held.
        QTRY_COMPARE_WITH_TIMEOUT(WorkstationLock(other, QStringLiteral("7")).take(), Result::Held, 5000);
    }

    void claimIsFreedOrTakenOver_data()
    {
        // how is empty (the holder stays), "release" or "stale"; other is what a second program's
        // take must answer.
        QTest::addColumn<QString>("how");
        QTest::addColumn<Result>("other");
        QTest::newRow("live holder") << "" << Result::HeldElsewhere;
        QTest::newRow("released") << "release" << Result::Held;
        QTest::newRow("no heartbeat for long") << "stale" << Result::Held;
    }

    void claimIsFreedOrTakenOver()
    {
        QFETCH(QString, how);
        QFETCH(Result, other);
        TestDb db;
        REQUIRE_TEST_DB(db);
        WorkstationLock holder(db.connection(), QStringLiteral("7"));
        QCOMPARE(holder.take(), Result::Held);
        if (how == QLatin1String("release"))
            holder.release();
        else if (how == QLatin1String("stale"))
            db.exec(QStringLiteral("update stanice set obnoveno = NOW() - INTERVAL 1 HOUR"));
        Connection second(db.settings());
        QCOMPARE(WorkstationLock(second, QStringLiteral("7")).take(), other);
        // After a takeover the first holder cannot renew its way back: its take now sees the other
        // holder.
        if (other == Result::Held)
            QCOMPARE(holder.take(), Result::HeldElsewhere);
    }

    void databaseWithoutTheTableGetsIt()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        // With stanice gone, take must create the table and record the claim, which the row count
        // for CisloPC '7' confirms.
        db.exec(QStringLiteral("drop table stanice"));
        QCOMPARE(WorkstationLock(db.connection(), QStringLiteral("7")).take(), Result::Held);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from stanice where CisloPC = '7'")), QStringLiteral("1"));
    }

    void heartbeatKeepsTheClaimUntilTheProgramEnds()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        Connection other(db.settings());
        {
            // The heartbeat renews every 50 ms and lives only to the end of this block; the first
            // QTRY waits for its first row.
            const WorkstationHeartbeat heartbeat(db.connection(), QStringLiteral("7"), std::chrono::milliseconds(50));
            QTRY_COMPARE(db.scalar(QStringLiteral("select count(*) from stanice")), QStringLiteral("1"));
            // A claim left without renewal would go stale; the heartbeat renews it.
            db.exec(QStringLiteral("update stanice set obnoveno = NOW() - INTERVAL 1 HOUR"));
            // After the row is backdated, this waits until the heartbeat has written an obnoveno
            // within the last minute.
            QTRY_COMPARE(db.scalar(QStringLiteral("select obnoveno > NOW() - INTERVAL 1 MINUTE from stanice")),
                QStringLiteral("1"));
            QCOMPARE(WorkstationLock(other, QStringLiteral("7")).take(), Result::HeldElsewhere);
            // The program's own connection holds it as well.
            QCOMPARE(WorkstationLock(db.connection(), QStringLiteral("7")).take(), Result::Held);
        }
        // The heartbeat has been destroyed, and the test expects that to free the claim at once,
        // without waiting for it to go stale.
        QCOMPARE(WorkstationLock(other, QStringLiteral("7")).take(), Result::Held);
    }

    void serverThatCannotTellIsNoError()
    {
        // Loopback port 1, where no server is expected to listen; take must then answer Unknown
        // rather than claim or refuse.
        Connection::Settings unreachable;
        unreachable.host = QStringLiteral("127.0.0.1");
        unreachable.port = 1;
        Connection connection(unreachable);
        QCOMPARE(WorkstationLock(connection, QStringLiteral("7")).take(), Result::Unknown);
    }

    // Two programs started with one number at the same moment through two nodes: one gets it.
    void oneOfTwoProgramsClaimingThroughTwoNodesGetsTheNumber()
    {
        TestDb db;
        REQUIRE_TEST_CLUSTER(db);
        // clusterNodes must hold at least two entries, since entries 0 and 1 are read.
        const QList<Connection::Settings> nodes = db.clusterNodes();
        Connection first(nodes.at(0));
        Connection second(nodes.at(1));
        for (int round = 0; round < 20; ++round) {
            // Each round uses a fresh number, c0 to c19, so no earlier round's claim interferes.
            const QString number = QStringLiteral("c%1").arg(round);
            Result a = Result::Unknown;
            Result b = Result::Unknown;
            // Both threads write a and b by reference; the joins come before the check, so it sees
            // both writes.
            std::thread one([&] { a = WorkstationLock(first, number).take(); });
            std::thread two([&] { b = WorkstationLock(second, number).take(); });
            one.join();
            two.join();
            // Exactly one Held and one HeldElsewhere must come back; two Held answers or an
            // Unknown fails and prints the round and both results as ints.
            QVERIFY2(
                (a == Result::Held && b == Result::HeldElsewhere) || (a == Result::HeldElsewhere && b == Result::Held),
                qPrintable(QStringLiteral("round %1: %2 and %3").arg(round).arg(int(a)).arg(int(b))));
        }
    }
};

QTEST_GUILESS_MAIN(WorkstationLockTest)
#include "WorkstationLockTest.moc"
