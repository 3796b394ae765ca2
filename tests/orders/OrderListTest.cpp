/*
 * Checks that countWithNumber counts only exact matches of the order number in vorlany.ZAKAZKA: a
 * quote in the number is matched literally, and "Z'10" is not counted for "Z'1".
 */
#include "TestDb.h"

#include "orders/OrderList.h"

#include <QtTest>

class OrderListTest : public QObject {
    Q_OBJECT

private slots:
    void countsTheOrdersCarryingANumber()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        db.insertRows(QStringLiteral("vorlany"), {QStringLiteral("ZAKAZKA")}, {{"Z'1"}, {"Z'1"}, {"Z2"}, {"Z'10"}});
        OrderList orders(db.connection());
        QCOMPARE(orders.countWithNumber(QStringLiteral("Z'1")), 2);
        QCOMPARE(orders.countWithNumber(QStringLiteral("Z2")), 1);
        QCOMPARE(orders.countWithNumber(QStringLiteral("Z3")), 0);
    }
};

QTEST_MAIN(OrderListTest)
#include "OrderListTest.moc"
