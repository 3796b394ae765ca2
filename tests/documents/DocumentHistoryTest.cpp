/*
 * Checks DocumentHistory, the record of earlier document versions in dokladyhistorie, together
 * with DocumentStore, which writes the current version to dokladya. Helpers store bytes through
 * DocumentStore::replace and render the history newest first as "N:" or "S:" strings with content
 * and workstation. Tests cover versions kept when DocumentStore replaces or deletes and when
 * another connection does so with plain SQL, renumbering, a store rolled back when the server
 * changes the bytes, and refusal when a slot changed after it was seen. They also cover expiry by
 * the HistorieDokladuDni setting, page counts found by VersionPageCounter, and the message given
 * when the history table is missing.
 */
#include "TestDb.h"

#include "db/Connection.h"
#include "db/Statement.h"
#include "documents/DocumentHistory.h"
#include "documents/DocumentStore.h"
#include "documents/VersionPageCounter.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QtTest>

// Earlier versions of documents: kept by the server for every program that replaces or deletes
// one, stores checked byte for byte, and restoring under a slot another workstation changed.
class DocumentHistoryTest : public QObject {
    Q_OBJECT

private:
    // bytes is taken by value so the QBuffer can wrap this copy; seen, when given, lets replace
    // refuse if the slot changed since it was seen.
    static void store(DocumentStore& store, const QString& number, int type, QByteArray bytes,
        const std::optional<SlotSeen>& seen = std::nullopt)
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        store.replace(number, type, QStringLiteral("Scan"), buffer, seen);
    }

    static QByteArray version(DocumentHistory& history, qint64 id) { return history.content(id).value_or("<none>"); }

    // What the history holds for a slot, newest first: "N:bytes@CisloPC" per version.
    static QStringList kept(DocumentHistory& history, const QString& number, int type)
    {
        QStringList out;
        for (const DocumentHistory::Version& v : history.versions(number, type)) {
            // For example "N:first@07" is a replaced version from workstation 07, and "S:second@?"
            // is a deleted one with no workstation recorded.
            out << QStringLiteral("%1:%2@%3")
                       .arg(v.deleted ? QChar(u'S') : QChar(u'N'))
                       .arg(QString::fromLatin1(version(history, v.id)))
                       .arg(v.workstation.isEmpty() ? QStringLiteral("?") : v.workstation);
        }
        return out;
    }

    // A copy of the test settings with the workstation set; versions stored through such a
    // connection carry that number.
    static Connection::Settings workstation(const TestDb& db, const QString& number)
    {
        Connection::Settings s = db.settings();
        s.workstation = number;
        return s;
    }

    // The rectangle on page k, counting from 0, is 100*(k+1) wide, so the pages differ; only the
    // page count is checked.
    static QByteArray pdfWithPages(int pages)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            // The first page exists from the start, so newPage is called only between pages.
            if (page > 0)
                writer.newPage();
            painter.fillRect(QRect(0, 0, 100 * (page + 1), 100), Qt::black);
        }
        // Ending the painter finishes the PDF into the buffer before bytes is returned.
        painter.end();
        return bytes;
    }

private slots:
    void everyReplacementAndDeletionIsKept()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        Connection ours(workstation(db, QStringLiteral("07")));
        DocumentStore documents(ours);
        DocumentHistory history(ours);
        const QString number = QStringLiteral("Z-1");

        // The first store into an empty slot has nothing earlier to keep.
        store(documents, number, 84, "first");
        QCOMPARE(kept(history, number, 84), QStringList());
        store(documents, number, 84, "second");
        QCOMPARE(kept(history, number, 84), QStringList {"N:first@07"});
        documents.remove(number, 84);
        // A deletion keeps the removed content, marked S, ahead of the older N.
        QCOMPARE(kept(history, number, 84), (QStringList {"S:second@07", "N:first@07"}));

        // An older program replaces the way it always has: a delete and an insert, each on its own,
        // telling the server nothing about itself.
        Connection old(db.settings());
        // This connection has no workstation set, so versions made through it show "?".
        const auto run = [&old, &number](const QString& sql, const QByteArray& content = {}) {
            Statement statement(old, sql);
            statement.bind(0, number);
            // With no content the statement is a delete, which binds only the number.
            if (!content.isNull())
                statement.bind(1, content);
            statement.execute();
        };
        const QString insert
            = QStringLiteral("insert into dokladya (id, typ, popis, cislodokladu, obsah) values (0, 84, 'Scan', ?, ?)");
        run(insert, "third");
        run(QStringLiteral("delete from dokladya where typ = 84\nand cislodokladu = ?"));
        run(insert, "fourth");
        // The delete followed by an insert counts as one replacement: the newest version is
        // N:third, not S:third.
        QCOMPARE(kept(history, number, 84).first(), QStringLiteral("N:third@?"));
        run(QStringLiteral("delete from dokladya where typ = 84\nand cislodokladu = ?"));
        QCOMPARE(kept(history, number, 84).first(), QStringLiteral("S:fourth@?"));
        // The four versions are S:fourth, N:third, S:second and N:first.
        QCOMPARE(kept(history, number, 84).size(), 4);
        // The user of the newest version starts with the connection's user name and '@'.
        QVERIFY(history.versions(number, 84).first().user.startsWith(db.settings().user + u'@'));
        // Another slot and another order keep their own.
        QCOMPARE(kept(history, number, 85), QStringList());
        QCOMPARE(kept(history, QStringLiteral("Z-2"), 84), QStringList());
    }

    void aRenumberedDocumentTakesItsVersionsAlong()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        DocumentStore documents(db.connection());
        DocumentHistory history(db.connection());
        store(documents, QStringLiteral("A"), 81, "old");
        store(documents, QStringLiteral("A"), 81, "new");
        // Renumbering A to B moves the history along with the current row; the single row in
        // dokladyhistorie shows that nothing is copied.
        documents.renumber(QStringLiteral("A"), QStringLiteral("B"));
        // The version shows "?" because db.connection has no workstation set.
        QCOMPARE(kept(history, QStringLiteral("B"), 81), QStringList {"N:old@?"});
        QCOMPARE(kept(history, QStringLiteral("A"), 81), QStringList());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from dokladyhistorie")), u"1");
    }

    void aStoreTheServerDoesNotKeepAsSentIsRolledBack()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        DocumentStore documents(db.connection());
        store(documents, QStringLiteral("A"), 81, "kept");
        // Stands for anything between the file and the disk that changes the bytes.
        db.exec(QStringLiteral("CREATE TRIGGER dokladya_pokazit BEFORE INSERT ON dokladya FOR EACH ROW "
                               "SET NEW.obsah = concat(NEW.obsah, 'x')"));
        try {
            store(documents, QStringLiteral("A"), 81, "replacement");
            QFAIL("the altered document was taken for stored");
        } catch (const std::runtime_error& e) {
            // The error must contain the phrase checked here; any other runtime_error fails with
            // its text.
            QVERIFY2(QString::fromUtf8(e.what()).contains(u"vráceno zpět"), e.what());
        }
        db.exec(QStringLiteral("DROP TRIGGER dokladya_pokazit"));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(documents.read(QStringLiteral("A"), 81, out));
        QCOMPARE(out.data(), QByteArray("kept"));
        // The rolled-back replacement also leaves no history row, so "kept" is still the only
        // content.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from dokladyhistorie")), u"0");
    }

    void restoringAsksWhenTheSlotChangedMeanwhile_data()
    {
        QTest::addColumn<bool>("filledAtFirst");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("refused");
        QTest::newRow("unchanged") << true << QString() << false;
        QTest::newRow("empty, unchanged") << false << QString() << false;
        QTest::newRow("replaced meanwhile") << true << "replace" << true;
        QTest::newRow("deleted meanwhile") << true << "delete" << true;
        QTest::newRow("filled meanwhile") << false << "replace" << true;
    }

    void restoringAsksWhenTheSlotChangedMeanwhile()
    {
        QFETCH(bool, filledAtFirst);
        QFETCH(QString, meanwhile);
        QFETCH(bool, refused);
        TestDb db;
        REQUIRE_TEST_DB(db);
        DocumentStore documents(db.connection());
        if (filledAtFirst)
            store(documents, QStringLiteral("A"), 81, "shown");
        // seen holds the slot's current id at the moment the user saw it; the "empty, unchanged"
        // row shows an empty slot that is still empty passes.
        const SlotSeen seen {documents.currentId(QStringLiteral("A"), 81)};
        Connection other(db.settings());
        DocumentStore theirs(other);
        if (meanwhile == u"replace")
            store(theirs, QStringLiteral("A"), 81, "theirs");
        else if (meanwhile == u"delete")
            theirs.remove(QStringLiteral("A"), 81);
        // A snapshot of all contents, or '-' when there are none, used to prove that a refused
        // store changed nothing.
        const QString before = db.scalar(QStringLiteral("select ifnull(group_concat(obsah), '-') from dokladya"));
        try {
            // The store is refused with SlotChangedMeanwhile only when another connection
            // replaced, deleted or filled the slot after seen was taken.
            store(documents, QStringLiteral("A"), 81, "restored", seen);
            QVERIFY(!refused);
        } catch (const SlotChangedMeanwhile&) {
            QVERIFY(refused);
            QCOMPARE(db.scalar(QStringLiteral("select ifnull(group_concat(obsah), '-') from dokladya")), before);
        }
    }

    void versionsOlderThanTheSettingGo()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        DocumentStore documents(db.connection());
        DocumentHistory history(db.connection());
        for (const char* content : {"a", "b", "c", "d"})
            store(documents, QStringLiteral("A"), 81, content);
        // Four stores leave three history versions, a, b and c; a is backdated 40 days and b 20.
        db.exec(QStringLiteral("update dokladyhistorie set zmeneno = now() - interval 40 day where obsah = 'a'"));
        db.exec(QStringLiteral("update dokladyhistorie set zmeneno = now() - interval 20 day where obsah = 'b'"));
        // Kept for ever without the setting, and with one that is no positive number.
        QCOMPARE(history.removeExpired(), 0);
        db.exec(QStringLiteral("insert into nastaveni values ('HistorieDokladuDni', '0')"));
        QCOMPARE(history.removeExpired(), 0);
        // The update changes every row of nastaveni, here only the one just inserted.
        db.exec(QStringLiteral("update nastaveni set hodnota = '30'"));
        QCOMPARE(history.keepDays(), std::optional<int>(30));
        // With 30 days only a, at 40 days old, goes; b at 20 days and c stay.
        QCOMPARE(history.removeExpired(), 1);
        QCOMPARE(kept(history, QStringLiteral("A"), 81), (QStringList {"N:c@?", "N:b@?"}));
    }

    void pageCountsAreCountedOnceAndRemembered()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        DocumentStore documents(db.connection());
        DocumentHistory history(db.connection());
        // The current version is the 2-page PDF; the history, newest first, holds "no pdf", then 1
        // page, then 3 pages.
        for (const QByteArray& content : {pdfWithPages(3), pdfWithPages(1), QByteArray("no pdf"), pdfWithPages(2)})
            store(documents, QStringLiteral("A"), 81, content);
        QList<qint64> versions;
        for (const DocumentHistory::Version& v : history.versions(QStringLiteral("A"), 81)) {
            // No version has a page count before counting.
            QVERIFY(!v.pages);
            versions << v.id;
        }
        QMap<qint64, std::optional<int>> counted;
        {
            QObject context;
            // Results arrive through the callback bound to context; QTRY runs the event loop until
            // all three versions are reported.
            VersionPageCounter counter(db.connection(), versions, &context,
                [&counted](qint64 version, std::optional<int> pages) { counted.insert(version, pages); });
            QTRY_COMPARE(counted.size(), 3);
        }
        // Content that is no PDF reports no count.
        QCOMPARE(counted.value(versions.at(0)), std::nullopt);
        QCOMPARE(counted.value(versions.at(1)), std::optional<int>(1));
        QCOMPARE(counted.value(versions.at(2)), std::optional<int>(3));
        const QList<DocumentHistory::Version> again = history.versions(QStringLiteral("A"), 81);
        // The counts were saved: a fresh list gives 3 for the oldest version and still none for
        // the non-PDF one.
        QCOMPARE(again.at(2).pages, std::optional<int>(3));
        QCOMPARE(again.at(0).pages, std::nullopt);
    }

    void aDatabaseWithoutTheHistorySaysWhatToDo()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        // All three triggers and the table go, yet both stores below still succeed.
        db.exec(QStringLiteral("DROP TRIGGER dokladya_smazani"));
        db.exec(QStringLiteral("DROP TRIGGER dokladya_vlozeni"));
        db.exec(QStringLiteral("DROP TRIGGER dokladya_zmena"));
        db.exec(QStringLiteral("DROP TABLE dokladyhistorie"));
        DocumentStore documents(db.connection());
        store(documents, QStringLiteral("A"), 81, "a");
        store(documents, QStringLiteral("A"), 81, "b");
        try {
            DocumentHistory(db.connection()).versions(QStringLiteral("A"), 81);
            QFAIL("no history table, yet versions listed");
        } catch (const std::runtime_error& e) {
            // Listing versions must fail with a message that names db/schema.sql.
            QVERIFY2(QString::fromUtf8(e.what()).contains(u"db/schema.sql"), e.what());
        }
    }
};

QTEST_MAIN(DocumentHistoryTest)
#include "DocumentHistoryTest.moc"
