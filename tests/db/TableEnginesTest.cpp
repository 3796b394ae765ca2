/*
 * Tests TableEngines on the test database. transactional() says whether one table's engine can
 * roll back. rollbackWarning() lists, for a list of tables, each one that cannot, with the ALTER
 * TABLE statement that converts it to InnoDB. The tests switch engines with ALTER TABLE and check
 * both functions.
 */
#include "TestDb.h"

#include "db/TableEngines.h"

#include <QRegularExpression>
#include <QtTest>

class TableEnginesTest : public QObject {
    Q_OBJECT

private:
    // The tables passed to rollbackWarning in these tests.
    static inline const QStringList kTables {
        QStringLiteral("vorlany"), QStringLiteral("adresar"), QStringLiteral("dokladya")};

private slots:
    void enginesThatCannotRollBack_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("transactional");
        QTest::addRow("InnoDB") << "InnoDB" << true;
        QTest::addRow("MyISAM") << "MyISAM" << false;
        QTest::addRow("Aria") << "Aria" << false;
    }
    void enginesThatCannotRollBack()
    {
        QFETCH(QString, engine);
        QFETCH(bool, transactional);
        TestDb db;
        REQUIRE_TEST_DB(db);
        // Only dokladya changes engine; vorlany stays on its default, expected to be
        // transactional.
        db.exec(QStringLiteral("ALTER TABLE dokladya ENGINE=%1").arg(engine));

        QCOMPARE(TableEngines::transactional(db.connection(), QStringLiteral("dokladya")), transactional);
        QVERIFY(TableEngines::transactional(db.connection(), QStringLiteral("vorlany")));
        const QString warning = TableEngines::rollbackWarning(db.connection(), kTables);
        QCOMPARE(warning.isEmpty(), transactional);
        QVERIFY(!warning.contains(u"vorlany"));
        if (!transactional) {
            const QStringList lines = warning.split(u'\n');
            // Each table gets a line "name (engine)" and a line with the statement that converts
            // it to InnoDB.
            QVERIFY2(lines.contains(u"dokladya (%1)"_qs.arg(engine)), qPrintable(warning));
            QVERIFY2(lines.contains(u"ALTER TABLE dokladya ENGINE=InnoDB;"_qs), qPrintable(warning));
        }
    }

    void theStatementsInTheWarningMakeEveryTableRollBack()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        db.exec(QStringLiteral("ALTER TABLE vorlany ENGINE=MyISAM"));
        db.exec(QStringLiteral("ALTER TABLE adresar ENGINE=MyISAM"));

        const QString warning = TableEngines::rollbackWarning(db.connection(), kTables);
        // Multiline mode lets ^ match at each line start, picking every statement out of the
        // warning. With two MyISAM tables, run must reach 2.
        const QRegularExpression statement(
            QStringLiteral("^ALTER TABLE \\w+ ENGINE=InnoDB"), QRegularExpression::MultilineOption);
        int run = 0;
        for (auto match = statement.globalMatch(warning); match.hasNext(); ++run)
            db.exec(match.next().captured());

        QCOMPARE(run, 2);
        for (const QString& table : kTables)
            QVERIFY2(TableEngines::transactional(db.connection(), table), qPrintable(table));
        QCOMPARE(TableEngines::rollbackWarning(db.connection(), kTables), QString());
    }

    void aTableThatIsNotThereIsNoPromise()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        // A table that does not exist counts as not transactional, yet gets no line in the
        // warning.
        QVERIFY(!TableEngines::transactional(db.connection(), QStringLiteral("neni")));
        QCOMPARE(TableEngines::rollbackWarning(db.connection(), {QStringLiteral("neni")}), QString());
    }
};

QTEST_GUILESS_MAIN(TableEnginesTest)
#include "TableEnginesTest.moc"
