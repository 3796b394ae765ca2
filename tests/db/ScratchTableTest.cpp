/*
 * Tests ScratchTable against a live test database. Each test builds a fresh TestDb and puts rows
 * into vorlany. It opens a scratch copy with beginNew or beginCopy, edits the Record that read()
 * returns, and stores it with save, or with write followed by copyBack. Results are read back from
 * vorlany through orders() and from the server catalogue. Concurrent changes come from a second
 * Connection, a second thread holding a row lock, a CuttingProxy that breaks the link around
 * COMMIT, or two cluster nodes. REQUIRE_TEST_DB and REQUIRE_TEST_CLUSTER gate each test on the
 * database or cluster it needs.
 */
#include "CuttingProxy.h"
#include "TestDb.h"

#include "db/ConflictRetry.h"
#include "db/DbError.h"
#include "db/LatestReads.h"
#include "db/ScratchTable.h"
#include "db/Statement.h"

#include <QtTest>

#include <optional>

#include <thread>

class ScratchTableTest : public QObject {
    Q_OBJECT

private:
    // Seed for beginNew. id starts at 0 and the text columns at an empty string. DATUMOD and
    // DATUMDO carry no value but have the third member set to true. newRowGetsAFreshIdAndBothDates
    // expects both to come back equal and not earlier than the server's now().
    static QList<ScratchTable::Seed> orderSeed()
    {
        return {{QStringLiteral("id"), 0}, {QStringLiteral("ICO"), QString(u""_qs)},
            {QStringLiteral("NAZEVPODNI"), QString(u""_qs)}, {QStringLiteral("POPIS"), QString(u""_qs)},
            {QStringLiteral("ZAKAZKA"), QString(u""_qs)}, {QStringLiteral("DATUMOD"), {}, true},
            {QStringLiteral("DATUMDO"), {}, true}};
    }

    // id|ZAKAZKA|POPIS2|STREDISKO of every order, by id.
    static QStringList orders(TestDb& db)
    {
        // Ordering by id keeps the result comparable with fixed lists. A null column turns into an
        // empty string through toString, so "5|2026/005||" means POPIS2 and STREDISKO are null.
        Statement select(
            db.connection(), QStringLiteral("select id, ZAKAZKA, POPIS2, STREDISKO from vorlany order by id"));
        select.execute();
        QStringList rows;
        while (select.next())
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(select.value(0).toString(), select.value(1).toString(), select.value(2).toString(),
                            select.value(3).toString());
        return rows;
    }

    static bool tableExists(TestDb& db, const QString& name)
    {
        // scalar returns text, so the count is compared with the string "1". The name goes into
        // the SQL text as given, so it is only used with the literal table names of these tests.
        return db.scalar(
                   QStringLiteral("select count(*) from information_schema.tables where table_schema = database() "
                                  "and table_name = '%1'")
                       .arg(name))
            == QLatin1String("1");
    }

    using Outcome = ScratchTable::Outcome;

private slots:
    void names()
    {
        // nameFor joins "tmp", the first argument and the second with no padding: "00" and "vor"
        // give tmp00vor, "7" and "adr" give tmp7adr.
        QCOMPARE(ScratchTable::nameFor(QStringLiteral("00"), QStringLiteral("vor")), QStringLiteral("tmp00vor"));
        QCOMPARE(ScratchTable::nameFor(QStringLiteral("7"), QStringLiteral("adr")), QStringLiteral("tmp7adr"));
    }

    void newRowGetsAFreshIdAndBothDates()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        db.exec(QStringLiteral("insert into vorlany (id, ZAKAZKA) values (5, '2026/005')"));
        ScratchTable scratch(db.connection(), QStringLiteral("vorlany"),
            ScratchTable::nameFor(QStringLiteral("00"), QStringLiteral("vor")));
        // The lower bound comes from the server clock, the same clock that fills DATUMOD, so a
        // client clock offset cannot fail the check.
        const QDateTime before = QDateTime::fromString(db.scalar(QStringLiteral("select now()")), Qt::ISODate);
        scratch.beginNew(orderSeed());
        QVERIFY(tableExists(db, QStringLiteral("tmp00vor")));

        Record row = scratch.read();
        // A new scratch row carries id 0. The real id is known only from the Result that save
        // returns.
        QCOMPARE(row.value(u"id").toInt(), 0);
        QCOMPARE(row.value(u"ZAKAZKA").toString(), QString());
        QVERIFY(row.value(u"DATUMOD").toDateTime() >= before);
        QCOMPARE(row.value(u"DATUMDO"), row.value(u"DATUMOD"));
        QVERIFY(row.value(u"POPIS2").isNull());

        // The value mixes a double quote, a single quote, a non-ASCII letter and a trailing
        // backslash. The exact round trip in orders() shows that none of them breaks the
        // statements save builds.
        row.setValue(u"ZAKAZKA", u"6 \"Hl\" 'č'\\"_qs);
        // The id the next insert after row 5 will get, from the TestDb helper; save must report
        // the same id.
        const qint64 id = db.idAfter(5);
        QCOMPARE(scratch.save(row).id, id);
        QCOMPARE(orders(db), QStringList({"5|2026/005||", u"%1|6 \"Hl\" 'č'\\||"_qs.arg(id)}));
        // The scratch table stays in place after a successful save.
        QVERIFY(tableExists(db, QStringLiteral("tmp00vor")));
    }

    void correctionKeepsIdAndUnshownColumns()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        db.exec(QStringLiteral(
            "insert into vorlany (id, ZAKAZKA, POPIS2, STREDISKO) values (3, 'A', 'druhý', 12), (4, 'B', null, null)"));
        ScratchTable scratch(db.connection(), QStringLiteral("vorlany"),
            ScratchTable::nameFor(QStringLiteral("7"), QStringLiteral("vor")));
        // Copies row 3 into tmp7vor, including POPIS2 and STREDISKO, which the test never touches.
        scratch.beginCopy(3);
        QVERIFY(tableExists(db, QStringLiteral("tmp7vor")));

        Record row = scratch.read();
        row.setValue(u"ZAKAZKA", QStringLiteral("A2"));
        QCOMPARE(scratch.save(row).id, 3);
        // Row 3 keeps its POPIS2 and STREDISKO while ZAKAZKA changes, and row 4 is untouched, so
        // the save replaced only the copied id.
        QCOMPARE(orders(db), QStringList({u"3|A2|druhý|12"_qs, "4|B||"}));
    }

    // Columns the program does not edit travel server-side only, so values the client cannot
    // represent exactly (bits, microseconds, zero dates, characters beyond Windows-1250) survive.
    void saveKeepsColumnsNobodyEditedExactly()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        // Adds columns whose values the client cannot carry exactly: a bit, microsecond time, a
        // zero date and a four-byte-capable character set.
        db.exec(QStringLiteral("alter table vorlany add flag BIT(1) NULL, add stamp DATETIME(6) NULL, "
                               "add since DATETIME NOT NULL DEFAULT '0000-00-00 00:00:00', "
                               "add note VARCHAR(10) CHARACTER SET utf8mb4 NULL"));
        // note is given as hex bytes, so the stored value does not depend on the client's
        // character set.
        db.exec(QStringLiteral("insert into vorlany (id, ZAKAZKA, flag, stamp, note) values "
                               "(3, 'A', b'1', '2026-12-11 08:00:00.123456', 0xF09F9880)"));
        // hex() on flag and note compares raw bytes instead of text decoded by the client.
        const QString extras
            = QStringLiteral("select concat_ws('|', ZAKAZKA, hex(flag), stamp, since, hex(note)) from vorlany");
        const QString before = db.scalar(extras);
        QCOMPARE(before, QStringLiteral("A|1|2026-12-11 08:00:00.123456|0000-00-00 00:00:00|F09F9880"));

        ScratchTable scratch(db.connection(), QStringLiteral("vorlany"), QStringLiteral("tmp00vor"));
        scratch.beginCopy(3);
        // Saving an unchanged copy must leave every extra column byte for byte as it was.
        scratch.save(scratch.read());
        QCOMPARE(db.scalar(extras), before);

        // A second beginCopy refills the scratch table from the row as it is now.
        scratch.beginCopy(3);
        Record row = scratch.read();
        row.setValue(u"ZAKAZKA", QStringLiteral("B"));
        scratch.save(row);
        // Only the first field may change: 'B' plus everything after the leading 'A' of before.
        QCOMPARE(db.scalar(extras), QString(u'B' + before.mid(1)));
    }

    void copyOfADeletedRowFails()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        db.exec(QStringLiteral("insert into vorlany (id, ZAKAZKA) values (1, 'A')"));
        ScratchTable scratch(db.connection(), QStringLiteral("vorlany"), QStringLiteral("tmp00vor"));
        // No row has id 2, so beginCopy throws RowMissingError, and vorlany is left as it was.
        QVERIFY_THROWS_EXCEPTION(RowMissingError, scratch.beginCopy(2));
        QCOMPARE(orders(db), QStringList({"1|A||"}));
    }

    void cancelLeavesTheScratchTableUntilTheNextBegin()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        db.exec(QStringLiteral("insert into vorlany (id, ZAKAZKA) values (1, 'A'), (2, 'B')"));
        ScratchTable scratch(db.connection(), QStringLiteral("vorlany"), QStringLiteral("tmp00vor"));
        // No cancel call follows. The edit is simply abandoned, and the scratch table keeps row 1.
        scratch.beginCopy(1);
        // Cancelling is closing the edit: nothing happens in the database.
        QVERIFY(tableExists(db, QStringLiteral("tmp00vor")));
        QCOMPARE(db.scalar(QStringLiteral("select ZAKAZKA from tmp00vor")), QStringLiteral("A"));
        // The next beginCopy empties and refills the table. group_concat showing only "B" proves
        // exactly one row is left.
        scratch.beginCopy(2);
        QCOMPARE(db.scalar(QStringLiteral("select group_concat(ZAKAZKA) from tmp00vor")), QStringLiteral("B"));
        QCOMPARE(orders(db), QStringList({"1|A||", "2|B||"}));
    }

    void failedInsertLosesNothing()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        db.exec(QStringLiteral("insert into vorlany (id, ZAKAZKA) values (1, 'A')"));
        ScratchTable scratch(db.connection(), QStringLiteral("vorlany"), QStringLiteral("tmp00vor"));
        scratch.beginCopy(1);
        Record row = scratch.read();
        row.setValue(u"ZAKAZKA", QStringLiteral("changed"));
        // The trigger is created after the copy, so only the save meets it. Its failure shows that
        // saving a correction inserts into vorlany.
        db.exec(QStringLiteral("create trigger refuse before insert on vorlany for each row "
                               "signal sqlstate '45000' set message_text = 'insert refused'"));

        try {
            scratch.save(row);
            QFAIL("the save went through");
        } catch (const DbError& e) {
            // DbError puts "SQL Error: " in front of the server's message text.
            QCOMPARE(e.message(), QStringLiteral("SQL Error: insert refused"));
        }
        // vorlany still holds the original row, so whatever the save did before the insert was
        // rolled back.
        QCOMPARE(orders(db), QStringList({"1|A||"}));
        // The edited copy is still there to save again.
        QCOMPARE(db.scalar(QStringLiteral("select ZAKAZKA from tmp00vor")), QStringLiteral("changed"));
    }

    void statementsJoinedToTheCopyBackStandOrFallWithIt()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        db.exec(QStringLiteral("insert into vorlany (id, ZAKAZKA) values (1, 'A')"));
        db.exec(QStringLiteral("insert into dokladya (typ, cislodokladu) values (81, 'A')"));
        ScratchTable scratch(db.connection(), QStringLiteral("vorlany"), QStringLiteral("tmp00vor"));
        scratch.beginCopy(1);
        Record row = scratch.read();
        row.setValue(u"ZAKAZKA", QStringLiteral("B"));
        // write puts the edited Record into the scratch table only. vorlany changes only when
        // copyBack runs.
        scratch.write(row);
        const auto follow = [&] { db.exec(QStringLiteral("update dokladya set cislodokladu = 'B'")); };
        // copyBack runs the callback inside its own transaction. When the callback throws, the
        // exception reaches the caller, and both the order change and the dokladya update are
        // undone.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, scratch.copyBack([&] {
            follow();
            throw std::runtime_error("refused");
        }));
        QCOMPARE(orders(db), QStringList({"1|A||"}));
        QCOMPARE(db.scalar(QStringLiteral("select cislodokladu from dokladya")), u"A");

        // With a callback that returns normally, the order and dokladya commit together.
        scratch.copyBack(follow);
        QCOMPARE(orders(db), QStringList({"1|B||"}));
        QCOMPARE(db.scalar(QStringLiteral("select cislodokladu from dokladya")), u"B");
    }

    // Another workstation saved or deleted the row since the copy was made: nothing is written
    // until the user has seen it, and then the user's choice holds.
    void anotherStationsChangeIsNeverUndoneUnseen_data()
    {
        // meanwhile is run on a second connection between read and save; outcome is the expected
        // Outcome; afterChoice is vorlany once the case is settled.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("afterChoice");
        QTest::addRow("changed") << "update vorlany set POPIS2 = 'jiná' where id = 1" << int(Outcome::ChangedMeanwhile)
                                 << "1|mine||";
        QTest::addRow("deleted") << "delete from vorlany where id = 1" << int(Outcome::DeletedMeanwhile) << "1|mine||";
        // Setting ZAKAZKA to the value it already has counts as no change, so save proceeds and
        // reports Saved.
        QTest::addRow("a save that changed nothing")
            << "update vorlany set ZAKAZKA = 'A' where id = 1" << int(Outcome::Saved) << "1|mine||";
    }
    void anotherStationsChangeIsNeverUndoneUnseen()
    {
        QFETCH(QString, meanwhile);
        QFETCH(int, outcome);
        QFETCH(QString, afterChoice);
        TestDb db;
        REQUIRE_TEST_DB(db);
        db.exec(QStringLiteral("insert into vorlany (id, ZAKAZKA) values (1, 'A')"));
        ScratchTable scratch(db.connection(), QStringLiteral("vorlany"), QStringLiteral("tmp00vor"));
        scratch.beginCopy(1);
        Record row = scratch.read();
        row.setValue(u"ZAKAZKA", QStringLiteral("mine"));
        // A separate Connection, so the change is committed by another session before save runs.
        Connection other(db.settings());
        other.execute(meanwhile);
        // Snapshot of the other station's result. A refused save must leave it exactly so.
        const QStringList theirs = orders(db);

        const ScratchTable::Result result = scratch.save(row);
        QCOMPARE(int(result.outcome), outcome);
        if (result.outcome == Outcome::Saved) {
            QCOMPARE(orders(db), QStringList(afterChoice));
            return;
        }
        // On ChangedMeanwhile or DeletedMeanwhile nothing has been written yet.
        QCOMPARE(orders(db), theirs);
        if (result.outcome == Outcome::ChangedMeanwhile) {
            // result.stored carries the row as the other station left it, for showing to the user.
            QCOMPARE(result.stored.value(u"POPIS2").toString(), QStringLiteral("jiná"));
            // Taking the stored row as the new base lets the following copyBack overwrite it.
            // POPIS2 goes back to null because the scratch row has none.
            scratch.acceptStored(result.stored);
        } else {
            // For a deleted row, storeAnew makes the next copyBack insert the scratch row again
            // under id 1.
            scratch.storeAnew();
        }
        // Overwriting, or storing anew, what the user was shown.
        QCOMPARE(int(scratch.copyBack().outcome), int(Outcome::Saved));
        QCOMPARE(orders(db), QStringList(afterChoice));
    }

    void textTheCodePageCannotHoldIsRefusedBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QString>("text");
        // A non-empty refusal is the fragment the error must contain: the first unfit character in
        // „“ quotes with its code point.
        QTest::addColumn<QString>("refusal"); // empty: stored as typed
        QTest::addRow("Cyrillic") << u"Жук"_qs << u"„Ж“ (U+0416)"_qs;
        // The error names the first character the code page cannot hold, not the Czech letter
        // before it.
        QTest::addRow("Chinese after Czech") << u"čaj 中"_qs << u"„中“ (U+4E2D)"_qs;
        // A character outside the Basic Multilingual Plane is reported as one code point, not as
        // two UTF-16 halves.
        QTest::addRow("emoji") << u"ok 😀"_qs << u"„😀“ (U+1F600)"_qs;
        // Every character here is expected to fit the code page, so the text must be stored
        // unchanged.
        QTest::addRow("typographic quotes and dashes") << u"„Hl“ ‚x‘ – — … €"_qs << QString();
    }
    void textTheCodePageCannotHoldIsRefusedBeforeAnythingIsWritten()
    {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        TestDb db;
        REQUIRE_TEST_DB(db);
        db.exec(QStringLiteral("insert into vorlany (id, ZAKAZKA, POPIS) values (1, 'A', 'old')"));
        ScratchTable scratch(db.connection(), QStringLiteral("vorlany"), QStringLiteral("tmp00vor"));
        scratch.beginCopy(1);
        Record row = scratch.read();
        row.setValue(u"ZAKAZKA", QStringLiteral("B"));
        row.setValue(u"POPIS", text);
        if (refusal.isEmpty()) {
            scratch.save(row);
            QCOMPARE(db.scalar(QStringLiteral("select POPIS from vorlany where id = 1")), text);
            return;
        }
        try {
            scratch.save(row);
            QFAIL("the text was stored");
        } catch (const std::invalid_argument& e) {
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(message.contains(u"POPIS"_qs) && message.contains(refusal), qPrintable(message));
        }
        // The scratch table still holds 'A' and 'old': the check runs before even the scratch
        // write, so the valid ZAKAZKA change is not written either.
        QCOMPARE(db.scalar(QStringLiteral("select concat(ZAKAZKA, POPIS) from tmp00vor")), QStringLiteral("Aold"));
        QCOMPARE(orders(db), QStringList({"1|A||"}));
    }

    // The connection goes at the commit: the server did it or not, and the program does not
    // know. Saving again must neither double a new row nor lose the edit.
    void aCommitWithoutAnswerIsSettledBeforeSavingAgain_data()
    {
        QTest::addColumn<bool>("newRow");
        // cut picks where the proxy breaks the link around COMMIT. BeforeNextCommand drops it
        // before the server gets the commit; AfterNextAnswer drops it after the server has
        // answered.
        QTest::addColumn<int>("cut");
        // serverBackAtOnce says whether the proxy accepts a new connection straight away.
        // savedAtOnce says whether copyBack should end without an exception.
        QTest::addColumn<bool>("serverBackAtOnce");
        QTest::addColumn<bool>("savedAtOnce");
        const int before = int(CuttingProxy::Cut::BeforeNextCommand);
        const int after = int(CuttingProxy::Cut::AfterNextAnswer);
        QTest::addRow("new row, commit lost on the way") << true << before << true << false;
        // The commit took effect and the server is reachable, so copyBack can find out and return
        // normally.
        QTest::addRow("new row, answer lost") << true << after << true << true;
        // The commit took effect but the server cannot be reached to confirm it, so copyBack
        // throws.
        QTest::addRow("new row, answer lost, server away") << true << after << false << false;
        QTest::addRow("correction, commit lost on the way") << false << before << true << false;
        QTest::addRow("correction, answer lost") << false << after << true << true;
        QTest::addRow("correction, answer lost, server away") << false << after << false << false;
    }
    void aCommitWithoutAnswerIsSettledBeforeSavingAgain()
    {
        QFETCH(bool, newRow);
        QFETCH(int, cut);
        QFETCH(bool, serverBackAtOnce);
        QFETCH(bool, savedAtOnce);
        TestDb db;
        REQUIRE_TEST_DB(db);
        db.exec(QStringLiteral("insert into vorlany (id, ZAKAZKA) values (1, 'A')"));
        // The proxy relays between the test's Connection and the real server, so the link can be
        // cut at a chosen point.
        CuttingProxy proxy(db.settings().host, db.settings().port);
        Connection::Settings relayed = db.settings();
        relayed.port = proxy.port();
        Connection connection(relayed);
        ScratchTable scratch(connection, QStringLiteral("vorlany"), QStringLiteral("tmp00vor"));
        if (newRow)
            scratch.beginNew(orderSeed());
        else
            scratch.beginCopy(1);
        Record row = scratch.read();
        row.setValue(u"ZAKAZKA", QStringLiteral("B"));
        scratch.write(row);

        bool saved = false;
        try {
            scratch.copyBack([&] {
                // This runs inside copyBack before its commit, so the cut is armed for exactly
                // that commit.
                proxy.cutAt(CuttingProxy::Cut(cut), "COMMIT");
                proxy.setReachable(serverBackAtOnce);
            });
            saved = true;
        } catch (const DbError& e) {
            // Only when the server stays away is the message checked for the fragment that says
            // the result is unknown.
            if (!serverBackAtOnce)
                QVERIFY2(e.message().contains(u"nelze zjistit"_qs), qPrintable(e.message()));
        }
        QCOMPARE(saved, savedAtOnce);
        // The server is reachable again for the second save.
        proxy.setReachable(true);

        // The user saves again, with one more change.
        row.setValue(u"POPIS2", QStringLiteral("again"));
        // Whatever the first attempt left behind, saving again must succeed.
        QCOMPARE(int(scratch.save(row).outcome), int(Outcome::Saved));
        // A rolled-back insert used up its id; which id the row got does not matter, only that it is one row.
        QCOMPARE(db.scalar(QStringLiteral("select group_concat(concat(ZAKAZKA, '|', ifnull(POPIS2, '')) order by id) "
                                          "from vorlany")),
            newRow ? QStringLiteral("A|,B|again") : QStringLiteral("B|again"));
    }

    // The scratch table keeps its key and is refilled; one that no longer fits is made anew.
    void scratchTableIsReusedWhileItFits_data()
    {
        // meanwhile holds semicolon-separated statements run between the two beginCopy calls;
        // reused says whether the scratch table must survive them.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("reused");
        QTest::addRow("left as it was") << "" << true;
        // Rebuilds tmp00vor with ZAKAZKA as key, which no longer fits the id-keyed scratch rows.
        QTest::addRow("made by another program with another key")
            << "drop table tmp00vor; create table tmp00vor (primary key (ZAKAZKA)) select * from vorlany limit 0"
            << false;
        QTest::addRow("the orders got a column") << "alter table vorlany add column NOVE int null" << false;
        QTest::addRow("a column got longer") << "alter table vorlany modify POPIS varchar(200) null" << false;
    }
    void scratchTableIsReusedWhileItFits()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, reused);
        TestDb db;
        REQUIRE_TEST_DB(db);
        db.exec(QStringLiteral("insert into vorlany (id, ZAKAZKA, POPIS) values (1, 'A', 'a'), (2, 'B', 'b')"));
        ScratchTable scratch(db.connection(), QStringLiteral("vorlany"), QStringLiteral("tmp00vor"));
        scratch.beginCopy(1);
        // A mark that survives only while the table is kept.
        db.exec(QStringLiteral("alter table tmp00vor add key mark (POPIS)"));
        // Qt::SkipEmptyParts makes the empty "left as it was" case run no statements.
        for (const QString& statement : meanwhile.split(u';', Qt::SkipEmptyParts))
            db.exec(statement);

        // Must either keep and refill tmp00vor, or make it anew when it no longer matches vorlany.
        scratch.beginCopy(2);
        QCOMPARE(scratch.read().value(u"ZAKAZKA").toString(), QStringLiteral("B"));
        // Exactly one row, so the kept table was emptied before the refill.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from tmp00vor")), QStringLiteral("1"));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from information_schema.statistics where table_schema = "
                                          "database() and table_name = 'tmp00vor' and index_name = 'mark'")),
            reused ? QStringLiteral("1") : QStringLiteral("0"));
        // The key is id in every case, including after the ZAKAZKA-keyed table was replaced.
        QCOMPARE(db.scalar(QStringLiteral("select group_concat(column_name) from information_schema.statistics where "
                                          "table_schema = database() and table_name = 'tmp00vor' and index_name = "
                                          "'PRIMARY'")),
            QStringLiteral("id"));
        Record row = scratch.read();
        // 150 characters only when POPIS was widened to 200, otherwise 100. The save therefore
        // succeeds only if the scratch table took the new width.
        row.setValue(u"POPIS", QString(150, u'x').left(meanwhile.contains(u"200") ? 150 : 100));
        QCOMPARE(scratch.save(row).outcome, Outcome::Saved);
        scratch.beginNew(orderSeed());
        // The same object can start a new row after a save; the fresh row again has id 0.
        QCOMPARE(scratch.read().value(u"id").toInt(), 0);
    }

    // Another session holds the row when the save comes: the save waits, loses, and runs again
    // from the scratch row; it never overwrites what the other session stored meanwhile.
    void saveThatLosesToAnotherSessionRunsAgain_data()
    {
        // holdMs is how long the other session keeps its row lock. With a 1 s lock wait, 1500
        // makes the first attempt lose, and 12000 outlasts every retry.
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("otherChanges");
        QTest::addColumn<QString>("expected"); // outcome, or "conflict" for the Czech error
        QTest::addRow("let go after one loss") << 1500 << false << "saved";
        QTest::addRow("changed it meanwhile") << 1500 << true << "changed";
        QTest::addRow("held beyond every attempt") << 12000 << false << "conflict";
    }
    void saveThatLosesToAnotherSessionRunsAgain()
    {
        QFETCH(int, holdMs);
        QFETCH(bool, otherChanges);
        QFETCH(QString, expected);
        TestDb db;
        REQUIRE_TEST_DB(db);
        db.exec(QStringLiteral("insert into vorlany (id, ZAKAZKA) values (1, 'A')"));
        ScratchTable scratch(db.connection(), QStringLiteral("vorlany"), QStringLiteral("tmp00vor"));
        scratch.beginCopy(1);
        Record row = scratch.read();
        row.setValue(u"ZAKAZKA", QStringLiteral("mine"));
        scratch.write(row);
        // Session setting on the connection ScratchTable uses, so each lock wait inside copyBack
        // ends after about one second.
        db.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));

        Connection other(db.settings());
        other.execute(QStringLiteral("START TRANSACTION"));
        // FOR UPDATE takes the row lock inside an open transaction; the optional update then
        // changes the row under that lock.
        other.execute(QStringLiteral("select * from vorlany where id = 1 FOR UPDATE"));
        if (otherChanges)
            other.execute(QStringLiteral("update vorlany set POPIS2 = 'jiná' where id = 1"));
        // Commits after holdMs from another thread, releasing the lock while copyBack is retrying.
        std::thread letGo([&] {
            QThread::msleep(holdMs);
            other.execute(QStringLiteral("COMMIT"));
        });
        QString outcome;
        try {
            const ScratchTable::Result result = scratch.copyBack();
            outcome = result.outcome == Outcome::Saved ? QStringLiteral("saved") : QStringLiteral("changed");
        } catch (const ConflictError& e) {
            outcome = QStringLiteral("conflict");
            QVERIFY2(QString::fromUtf8(e.what()).contains(u"jiná stanice"), e.what());
        }
        // Joined before the checks so the other session's commit has finished.
        letGo.join();
        QCOMPARE(outcome, expected);
        if (expected == QLatin1String("saved"))
            QCOMPARE(orders(db), QStringList({"1|mine||"}));
        else
            QCOMPARE(orders(db), QStringList(otherChanges ? "1|A|jiná|" : "1|A||"));
        // The edit stays open: the next save goes through.
        if (expected == QLatin1String("conflict")) {
            // The edit is still open after the conflict, so copyBack can be called again and now
            // succeeds.
            QCOMPARE(scratch.copyBack().outcome, Outcome::Saved);
            QCOMPARE(orders(db), QStringList({"1|mine||"}));
        }
    }

    // Two workstations save one order through two nodes at the same moment: one saves, the other
    // is told that it changed meanwhile; neither gets an error and nothing is lost.
    void twoWorkstationsSavingOneOrderThroughTwoNodes()
    {
        TestDb db;
        REQUIRE_TEST_CLUSTER(db);
        const QList<Connection::Settings> nodes = db.clusterNodes();
        Connection first(nodes.at(0));
        Connection second(nodes.at(1));
        // insertRows returns the ids of the inserted rows; the single row's id is shared by both
        // stations.
        const qint64 id = db.insertRows(QStringLiteral("vorlany"), {QStringLiteral("ZAKAZKA")}, {{u"A"_qs}}).first();
        ScratchTable one(first, QStringLiteral("vorlany"), QStringLiteral("tmp01vor"));
        ScratchTable two(second, QStringLiteral("vorlany"), QStringLiteral("tmp02vor"));
        // Twenty rounds, each with both saves started at once, make it likely that the saves
        // overlap.
        for (int round = 0; round < 20; ++round) {
            const LatestReads latestOne(first);
            const LatestReads latestTwo(second);
            one.beginCopy(id);
            two.beginCopy(id);
            Record a = one.read();
            Record b = two.read();
            a.setValue(u"POPIS", QStringLiteral("one %1").arg(round));
            b.setValue(u"POPIS", QStringLiteral("two %1").arg(round));
            one.write(a);
            two.write(b);
            std::optional<ScratchTable::Result> ra;
            std::optional<ScratchTable::Result> rb;
            QString failure;
            // Collects the message of any exception a save throws; the round fails if there is
            // one.
            const auto save = [&failure](ScratchTable& scratch, std::optional<ScratchTable::Result>& result) {
                try {
                    result = scratch.copyBack();
                } catch (const std::exception& e) {
                    failure = QString::fromUtf8(e.what());
                }
            };
            std::thread t1([&] { save(one, ra); });
            std::thread t2([&] { save(two, rb); });
            t1.join();
            t2.join();
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            // Exactly one of the two saves reports Saved in each round.
            QVERIFY2((ra->outcome == Outcome::Saved) != (rb->outcome == Outcome::Saved),
                qPrintable(
                    QStringLiteral("round %1: %2 and %3").arg(round).arg(int(ra->outcome)).arg(int(rb->outcome))));
            // The Record of the station that saved is what vorlany must now hold.
            const Record& winner = ra->outcome == Outcome::Saved ? a : b;
            const LatestReads latest(db.connection());
            QCOMPARE(db.scalar(QStringLiteral("select POPIS from vorlany where id = %1").arg(id)),
                winner.value(u"POPIS").toString());
        }
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(ScratchTableTest)
#include "ScratchTableTest.moc"
