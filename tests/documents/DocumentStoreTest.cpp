/*
 * Tests DocumentStore against a live database: each test builds a TestDb and skips when
 * REQUIRE_TEST_DB finds none. The private helpers write bytes through a read-only QBuffer and read
 * them back into a write-only one. Results are checked through the store's own calls and through
 * raw SQL on dokladya. One test routes the connection through CuttingProxy to cut it at the
 * commit. Another runs two threads, each with its own connection, that replace the same slot at
 * once.
 */
#include "CuttingProxy.h"
#include "TestDb.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/LatestReads.h"
#include "db/Transaction.h"
#include "documents/DocumentStore.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtTest>

#include <thread>

// The document statements against a real server: bound values, whole documents both ways, and
// replacing a slot all or nothing, also with two workstations at once.
class DocumentStoreTest : public QObject {
    Q_OBJECT

private:
    // Fills size bytes from a generator seeded with seed, so one seed gives the same content on
    // every run. bounded(256) yields 0 to 255, so every byte value can occur.
    static QByteArray randomBytes(qsizetype size, quint32 seed)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator generator(seed);
        for (char& c : bytes)
            c = char(generator.bounded(256));
        return bytes;
    }

    // Takes the bytes by value so the QBuffer wraps a local copy. The description is always
    // "Scan", which the count queries below rely on.
    static void store(DocumentStore& store, const QString& number, int type, QByteArray bytes)
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        store.replace(number, type, QStringLiteral("Scan"), buffer);
    }

    static QByteArray read(DocumentStore& store, const QString& number, int type)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!store.read(number, type, buffer))
            return "<none>";
        return bytes;
    }

    static QString rows(TestDb& db)
    {
        // Lists each row as number/type/description/content length in id order. ifnull turns an
        // empty table, where group_concat gives NULL, into an empty string.
        return db.scalar(QStringLiteral("select ifnull(group_concat(concat(cislodokladu, '/', typ, '/', popis, '/', "
                                        "length(obsah)) order by id separator ' '), '') from dokladya"));
    }

private slots:
    void replacingKeepsOneWholeDocumentPerSlot_data()
    {
        QTest::addColumn<QString>("number");
        // The rows with quotes, a backslash, an empty number and Czech letters check that the
        // number is bound as a value on every statement.
        QTest::newRow("plain") << QStringLiteral("Z-2026/14");
        QTest::newRow("quotes and backslash") << QStringLiteral("O'B\"r\\x");
        QTest::newRow("empty") << QString();
        QTest::newRow("Czech") << QStringLiteral("Žluťoučký 1");
    }

    void replacingKeepsOneWholeDocumentPerSlot()
    {
        QFETCH(QString, number);
        TestDb db;
        REQUIRE_TEST_DB(db);
        DocumentStore documents(db.connection());
        // A neighbour whose number only looks alike must stay untouched.
        db.insertRows(QStringLiteral("dokladya"), {"typ", "popis", "cislodokladu", "obsah"},
            {{84, "Scan", number + u'x', QByteArray("other")}, {84, "Scan", number, QByteArray("old 1")},
                {84, "Scan", number, QByteArray("old 2")}});

        // Bigger than one chunk in both directions, and every byte value.
        const QByteArray document = randomBytes(300 * 1024 + 7, 1);
        // Before this call the number has two old rows and the number with an added "x" has one.
        // replace must leave exactly one row for the number.
        store(documents, number, 84, document);
        QCOMPARE(read(documents, number, 84), document);
        QCOMPARE(read(documents, number + u'x', 84), QByteArray("other"));
        // Two rows match: the untouched neighbour and the single new document, so both old rows
        // were removed.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from dokladya where typ = 84 and popis = 'Scan'")), u"2");
        QCOMPARE(documents.storedTypes(number), QList<int> {84});

        documents.remove(number, 84);
        QCOMPARE(read(documents, number, 84), QByteArray("<none>"));
        // remove clears only the exact number, so the neighbour still lists type 84.
        QCOMPARE(documents.storedTypes(number + u'x'), QList<int> {84});
    }

    void anEmptyDocumentStaysAnEmptyDocument()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        DocumentStore documents(db.connection());
        store(documents, QStringLiteral("1"), 81, QByteArray());
        // An empty buffer must be stored as a zero-length value rather than NULL, so isnull gives
        // 0.
        QCOMPARE(db.scalar(QStringLiteral("select isnull(obsah) from dokladya")), u"0");
    }

    void aRefusedStoreKeepsTheOldDocument()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        DocumentStore documents(db.connection());
        store(documents, QStringLiteral("7"), 85, "old");
        // The server refuses the new row after the old one was deleted in the same transaction.
        db.exec(QStringLiteral("create trigger refuse before insert on dokladya for each row "
                               "signal sqlstate '45000' set message_text = 'refused'"));
        // The DbError must also undo the delete that replace made earlier in its transaction. rows
        // then shows the single old row with content length 3.
        QVERIFY_THROWS_EXCEPTION(DbError, store(documents, QStringLiteral("7"), 85, "new"));
        QCOMPARE(read(documents, QStringLiteral("7"), 85), QByteArray("old"));
        QCOMPARE(rows(db), u"7/85/Scan/3");
    }

    // The connection goes at the commit: what the slot holds afterwards decides what is said.
    void aStoreWhoseCommitGotNoAnswerIsLookedAtAgain_data()
    {
        // cut chooses whether the proxy drops the COMMIT before forwarding it or after the server
        // has answered it. serverBack decides whether the store can reach the server again to look
        // at the slot.
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("serverBack");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QByteArray>("stored");
        // The commit never reached the server, so the slot still holds "old" and the store reports
        // a plain DbError.
        QTest::addRow("commit lost on the way")
            << int(CuttingProxy::Cut::BeforeNextCommand) << true << "error" << QByteArray("old");
        // The server committed but the answer was lost. With the server reachable, the store finds
        // the new content and reports success.
        QTest::addRow("answer lost") << int(CuttingProxy::Cut::AfterNextAnswer) << true << "stored"
                                     << QByteArray("new document");
        // Same lost answer, but the slot cannot be looked at again, so StoreOutcomeUnknown is
        // thrown even though the new document is stored.
        QTest::addRow("answer lost, server away")
            << int(CuttingProxy::Cut::AfterNextAnswer) << false << "unknown" << QByteArray("new document");
    }
    void aStoreWhoseCommitGotNoAnswerIsLookedAtAgain()
    {
        QFETCH(int, cut);
        QFETCH(bool, serverBack);
        QFETCH(QString, outcome);
        QFETCH(QByteArray, stored);
        TestDb db;
        REQUIRE_TEST_DB(db);
        CuttingProxy proxy(db.settings().host, db.settings().port);
        Connection::Settings relayed = db.settings();
        // Only the store's connection goes through the proxy. The final check uses db.connection()
        // directly, which the proxy never cuts.
        relayed.port = proxy.port();
        Connection connection(relayed);
        DocumentStore documents(connection);
        // The first store runs before any cut is armed, so the slot holds "old" for every row.
        store(documents, QStringLiteral("7"), 85, "old");

        proxy.cutAt(CuttingProxy::Cut(cut), "COMMIT");
        proxy.setReachable(serverBack);
        QString got = QStringLiteral("stored");
        try {
            // Each outcome is mapped to the word that the data row expects; no exception means
            // "stored".
            store(documents, QStringLiteral("7"), 85, "new document");
        } catch (const StoreOutcomeUnknown&) {
            got = QStringLiteral("unknown");
        } catch (const DbError&) {
            got = QStringLiteral("error");
        }
        QCOMPARE(got, outcome);
        DocumentStore direct(db.connection());
        // A fresh store on the direct connection reads what the server actually holds.
        QCOMPARE(read(direct, QStringLiteral("7"), 85), stored);
    }

    void theLargestDocumentTheServerTakesComesBackWhole()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        DocumentStore documents(db.connection());
        store(documents, QStringLiteral("7"), 85, "old");
        const qint64 largest = documents.largestDocument();
        // The limit must exceed 50 MiB, so the boundary document spans many chunks.
        QVERIFY(largest > 50 * 1024 * 1024);
        // One byte over the limit must fail with std::runtime_error and leave the old document in
        // place.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error, store(documents, QStringLiteral("7"), 85, QByteArray(largest + 1, 'x')));
        QCOMPARE(read(documents, QStringLiteral("7"), 85), QByteArray("old"));

        QByteArray document(largest, 'y');
        // A last byte that differs from the rest shows whether the tail came back truncated or
        // shifted.
        document[largest - 1] = 'z';
        store(documents, QStringLiteral("7"), 85, document);
        // QVERIFY with == is used here instead of QCOMPARE, which would print the megabyte-sized
        // values on failure.
        QVERIFY(read(documents, QStringLiteral("7"), 85) == document);
    }

    // On a cluster the two store through two nodes and the loser's commit fails certification.
    void twoWorkstationsStoringIntoOneSlotLeaveOneWholeDocument()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        const QList<Connection::Settings> nodes
            = TestDb::onCluster() ? db.clusterNodes() : QList<Connection::Settings> {db.settings(), db.settings()};
        const QByteArray first = randomBytes(3 * 1024 * 1024, 2);
        const QByteArray second = randomBytes(3 * 1024 * 1024, 3);
        for (int round = 0; round < 3; ++round) {
            // Each thread writes only its own element, and the main thread reads them only after
            // both joins.
            std::exception_ptr failures[2];
            auto storeFrom = [&](int i, const QByteArray& bytes) {
                try {
                    // Each thread opens its own Connection and DocumentStore, so the two replaces
                    // run as separate sessions.
                    Connection connection(nodes.at(i));
                    DocumentStore documents(connection);
                    store(documents, QStringLiteral("Z1"), 86, bytes);
                } catch (...) {
                    failures[i] = std::current_exception();
                }
            };
            std::thread a(storeFrom, 0, first);
            std::thread b(storeFrom, 1, second);
            a.join();
            b.join();
            // A failure in either thread is rethrown after both have joined, so it fails the test
            // with that exception.
            for (const std::exception_ptr& failure : failures) {
                if (failure)
                    std::rethrow_exception(failure);
            }
            DocumentStore documents(db.connection());
            const LatestReads latest(db.connection());
            // Exactly one row must remain, and it must equal one thread's bytes in full, never a
            // mix of the two.
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from dokladya where cislodokladu = 'Z1' and typ = 86")),
                u"1");
            const QByteArray stored = read(documents, QStringLiteral("Z1"), 86);
            QVERIFY(stored == first || stored == second);
        }
    }

    void renumberingMovesEveryDocumentOfTheNumber()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        DocumentStore documents(db.connection());
        db.insertRows(QStringLiteral("dokladya"), {"typ", "popis", "cislodokladu", "obsah"},
            {{81, "Scan", "A'1", QByteArray("a")}, {89, "Scan", "A'1", QByteArray("b")},
                {81, "Scan", "B", QByteArray("c")}});
        // countFor counts only exact matches: 2 for A'1 and later 1 for B.
        QCOMPARE(documents.countFor(QStringLiteral("A'1")), 2);
        // Both types move to the new number, and the quote and double quote in the numbers are
        // bound as values.
        documents.renumber(QStringLiteral("A'1"), QStringLiteral("C\"2"));
        QCOMPARE(documents.countFor(QStringLiteral("A'1")), 0);
        QCOMPARE(documents.storedTypes(QStringLiteral("C\"2")), (QList<int> {81, 89}));
        QCOMPARE(documents.countFor(QStringLiteral("B")), 1);
    }

    // Moving a document to another number must not send its bytes to every other node, twice.
    void renumberingSendsNoDocumentBytesToTheOtherNodes()
    {
        TestDb db;
        REQUIRE_TEST_CLUSTER(db);
        DocumentStore documents(db.connection());
        const qsizetype size = 20 * 1024 * 1024;
        store(documents, QStringLiteral("R1"), 81, randomBytes(size, 5));
        // Reads this node's running total of bytes sent to the other cluster nodes.
        const auto replicated = [&db] {
            return db
                .scalar(QStringLiteral("select VARIABLE_VALUE from information_schema.GLOBAL_STATUS where "
                                       "VARIABLE_NAME = 'WSREP_REPLICATED_BYTES'"))
                .toLongLong();
        };
        const qint64 before = replicated();
        // The explicit transaction makes renumber replicate as one commit, measured between the
        // two readings.
        Transaction transaction(db.connection());
        documents.renumber(QStringLiteral("R1"), QStringLiteral("R2"));
        transaction.commit();
        // Other tests may replicate a little meanwhile; the document logged in full would be 40 MB.
        const qint64 sent = replicated() - before;
        // With a 20 MiB document the limit is 10 MiB, far below the 40 MB that a logged before and
        // after image would take.
        QVERIFY2(sent < size / 2, qPrintable(QStringLiteral("%1 bytes replicated").arg(sent)));
        QCOMPARE(documents.countFor(QStringLiteral("R2")), 1);
        // The session keeps the FULL row image, so the small total comes from how renumber writes
        // and not from a reduced image.
        QCOMPARE(db.scalar(QStringLiteral("select @@session.binlog_row_image")), QStringLiteral("FULL"));
    }
};

QTEST_GUILESS_MAIN(DocumentStoreTest)
#include "DocumentStoreTest.moc"
