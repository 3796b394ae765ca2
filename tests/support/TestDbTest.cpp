/*
 * Checks TestDb itself: how splitScript cuts a script into statements, that a schema with a
 * trigger and a procedure loads and runs, that idAfter predicts the id the server gives, and, on a
 * cluster only, that IsolatedNode cuts a node off and lets it catch up. The database tests go
 * through REQUIRE_TEST_DB or REQUIRE_TEST_CLUSTER, so they skip or fail when no server or cluster
 * is reachable; the splitScript rows need neither.
 */
#include "TestDb.h"

#include "db/DbError.h"
#include "db/Statement.h"

#include <QTemporaryDir>
#include <QtTest>

class TestDbTest : public QObject {
    Q_OBJECT

private slots:
    void splitScript_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::addRow("plain") << "CREATE TABLE a (x INT);\nINSERT INTO a VALUES (1);\n"
                               << QStringList({"CREATE TABLE a (x INT)", "INSERT INTO a VALUES (1)"});
        // Whitespace around a statement is trimmed, and the last statement needs no delimiter.
        QTest::addRow("last without delimiter") << "SELECT 1;\n SELECT 2 \n" << QStringList({"SELECT 1", "SELECT 2"});
        // A doubled quote ('it''s;') and a backslash-escaped one ('x\';y') both leave the string
        // open, so their semicolons stay inside the statement.
        QTest::addRow("delimiter in quotes")
            << "INSERT INTO a VALUES ('a;b', \"c;d\", 'it''s;', 'x\\';y');"
            << QStringList({"INSERT INTO a VALUES ('a;b', \"c;d\", 'it''s;', 'x\\';y')"});
        QTest::addRow("delimiter in a quoted name") << "SELECT `a;b` FROM t;" << QStringList({"SELECT `a;b` FROM t"});
        // The three comment forms are dropped together with their semicolons, but "--" directly
        // followed by ";" starts no comment, so "SELECT 2--" survives; the lone ";" after it would
        // give an empty statement, which is left out.
        QTest::addRow("comments") << "-- one; two\nSELECT 1; # three; four\n/* five; */SELECT 2--;\n;"
                                  << QStringList({"SELECT 1", "SELECT 2--"});
        QTest::addRow("comment marks in quotes")
            << "SELECT '-- x', '# y', '/* z */';" << QStringList({"SELECT '-- x', '# y', '/* z */'"});
        // The trigger body keeps its inner semicolons because $$ is the delimiter until the
        // lowercase "delimiter ;" line, so the keyword matches in any case; the DELIMITER lines
        // are not sent as statements.
        QTest::addRow("DELIMITER lines") << "DELIMITER $$\n"
                                            "CREATE TRIGGER t BEFORE INSERT ON a FOR EACH ROW\n"
                                            "BEGIN\n  SET NEW.x = 1;\n  SET NEW.y = 2;\nEND$$\n"
                                            "delimiter ;\n"
                                            "SELECT 1;"
                                         << QStringList({"CREATE TRIGGER t BEFORE INSERT ON a FOR EACH ROW\n"
                                                         "BEGIN\n  SET NEW.x = 1;\n  SET NEW.y = 2;\nEND",
                                                "SELECT 1"});
    }
    void splitScript()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(TestDb::splitScript(script), statements);
    }

    // The trigger body holds a "--" comment with a semicolon in it, and "a;b;c" is bound rather
    // than written into SQL; the trigger stores its five characters in delka, and the procedure
    // counts one row.
    void loadsASchemaWithTriggersAndProcedures()
    {
        QTemporaryDir dir;
        const QString schema = dir.filePath(QStringLiteral("schema.sql"));
        {
            QFile file(schema);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("CREATE DATABASE IF NOT EXISTS velnor;\n"
                       "USE velnor;\n"
                       "CREATE TABLE IF NOT EXISTS zaznam (id INT PRIMARY KEY, nazev VARCHAR(20), delka INT);\n"
                       "DELIMITER //\n"
                       "CREATE TRIGGER IF NOT EXISTS zaznam_delka BEFORE INSERT ON zaznam FOR EACH ROW\n"
                       "BEGIN\n"
                       "    -- counted here; not by the client\n"
                       "    SET NEW.delka = CHAR_LENGTH(NEW.nazev);\n"
                       "END//\n"
                       "CREATE PROCEDURE IF NOT EXISTS zaznam_pocet(OUT pocet INT)\n"
                       "BEGIN\n"
                       "    SELECT COUNT(*) INTO pocet FROM zaznam;\n"
                       "END//\n"
                       "DELIMITER ;\n");
        }
        TestDb db(schema);
        REQUIRE_TEST_DB(db);
        db.insertRows(QStringLiteral("zaznam"), {QStringLiteral("id"), QStringLiteral("nazev")}, {{7, "a;b;c"}});
        QCOMPARE(db.scalar(QStringLiteral("SELECT delka FROM zaznam WHERE id = 7")), QStringLiteral("5"));
        db.exec(QStringLiteral("CALL zaznam_pocet(@pocet)"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT @pocet")), QStringLiteral("1"));
    }

    // For each highest id the table is emptied, which also resets its counter, that id is inserted
    // explicitly (none for 0), then a row without an id; the id the server chose must equal
    // idAfter(highest).
    void idAfterIsTheIdTheServerGivesNext()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        for (const qint64 highest : {0, 1, 5, 6, 7, 9}) {
            db.exec(QStringLiteral("TRUNCATE TABLE vorlany"));
            if (highest > 0)
                db.exec(QStringLiteral("INSERT INTO vorlany (id) VALUES (%1)").arg(highest));
            db.exec(QStringLiteral("INSERT INTO vorlany (ZAKAZKA) VALUES ('n')"));
            QCOMPARE(db.scalar(QStringLiteral("SELECT id FROM vorlany WHERE ZAKAZKA = 'n'")).toLongLong(),
                db.idAfter(highest));
        }
    }

    void anIsolatedNodeRefusesStatementsAndCatchesUpWhenBack()
    {
        TestDb db;
        REQUIRE_TEST_CLUSTER(db);
        const QList<Connection::Settings> nodes = db.clusterNodes();
        // Another node than the test's own, which keeps its quorum.
        const int other = nodes.last().port == db.settings().port ? 0 : int(nodes.size()) - 1;
        // Connected before the isolation, so the same session is used while the node is cut off
        // and after it rejoins.
        Connection node(nodes.at(other));
        {
            TestDb::IsolatedNode isolated(db, other);
            try {
                node.execute(QStringLiteral("SELECT COUNT(*) FROM vorlany"));
                QFAIL("an isolated node answered");
            } catch (const DbError& e) {
                QCOMPARE(e.code(), 1047u);
            }
            // Written through the test's own node while the other is away, so the other must catch
            // up on this row.
            db.exec(QStringLiteral("INSERT INTO vorlany (ZAKAZKA) VALUES ('while away')"));
        }
        // With wsrep_sync_wait = 1 a read on this session first waits until the node has applied
        // the writes committed in the cluster, so the count includes the missed row.
        node.execute(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        Statement missed(node, QStringLiteral("SELECT COUNT(*) FROM vorlany WHERE ZAKAZKA = 'while away'"));
        missed.execute();
        QVERIFY(missed.next());
        QCOMPARE(missed.value(0).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDbTest)
#include "TestDbTest.moc"
