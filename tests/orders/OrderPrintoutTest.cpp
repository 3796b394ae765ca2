/*
 * Runs OrderPrintout against a test database and a template file fr3/vorla1.fr3 in a throwaway
 * application folder. ModalAnswer receives the modal window run() opens, a preview or a designer,
 * and lets the test inspect it; MessageHook collects any message. The tests check that the
 * printout follows the list's shown order and leaves the last order current, and that only "/ES"
 * right after "vorlany" opens the designer. They also check that a saved design is printed next,
 * that no template gives an empty preview, and that a broken template or unknown field gives one
 * message and no window.
 */
#include "ModalAnswer.h"
#include "PreparedTexts.h"
#include "TempAppDir.h"
#include "TestDb.h"
#include "TestFiles.h"

#include "common/AppDir.h"
#include "common/MessageHook.h"
#include "db/Dataset.h"
#include "orders/OrderList.h"
#include "orders/OrderPrintout.h"
#include "report/designer/DesignDocument.h"
#include "report/designer/ReportDesigner.h"
#include "report/preview/ReportPreview.h"

#include <QtTest>

namespace {

// A page with one master band over the order list that prints the field alone.
QByteArray templateWithField(const QString& field)
{
    // The field name sits between &#34; entities, so the memo text reads [frxDBDataset1."FIELD"],
    // the same form the designer test writes.
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6" ScriptLanguage="PascalScript">
  <Datasets>
    <item DataSet="frxDBDataset1" DataSetName="frxDBDataset1"/>
  </Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" TopMargin="10" RightMargin="10" BottomMargin="10">
    <TfrxMasterData Name="MasterData1" Top="20" Height="20" Width="718" DataSet="frxDBDataset1" DataSetName="frxDBDataset1">
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="300" Height="18" Text="[frxDBDataset1.&#34;%1&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)")
        .arg(field)
        .toUtf8();
}

}

class OrderPrintoutTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempAppDir> m_appDir;

    // Makes the fr3 folder first, then writes the template under the name that the error messages
    // below must quote.
    void writeTemplate(const QByteArray& content)
    {
        QVERIFY(QDir(m_appDir->path()).mkpath(QStringLiteral("fr3")));
        TestFiles::write(m_appDir->filePath(QStringLiteral("fr3/vorla1.fr3")), content);
    }

    // Runs "Tisk" and hands the preview it opens to the check; false when no preview came.
    static bool runExpectingPreview(
        OrderList& orders, const QStringList& arguments, const std::function<void(ReportPreview&)>& check)
    {
        // The check runs inside the modal window's handler; a failed QVERIFY there returns from
        // the handler, not from the test.
        ModalAnswer answer([&check](QWidget* window) {
            auto* preview = qobject_cast<ReportPreview*>(window);
            QVERIFY2(preview, "the preview did not open");
            check(*preview);
        });
        OrderPrintout(orders, nullptr).run(arguments);
        return answer.succeeded();
    }

private slots:
    void init() { m_appDir = std::make_unique<TempAppDir>(); }
    void cleanup() { m_appDir.reset(); }

    void printsTheListInItsShownOrderAndEndsOnTheLastOrder()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        db.insertRows(QStringLiteral("vorlany"), {QStringLiteral("ZAKAZKA"), QStringLiteral("NAZEVPODNI")},
            {{"Z3", "Alfa"}, {"Z1", "Beta"}, {"Z2", "Gama"}});
        OrderList orders(db.connection());
        orders.open();
        // Sorting makes the shown order Z1, Z2, Z3, unlike the insert order Z3, Z1, Z2, and the
        // printout must follow the shown one.
        QVERIFY(orders.dataset().sortBy(QStringLiteral("ZAKAZKA")));
        // Starting on the first row shows that the printout itself moved the cursor to Z3.
        orders.dataset().setCurrentRow(0);
        writeTemplate(templateWithField(QStringLiteral("ZAKAZKA")));

        QVERIFY(runExpectingPreview(orders, {QStringLiteral("vorlany")}, [](ReportPreview& preview) {
            QCOMPARE(preparedTexts(preview.report()), (QStringList {"Z1", "Z2", "Z3"}));
        }));
        // After printing, the current row is the last one printed.
        QCOMPARE(orders.currentOrderNumber(), u"Z3"_qs);
    }

    void designsOnlyWhenTheFirstArgumentIsExactlyTheDesignSwitch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("designer");
        QTest::newRow("none") << QStringList {"vorlany"} << false;
        // The switch is matched case-sensitively.
        QTest::newRow("lower case") << QStringList {"vorlany", "/es"} << false;
        // Only the element right after "vorlany" counts.
        QTest::newRow("second argument") << QStringList {"vorlany", "x", "/ES"} << false;
        QTest::newRow("design switch") << QStringList {"vorlany", "/ES"} << true;
    }
    void designsOnlyWhenTheFirstArgumentIsExactlyTheDesignSwitch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, designer);
        TestDb db;
        REQUIRE_TEST_DB(db);
        OrderList orders(db.connection());
        orders.open();
        writeTemplate(templateWithField(QStringLiteral("ZAKAZKA")));
        ModalAnswer answer([designer](QWidget* window) {
            if (designer) {
                auto* opened = qobject_cast<ReportDesigner*>(window);
                QVERIFY2(opened, "the designer did not open");
                // The designer edits the very file the printout reads.
                QCOMPARE(opened->document().path(), OrderPrintout::templatePath());
                QCOMPARE(opened->document().report().pages.size(), std::size_t(1));
            } else {
                QVERIFY2(qobject_cast<ReportPreview*>(window), "the preview did not open");
            }
        });
        OrderPrintout(orders, nullptr).run(arguments);
        QVERIFY(answer.succeeded());
    }

    // The next "Tisk" of the same run prints what the designer saved.
    void aTemplateSavedInTheDesignerIsPrintedNext()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        db.insertRows(QStringLiteral("vorlany"), {QStringLiteral("ZAKAZKA"), QStringLiteral("NAZEVPODNI")},
            {{"Z1", "Alfa"}, {"Z2", "Beta"}});
        OrderList orders(db.connection());
        orders.open();
        writeTemplate(templateWithField(QStringLiteral("ZAKAZKA")));

        MessageHook messages;
        ModalAnswer design([](QWidget* window) {
            auto* designer = qobject_cast<ReportDesigner*>(window);
            QVERIFY2(designer, "the designer did not open");
            DesignDocument& document = designer->document();
            // The single memo of the first band on the first page, as templateWithField laid it
            // out.
            const ReportTemplate::Object& memo = document.report().pages.at(0).bands.at(0).objects.at(0);
            // An empty string from change() means the edit was taken.
            QCOMPARE(
                document.change({{memo.path, QStringLiteral("Text"), QStringLiteral("[frxDBDataset1.\"NAZEVPODNI\"]")}},
                    QStringLiteral("Text")),
                QString());
            // Saving writes the template within this run, before the preview below reads it.
            designer->save();
        });
        OrderPrintout(orders, nullptr).run({QStringLiteral("vorlany"), QStringLiteral("/ES")});
        QVERIFY(design.succeeded());
        // On failure every message text is printed.
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join(u'\n')));

        QVERIFY(runExpectingPreview(orders, {QStringLiteral("vorlany")}, [](ReportPreview& preview) {
            QCOMPARE(preparedTexts(preview.report()), (QStringList {"Alfa", "Beta"}));
        }));
    }

    void aMissingTemplateShowsAnEmptyPreviewWithoutAMessage()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        db.insertRows(QStringLiteral("vorlany"), {QStringLiteral("ZAKAZKA")}, {{"Z1"}});
        OrderList orders(db.connection());
        orders.open();
        MessageHook messages;
        QVERIFY(runExpectingPreview(orders, {QStringLiteral("vorlany")},
            [](ReportPreview& preview) { QVERIFY(preview.report().pages.empty()); }));
        QVERIFY(messages.shown().isEmpty());
    }

    void faultsAreSaidAndNothingIsShown_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("textParts");
        // The page tag is never closed, so parsing fails at the fourth line, which the message
        // must give as "řádek 4".
        const QByteArray brokenXml("<?xml version=\"1.0\"?>\n<TfrxReport>\n  <TfrxReportPage\n</TfrxReport>\n");
        QTest::newRow("broken XML") << QStringList {"vorlany"} << brokenXml << QString()
                                    << QStringList {"vorla1.fr3", "řádek 4"};
        // A broken template in design mode fails the same way and opens no designer.
        QTest::newRow("broken XML, designing")
            << QStringList {"vorlany", "/ES"} << brokenXml << QString() << QStringList {"vorla1.fr3", "řádek 4"};
        // A field the list lacks brings the "Chyba" message naming the field.
        QTest::newRow("unknown field") << QStringList {"vorlany"} << templateWithField(QStringLiteral("NENI"))
                                       << QStringLiteral("Chyba")
                                       << QStringList {"Nastala(y) následující chyba(y):\n", "NENI"};
    }
    void faultsAreSaidAndNothingIsShown()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, content);
        QFETCH(QString, title);
        QFETCH(QStringList, textParts);
        TestDb db;
        REQUIRE_TEST_DB(db);
        db.insertRows(QStringLiteral("vorlany"), {QStringLiteral("ZAKAZKA")}, {{"Z1"}});
        OrderList orders(db.connection());
        orders.open();
        writeTemplate(content);
        MessageHook messages;
        // Any modal window would be answered here; the check below expects none to open.
        ModalAnswer noWindow([](QWidget*) {});
        OrderPrintout(orders, nullptr).run(arguments);
        QVERIFY(!noWindow.succeeded());
        QCOMPARE(messages.shown().size(), 1);
        // An empty title column leaves the title unchecked.
        if (!title.isEmpty())
            QCOMPARE(messages.shown().front().title, title);
        for (const QString& part : textParts)
            QVERIFY2(messages.shown().front().text.contains(part), qPrintable(messages.shown().front().text));
    }
};

QTEST_MAIN(OrderPrintoutTest)
#include "OrderPrintoutTest.moc"
