/*
 * Checks, against a test database, what the server's triggers write to the historie table for each
 * insert, update and delete of vorlany and adresar rows, and what ChangeHistoryStore reads back as
 * RecordChange lists, newest first. Saves come either through ScratchTable on a Connection that
 * reports a workstation number, or as an old workstation's bare statements that copy a row to a
 * tmp table, delete the original and insert the copy, which the triggers must record as one
 * change. summary and rows flatten histories and table contents to strings, so a whole result is
 * checked with one QCOMPARE. Each test opens its own TestDb.
 */
#include "TestDb.h"

#include "db/ChangeHistoryStore.h"
#include "db/Connection.h"
#include "db/ScratchTable.h"
#include "db/Statement.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

// What the database's triggers record of every insert, change and delete of orders and partners,
// made by this program or by an old workstation's bare statements, and how the store reads it.
class ChangeHistoryStoreTest : public QObject {
    Q_OBJECT

private:
    // A connection of this program on the workstation: it tells the server its number.
    static std::unique_ptr<Connection> station(TestDb& db, const QString& number)
    {
        // A copy of the test database's settings with only the workstation changed, so it reaches
        // the same server and data.
        Connection::Settings settings = db.settings();
        settings.workstation = number;
        return std::make_unique<Connection>(settings);
    }

    // First column of the first row, or a null QString when there is none.
    static QString text(Connection& connection, const QString& sql)
    {
        Statement select(connection, sql);
        select.execute();
        return select.next() ? select.value(0).toString() : QString();
    }

    // The names summary writes for each kind of change.
    static QString kindName(RecordChange::Kind kind)
    {
        switch (kind) {
        case RecordChange::Kind::Inserted:
            return QStringLiteral("vlozeni");
        case RecordChange::Kind::Changed:
            return QStringLiteral("zmena");
        case RecordChange::Kind::Deleted:
            return QStringLiteral("smazani");
        }
        // Reached only for a value outside the three enumerators.
        return {};
    }

    // kind|workstation|changed fields|POPIS or NAZEVPODNI after (before, for a delete), newest first.
    static QStringList summary(const QList<RecordChange>& changes)
    {
        QStringList lines;
        for (const RecordChange& c : changes) {
            // A delete has nothing after it, so its values are taken from before.
            const QJsonObject& values = c.kind == RecordChange::Kind::Deleted ? c.before : c.after;
            // Orders are described by POPIS and partners by NAZEVPODNI; a missing or NULL value
            // shows as empty text.
            const QJsonValue described
                = values.contains(u"POPIS") ? values.value(u"POPIS") : values.value(u"NAZEVPODNI");
            // e.g. "zmena|07|POPIS|Nový ěščř"; rows written by bare statements have an empty
            // workstation.
            lines << QStringList({kindName(c.kind), c.workstation, c.changedFields().join(u','), described.toString()})
                         .join(u'|');
        }
        return lines;
    }

    // Every row of the table by id, every column, NULL as "NULL".
    static QStringList rows(Connection& connection, const QString& table)
    {
        Statement select(connection, QStringLiteral("select * from %1 order by id").arg(table));
        select.execute();
        QStringList lines;
        while (select.next()) {
            QStringList values;
            for (int i = 0; i < select.columnCount(); ++i)
                values << (select.value(i).isNull() ? QStringLiteral("NULL") : select.value(i).toString());
            lines << values.join(u'|');
        }
        return lines;
    }

    // A cluster that requires keys refuses an old workstation's scratch table without one; the key
    // changes nothing that the triggers see.
    static QString keyedOnCluster(QString statement)
    {
        // e.g. "CREATE TABLE tmp01vor\n select ..." becomes "CREATE TABLE tmp01vor (PRIMARY KEY
        // (id))\n select ..."; the anchor means only a statement starting with CREATE TABLE is
        // touched.
        if (TestDb::onCluster())
            statement.replace(QRegularExpression(QStringLiteral("^CREATE TABLE (\\w+)")),
                QStringLiteral("CREATE TABLE \\1 (PRIMARY KEY (id))"));
        return statement;
    }

    // A moment after every record a test made so far, as the server's clock goes.
    static qint64 later(TestDb& db) { return db.scalar(QStringLiteral("select unix_timestamp() + 60")).toLongLong(); }

    static int recordCount(TestDb& db) { return db.scalar(QStringLiteral("select count(*) from historie")).toInt(); }

    // Order 5 and partner 5, as an earlier program stored them.
    static void addOrderAndPartner(TestDb& db)
    {
        // Written on the test connection, which tells no workstation, so these inserts show with
        // an empty workstation.
        db.exec(QStringLiteral("insert into vorlany (id, ZAKAZKA, ICO, NAZEVPODNI, POPIS, DATUMOD) values "
                               "(5, 'S-5', '111', 'Alfa', 'původní', '2026-03-01 08:00:00')"));
        db.exec(QStringLiteral("insert into adresar (id, ICO, NAZEVPODNI, SIDLO, TELEFON, SLEVA) values (5, '111', "
                               "'Alfa', 'Praha', '602', 10.5)"));
    }

    static QList<ScratchTable::Seed> orderSeed()
    {
        // id 0 makes the saved order take a new id, the same way a copy written back under id 0
        // gets one below.
        return {{QStringLiteral("id"), 0}, {QStringLiteral("ZAKAZKA"), QString(u""_qs)},
            {QStringLiteral("DATUMOD"), {}, true}};
    }

private slots:
    void ourSaveIsOneChangeWithTheWorkstationAndUser_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("unset");
        // unset names a column these rows leave NULL, to check that NULL survives on both sides of
        // a change.
        QTest::addRow("order") << "vorlany"
                               << "POPIS" << u"původní"_qs << "POPIS2";
        QTest::addRow("partner") << "adresar"
                                 << "NAZEVPODNI"
                                 << "Alfa"
                                 << "ULICECISLO";
    }
    void ourSaveIsOneChangeWithTheWorkstationAndUser()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(QString, unset);
        TestDb db;
        REQUIRE_TEST_DB(db);
        addOrderAndPartner(db);
        const std::unique_ptr<Connection> ours = station(db, QStringLiteral("07"));
        // The scratch table's name, e.g. tmp07vor or tmp07adr, comes from the station number and
        // the table's first three letters.
        ScratchTable scratch(*ours, table, QStringLiteral("tmp07") + table.left(3));
        scratch.beginCopy(5);
        Record row = scratch.read();
        row.setValue(field, u"Nový ěščř"_qs);
        scratch.save(row);

        const QList<RecordChange> changes = ChangeHistoryStore(db.connection(), table).ofRecord(5);
        // Our save is one change carrying station 07 and only the edited field; below it is the
        // seeded insert.
        QCOMPARE(summary(changes), QStringList({u"zmena|07|%1|Nový ěščř"_qs.arg(field), "vlozeni|||" + before}));
        const RecordChange& change = changes.first();
        QCOMPARE(change.recordId, 5);
        QCOMPARE(change.before.value(field).toString(), before);
        // The user recorded is the one the server reports for the saving connection.
        QCOMPARE(change.user, text(*ours, QStringLiteral("select user()")));
        // A minute's slack allows for the server's clock and the local one to differ.
        QVERIFY(qAbs(change.when.secsTo(QDateTime::currentDateTime())) < 60);
        // NULL stays apart from an empty text, every column on both sides.
        QCOMPARE(change.before.keys().size(), change.fields.size());
        // The field list follows the table's column order, starting with id.
        QCOMPARE(change.fields.first(), u"id");
        QVERIFY(change.before.value(unset).isNull());
        QVERIFY(change.after.value(unset).isNull());
    }

    void ourNewOrderAndADeleteAreRecorded()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        const std::unique_ptr<Connection> ours = station(db, QStringLiteral("3"));
        ScratchTable scratch(*ours, QStringLiteral("vorlany"), QStringLiteral("tmp3vor"));
        scratch.beginNew(orderSeed());
        Record row = scratch.read();
        row.setValue(u"ZAKAZKA", QStringLiteral("N-1"));
        const qint64 id = scratch.save(row).id;
        Statement remove(*ours, QStringLiteral("delete from vorlany where id = ?"));
        remove.bind(0, id);
        remove.execute();

        const QList<RecordChange> changes = ChangeHistoryStore(db.connection(), QStringLiteral("vorlany")).ofRecord(id);
        // Delete and insert stay separate entries, both from station 3; POPIS was never set, so
        // both descriptions are empty.
        QCOMPARE(summary(changes), QStringList({"smazani|3||", "vlozeni|3||"}));
        QCOMPARE(changes.at(1).after.value(u"ZAKAZKA").toString(), u"N-1");
        // An insert has no before values and a delete no after values.
        QVERIFY(changes.at(1).before.isEmpty());
        QVERIFY(changes.at(0).after.isEmpty());
    }

    // An old workstation runs the same statement shapes, each committing by itself, and tells no
    // number. Its statements must give the same results with the triggers as without.
    void oldWorkstationStatementsAreRecordedAndWorkAsBefore_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QStringList>("recorded");
        // A new order the old way: an empty copy, a blank row under id 0, the edit, a delete that
        // finds nothing, then the copy inserted, which gives it a new id.
        const QStringList newOrder {"DROP TABLE IF EXISTS tmp01vor",
            "CREATE TABLE tmp01vor\n select * from vorlany LIMIT 0,0",
            "INSERT into tmp01vor\n(`id`,`ICO`,`NAZEVPODNI`,`POPIS`,`ZAKAZKA`,`DATUMOD`,`DATUMDO`)\n VALUES "
            "(0,\"\",\"\",\"\",\"\",NOW(),NOW())",
            "UPDATE tmp01vor SET ZAKAZKA = 'S-6', POPIS = 'nová'", " DELETE from vorlany\n where id = 0",
            "INSERT into vorlany SELECT * from tmp01vor"};
        const QStringList correction {"DROP TABLE IF EXISTS tmp01vor",
            "CREATE TABLE tmp01vor\n select * from vorlany\n where id = 5", "UPDATE tmp01vor SET POPIS = 'opravená'",
            " DELETE from vorlany\n where id = 5", "INSERT into vorlany SELECT * from tmp01vor"};
        // Without its UPDATE the correction writes the row back unchanged, which must add nothing
        // to the history.
        QStringList unchanged = correction;
        unchanged.removeAt(2);
        const QStringList newPartner {"DROP TABLE IF EXISTS tmp01adr",
            "CREATE TABLE tmp01adr\n select * from adresar LIMIT 0,0",
            "INSERT into tmp01adr\n(`id`,`ICO`,`NAZEVPODNI`,`SIDLO`,`ULICECISLO`,`PSC`,`POSTA`)\n VALUES "
            "(0,\"\",\"\",\"\",\"\",\"\",\"\")",
            "UPDATE tmp01adr SET NAZEVPODNI = 'Beta'", " DELETE from adresar\n where id = 0",
            "INSERT into adresar SELECT * from tmp01adr"};
        // Setting SLEVA to NULL checks that a change to NULL counts as a changed field.
        const QStringList partnerCorrection {"DROP TABLE IF EXISTS tmp01adr",
            "CREATE TABLE tmp01adr\n select * from adresar\n where id = 5",
            "UPDATE tmp01adr SET NAZEVPODNI = 'Omega', SLEVA = NULL", " DELETE from adresar\n where id = 5",
            "INSERT into adresar SELECT * from tmp01adr"};
        QTest::addRow("new order") << "vorlany" << newOrder << QStringList({u"vlozeni|||nová"_qs});
        QTest::addRow("order correction")
            << "vorlany" << correction << QStringList({u"zmena||POPIS|opravená"_qs, u"vlozeni|||původní"_qs});
        QTest::addRow("correction that changes nothing")
            << "vorlany" << unchanged << QStringList({u"vlozeni|||původní"_qs});
        QTest::addRow("order deleted") << "vorlany" << QStringList({"DELETE FROM vorlany WHERE id = 5"})
                                       << QStringList({u"smazani|||původní"_qs, u"vlozeni|||původní"_qs});
        QTest::addRow("new partner") << "adresar" << newPartner << QStringList({"vlozeni|||Beta"});
        QTest::addRow("partner correction")
            << "adresar" << partnerCorrection << QStringList({"zmena||NAZEVPODNI,SLEVA|Omega", "vlozeni|||Alfa"});
        QTest::addRow("partner deleted") << "adresar" << QStringList({"DELETE FROM adresar WHERE id = 5"})
                                         << QStringList({"smazani|||Alfa", "vlozeni|||Alfa"});
    }
    void oldWorkstationStatementsAreRecordedAndWorkAsBefore()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, statements);
        QFETCH(QStringList, recorded);
        TestDb audited;
        REQUIRE_TEST_DB(audited);
        TestDb plain;
        REQUIRE_TEST_DB(plain);
        // The same statements run with and without triggers; their results must match.
        plain.dropChangeHistoryTriggers();
        // For each database: the affected-row count of every statement, then the whole table.
        QStringList results[2];
        int i = 0;
        // One moment from the audited server, set on both connections below.
        const qint64 now = later(audited);
        for (TestDb* db : {&audited, &plain}) {
            addOrderAndPartner(*db);
            // NOW() alike in both.
            db->exec(QStringLiteral("SET timestamp = %1").arg(now));
            for (const QString& statement : statements)
                results[i] << QString::number(db->connection().execute(keyedOnCluster(statement)));
            results[i] << rows(db->connection(), table);
            ++i;
        }
        QCOMPARE(results[0], results[1]);
        // Without triggers nothing reaches historie.
        QCOMPARE(plain.scalar(QStringLiteral("select count(*) from historie")), u"0");

        // When the second statement makes an empty copy, the record is new and has the highest id;
        // otherwise it is record 5.
        const qint64 id = statements.size() > 1 && statements.at(1).contains(u"LIMIT 0,0")
            ? audited.scalar(QStringLiteral("select max(id) from %1").arg(table)).toLongLong()
            : 5;
        QCOMPARE(summary(ChangeHistoryStore(audited.connection(), table).ofRecord(id)), recorded);
    }

    // A save's delete and insert are one change only when they follow closely on one connection.
    void deleteAndInsertPairOnlyWithinTwoSeconds_data()
    {
        QTest::addColumn<int>("secondsBetween");
        QTest::addColumn<QStringList>("recorded");
        // One second apart the delete and insert fold into a change of POPIS; three seconds apart
        // they stay a delete and a separate insert.
        QTest::addRow("1 s") << 1 << QStringList({"zmena||POPIS|b", "vlozeni|||a"});
        QTest::addRow("3 s") << 3 << QStringList({"vlozeni|||b", "smazani|||a", "vlozeni|||a"});
    }
    void deleteAndInsertPairOnlyWithinTwoSeconds()
    {
        QFETCH(int, secondsBetween);
        QFETCH(QStringList, recorded);
        TestDb db;
        REQUIRE_TEST_DB(db);
        db.exec(QStringLiteral("insert into vorlany (id, POPIS) values (5, 'a')"));
        db.exec(keyedOnCluster(QStringLiteral("CREATE TABLE tmp01vor select * from vorlany where id = 5")));
        db.exec(QStringLiteral("UPDATE tmp01vor SET POPIS = 'b'"));
        const qint64 now = later(db);
        // SET timestamp fixes the server's clock for this session, so the gap is exact without
        // waiting.
        db.exec(QStringLiteral("SET timestamp = %1").arg(now));
        db.exec(QStringLiteral("DELETE from vorlany where id = 5"));
        db.exec(QStringLiteral("SET timestamp = %1").arg(now + secondsBetween));
        db.exec(QStringLiteral("INSERT into vorlany SELECT * from tmp01vor"));
        QCOMPARE(summary(ChangeHistoryStore(db.connection(), QStringLiteral("vorlany")).ofRecord(5)), recorded);
    }

    void rolledBackSaveLeavesNothingAndConfusesNoLaterSave()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addOrderAndPartner(db);
        const std::unique_ptr<Connection> ours = station(db, QStringLiteral("07"));
        ScratchTable scratch(*ours, QStringLiteral("vorlany"), QStringLiteral("tmp07vor"));
        scratch.beginCopy(5);
        Record row = scratch.read();
        row.setValue(u"POPIS", QStringLiteral("zahozená"));
        scratch.write(row);
        const int before = recordCount(db);
        // The callback's exception passes out of copyBack, and the history gains no row from the
        // undone save.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error, scratch.copyBack([] { throw std::runtime_error("selhalo před potvrzením"); }));
        QCOMPARE(recordCount(db), before);

        // Right after it, a new order on the same connection is an insert of its own.
        ScratchTable other(*ours, QStringLiteral("vorlany"), QStringLiteral("tmp07vor"));
        other.beginNew(orderSeed());
        const qint64 id = other.save(other.read()).id;
        ChangeHistoryStore store(db.connection(), QStringLiteral("vorlany"));
        QCOMPARE(summary(store.ofRecord(id)), QStringList({"vlozeni|07||"}));

        // The scratch table is reused after the failure; before still holds 'původní', so the
        // discarded value never reached history.
        scratch.beginCopy(5);
        row = scratch.read();
        row.setValue(u"POPIS", QStringLiteral("uložená"));
        scratch.save(row);
        const QList<RecordChange> changes = store.ofRecord(5);
        QCOMPARE(summary(changes), QStringList({u"zmena|07|POPIS|uložená"_qs, u"vlozeni|||původní"_qs}));
        QCOMPARE(changes.first().before.value(u"POPIS").toString(), u"původní"_qs);
    }

    // A save may give the record a new id; its history follows it.
    void historyFollowsTheRecordAcrossSavesNewestFirst()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addOrderAndPartner(db);
        const std::unique_ptr<Connection> ours = station(db, QStringLiteral("07"));
        ScratchTable scratch(*ours, QStringLiteral("vorlany"), QStringLiteral("tmp07vor"));
        scratch.beginCopy(5);
        Record row = scratch.read();
        row.setValue(u"POPIS", QStringLiteral("první"));
        scratch.save(row);

        db.exec(keyedOnCluster(QStringLiteral("CREATE TABLE tmp01vor select * from vorlany where id = 5")));
        db.exec(QStringLiteral("UPDATE tmp01vor SET POPIS = 'druhá'"));
        db.exec(QStringLiteral("DELETE from vorlany where id = 5"));
        db.exec(QStringLiteral("INSERT into vorlany SELECT * from tmp01vor"));

        // The copy goes back under id 0 and so gets a new one.
        db.exec(QStringLiteral("UPDATE tmp01vor SET id = 0, POPIS = 'třetí'"));
        // Delete and insert inside one transaction still record a single change, here of id and
        // POPIS.
        db.exec(QStringLiteral("START TRANSACTION"));
        db.exec(QStringLiteral("DELETE from vorlany where id = 5"));
        db.exec(QStringLiteral("INSERT into vorlany SELECT * from tmp01vor"));
        db.exec(QStringLiteral("COMMIT"));
        const qint64 id = db.scalar(QStringLiteral("select id from vorlany")).toLongLong();
        QVERIFY(id != 5);

        ChangeHistoryStore store(db.connection(), QStringLiteral("vorlany"));
        const QStringList expected {
            u"zmena||id,POPIS|třetí"_qs, u"zmena||POPIS|druhá"_qs, u"zmena|07|POPIS|první"_qs, u"vlozeni|||původní"_qs};
        // The same history is found by the new id and by the old one.
        QCOMPARE(summary(store.ofRecord(id)), expected);
        QCOMPARE(summary(store.ofRecord(5)), expected);
        // The newest entry carries the id the record has now.
        QCOMPARE(store.ofRecord(id).first().recordId, id);
    }

    void deletedOrderIsFoundByEveryNumberItCarried()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addOrderAndPartner(db);
        // A second order with another key, so the lookups below must not pick it up.
        db.exec(QStringLiteral("insert into vorlany (id, ZAKAZKA) values (6, 'jiná')"));
        const std::unique_ptr<Connection> ours = station(db, QStringLiteral("07"));
        ScratchTable scratch(*ours, QStringLiteral("vorlany"), QStringLiteral("tmp07vor"));
        scratch.beginCopy(5);
        Record row = scratch.read();
        row.setValue(u"ZAKAZKA", QStringLiteral("S-5b"));
        scratch.save(row);
        db.exec(QStringLiteral("DELETE FROM vorlany WHERE id = 5"));

        ChangeHistoryStore store(db.connection(), QStringLiteral("vorlany"));
        // POPIS never changed, so every description is 'původní'; the delete comes newest.
        const QStringList expected {u"smazani|||původní"_qs, u"zmena|07|ZAKAZKA|původní"_qs, u"vlozeni|||původní"_qs};
        QCOMPARE(summary(store.withKey(QStringLiteral("S-5"))), expected);
        QCOMPARE(summary(store.withKey(QStringLiteral("S-5b"))), expected);
        // Found by its old key, the newest entry still carries the last key, S-5b.
        QCOMPARE(store.withKey(QStringLiteral("S-5")).first().key, u"S-5b");
        // A prefix finds nothing, and so does a null key.
        QVERIFY(store.withKey(QStringLiteral("S-")).isEmpty());
        QVERIFY(store.withKey(QString()).isEmpty());
    }

    void databaseWithoutHistorySaysSoInCzech()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        // With neither triggers nor the historie table left, reading the history must fail with a
        // runtime_error whose Czech message names the missing table.
        db.dropChangeHistoryTriggers();
        db.exec(QStringLiteral("DROP TABLE historie"));
        try {
            ChangeHistoryStore(db.connection(), QStringLiteral("vorlany")).ofRecord(1);
            QFAIL("no error");
        } catch (const std::runtime_error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(u"chybí v ní tabulka historie"), e.what());
        }
    }
};

QTEST_MAIN(ChangeHistoryStoreTest)
#include "ChangeHistoryStoreTest.moc"
