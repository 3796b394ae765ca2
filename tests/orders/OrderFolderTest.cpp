/*
 * Checks OrderFolder's two functions: path(), which joins a base folder and an order number or
 * yields nothing when the number could leave the base or the base is empty, and create(), which
 * makes the order's folder one level below an existing base and reports nothing.
 */
#include "orders/OrderFolder.h"

#include <QTemporaryDir>
#include <QtTest>

class OrderFolderTest : public QObject {
    Q_OBJECT

private slots:
    void paths_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("path"); // null: none
        QTest::addRow("separator in the number") << "/srv/zakazky"
                                                 << "2026/1" << QString();
        QTest::addRow("plain") << "/srv/zakazky"
                               << "2026-001"
                               << "/srv/zakazky/2026-001";
        QTest::addRow("base with separator") << "/srv/zakazky/"
                                             << "2026-001"
                                             << "/srv/zakazky/2026-001";
        // An empty number is not refused: it yields the base with a trailing slash.
        QTest::addRow("empty number is the base") << "/srv/zakazky"
                                                  << ""
                                                  << "/srv/zakazky/";
        QTest::addRow("backslash") << "/srv/zakazky"
                                   << "a\\b" << QString();
        QTest::addRow("dot") << "/srv/zakazky"
                             << "." << QString();
        QTest::addRow("dot dot") << "/srv/zakazky"
                                 << ".." << QString();
        // Only a whole "." or ".." is refused; dots inside a number pass.
        QTest::addRow("dots inside are fine") << "/srv"
                                              << "1..2"
                                              << "/srv/1..2";
        QTest::addRow("empty base") << ""
                                    << "2026-001" << QString();
    }
    void paths()
    {
        QFETCH(QString, base);
        QFETCH(QString, number);
        QFETCH(QString, path);
        // value_or alone cannot tell nothing from a null string, so the next line compares
        // has_value with the expected null.
        QCOMPARE(OrderFolder::path(base, number).value_or(QString()), path);
        QCOMPARE(OrderFolder::path(base, number).has_value(), !path.isNull());
    }

    void createMakesOneLevelAndIsSilentOtherwise()
    {
        QTemporaryDir dir;
        OrderFolder::create(dir.path(), QStringLiteral("2026-001"));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("2026-001"))).isDir());
        // A second call on an existing folder changes nothing and reports nothing.
        OrderFolder::create(dir.path(), QStringLiteral("2026-001"));
        // A base that does not exist is not created along the way.
        OrderFolder::create(dir.filePath(QStringLiteral("missing")), QStringLiteral("x"));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
        // ".." is refused silently, so the listing below still holds only the order folder.
        OrderFolder::create(dir.path(), QStringLiteral(".."));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"2026-001"}));
    }
};

QTEST_GUILESS_MAIN(OrderFolderTest)
#include "OrderFolderTest.moc"
