/*
 * Builds report templates in code, prepares them with ReportEngine::prepare against in-memory rows
 * at a fixed time, and compares the texts and positions of the prepared items. It covers list
 * pagination with a page header, data band and page footer, and a report title and summary printed
 * once. It also covers typed values of single-field memos, error lists for faulty expressions, and
 * templates with extreme sizes or page counts. The last tests cover cancelling through the
 * progress callback and ValueFormatter's display and export formats.
 */
#include "report/engine/ReportEngine.h"
#include "report/engine/ReportDataSource.h"
#include "report/engine/ValueFormatter.h"

#include <QtTest>

using ReportTemplate::BandKind;

namespace {

// Rows of one data set held in the test.
class RowsSource : public ReportDataSource {
public:
    RowsSource(QString name, QStringList fields, QList<QMetaType::Type> types)
        : m_name(std::move(name))
        , m_fields(std::move(fields))
        , m_types(std::move(types))
    {
    }
    // Filled directly by the tests; each inner list holds one value per field, in the order of the
    // field names.
    QList<QVariantList> rows;

    QString name() const override { return m_name; }
    int fieldCount() const override { return int(m_fields.size()); }
    QString fieldName(int field) const override { return m_fields[field]; }
    QMetaType::Type fieldType(int field) const override { return m_types[field]; }
    int rowCount() const override { return int(rows.size()); }
    QVariant value(int row, int field) const override { return rows[row][field]; }
    // No positioning needed, because value takes the row.
    void moveTo(int) override { }

private:
    QString m_name;
    QStringList m_fields;
    QList<QMetaType::Type> m_types;
};

// Row i gets order number Z(i+1), the text krátký except at longRow, and a March 2024 date whose
// day cycles from 1 to 28, so row 28 gets day 1 again.
RowsSource orders(int count, const QString& longTextAt = {}, int longRow = -1)
{
    RowsSource source(QStringLiteral("frxDBDataset1"), {"ZAKAZKA", "POPIS", "DATUMOD"},
        {QMetaType::QString, QMetaType::QString, QMetaType::QDateTime});
    for (int i = 0; i < count; ++i) {
        source.rows.append({QStringLiteral("Z%1").arg(i + 1), i == longRow ? longTextAt : QStringLiteral("krátký"),
            QDateTime(QDate(2024, 3, 1 + i % 28), QTime(0, 0))});
    }
    return source;
}

ReportTemplate::Object memo(const QString& name, const QString& text, QRectF rect, bool wordWrap = false)
{
    ReportTemplate::Object object;
    object.name = name;
    object.text = text;
    object.rect = rect;
    object.wordWrap = wordWrap;
    return object;
}

ReportTemplate::Band band(BandKind kind, qreal height, std::vector<ReportTemplate::Object> objects)
{
    // Static and never reset, so each call in the whole run places its band 10 further down: 10,
    // 20, 30 and so on.
    static qreal top = 0;
    ReportTemplate::Band result;
    result.kind = kind;
    // The name comes from the kind's number, so two bands of one kind share a name.
    result.name = QStringLiteral("Band%1").arg(int(kind));
    result.top = top += 10;
    result.height = height;
    result.objects = std::move(objects);
    // Only data bands are bound to the data set.
    if (kind == BandKind::MasterData)
        result.dataSetName = QStringLiteral("frxDBDataset1");
    return result;
}

// 254 mm is 960 px: with a header of 60 and a footer of 100, rows of 40 fill a page at 20.
ReportTemplate::Report listReport(std::vector<ReportTemplate::Band> extra = {})
{
    ReportTemplate::Page page;
    page.name = QStringLiteral("Page1");
    // 254 mm plus both 12.7 mm margins, leaving 254 mm, or 960 px at 96 per inch, inside margins
    // of 48 px each.
    page.paperMm = QSizeF(210, 254 + 2 * 12.7);
    page.marginsMm = QMarginsF(12.7, 12.7, 12.7, 12.7);
    page.bands.push_back(band(BandKind::PageHeader, 60, {memo("Head", "H", {0, 0, 100, 20})}));
    // The field is lower-case and in angle brackets, yet the expected texts such as Z1 1 show it
    // resolves to ZAKAZKA; Line# gives the row's number counted from 1.
    auto row = memo("Row", "[<frxDBDataset1.\"zakazka\">] [Line#]", {0, 0, 100, 20});
    // Wraps within 200 px, so the long text takes several lines and makes its band grow past 40
    // px.
    auto text = memo("Text", "[frxDBDataset1.\"POPIS\"]", {100, 0, 200, 40}, true);
    // Empty, so texts() skips it; it stretches to the band's height, and the pagination test
    // compares its bottom with the wrapped memo's.
    auto side = memo("Side", "", {300, 0, 50, 40});
    side.stretchToBand = true;
    side.frameLines = ReportTemplate::FrameLeft;
    page.bands.push_back(band(BandKind::MasterData, 40, {row, text, side}));
    page.bands.push_back(
        band(BandKind::PageFooter, 100, {memo("Foot", "Strana [Page#] z [TotalPages#]", {0, 0, 200, 20})}));
    for (auto& b : extra)
        page.bands.push_back(std::move(b));
    ReportTemplate::Report report;
    report.pages.push_back(std::move(page));
    return report;
}

// Fixed so that [Date] and [Time] print 31.01.2025 14:05:09.
const QDateTime kNow(QDate(2025, 1, 31), QTime(14, 5, 9));

ReportEngine::Result prepare(const ReportTemplate::Report& report, RowsSource& source)
{
    return ReportEngine::prepare(report, {&source}, kNow);
}

// The texts of a page's text items in drawing order; a wrapped one by its first word.
QStringList texts(const PreparedPage& page)
{
    QStringList result;
    for (const PreparedItem& item : page.items) {
        // Skips empty texts and non-text items; a multi-line text becomes wrapped plus its first
        // word, such as wrapped Příliš for the long text.
        if (item.kind == PreparedItem::Kind::Text && !item.text.isEmpty())
            result.append(item.text.contains(u'\n') ? "wrapped " + item.text.section(u' ', 0, 0) : item.text);
    }
    return result;
}

}

class ReportEngineTest : public QObject {
    Q_OBJECT

private slots:
    void pagination_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("longRow"); // -1: none
        QTest::addColumn<QList<int>>("rowsPerPage");
        // Even with no rows, one page with header and footer is produced.
        QTest::addRow("no rows") << 0 << -1 << QList<int> {0};
        QTest::addRow("rows exactly fill a page") << 20 << -1 << QList<int> {20};
        QTest::addRow("one row more") << 21 << -1 << QList<int> {20, 1};
        QTest::addRow("two full pages") << 40 << -1 << QList<int> {20, 20};
        // Row 20 has the long text, so it no longer fits after 19 rows and moves to a second page.
        QTest::addRow("wrapped memo in the last row that fits") << 20 << 19 << QList<int> {19, 1};
        // A tall first row still leaves room for the other two.
        QTest::addRow("wrapped memo on the first row") << 3 << 0 << QList<int> {3};
    }
    void pagination()
    {
        QFETCH(int, rows);
        QFETCH(int, longRow);
        QFETCH(QList<int>, rowsPerPage);
        const int pages = int(rowsPerPage.size());
        const QString longText = QString(QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy. ")).repeated(6);
        RowsSource source = orders(rows, longText, longRow);

        const auto result = prepare(listReport(), source);
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
        QVERIFY(result.report);
        const PreparedReport& report = *result.report;
        QCOMPARE(int(report.pages.size()), pages);

        // The 48 px margin plus the 960 px printable height minus the 100 px footer: 908.
        const qreal footerTop = 48 + 960 - 100;
        int row = 0;
        for (int p = 0; p < pages; ++p) {
            const PreparedPage& page = report.pages[p];
            QStringList expected {"H"};
            for (int i = 0; i < rowsPerPage[p]; ++i, ++row) {
                // The order number and Line# agree because Line# keeps counting across pages: row
                // 21 on page 2 prints Z21 21.
                expected << QStringLiteral("Z%1 %1").arg(row + 1);
                expected << (row == longRow ? QStringLiteral("wrapped Příliš") : QStringLiteral("krátký"));
            }
            expected << QStringLiteral("Strana %1 z %2").arg(p + 1).arg(pages);
            QCOMPARE(texts(page), expected);
            for (const PreparedItem& item : page.items) {
                // Only footer texts start with S (Strana); every other item must end above the
                // footer, with 0.01 px for rounding.
                if (item.text.startsWith(u'S'))
                    QCOMPARE(item.rect.top(), footerTop);
                else
                    QVERIFY2(item.rect.bottom() <= footerTop + 0.01, qPrintable(item.text));
            }
        }
        if (longRow >= 0) {
            // The stretched band: its wrapped memo taller than the band, the stretching one as tall.
            const PreparedPage& page = report.pages[pages - 1];
            const auto wrapped = std::find_if(page.items.begin(), page.items.end(),
                [](const PreparedItem& item) { return item.text.count(u'\n') > 1; });
            QVERIFY(wrapped != page.items.end());
            QVERIFY(wrapped->rect.height() > 40);
            QCOMPARE((wrapped + 1)->rect.bottom(), wrapped->rect.bottom());
        }
    }

    void titleAndSummaryOnceAroundTheRows()
    {
        RowsSource source = orders(25);
        auto report
            = listReport({band(BandKind::ReportTitle, 100, {memo("Title", "Seznam [Date] [Time]", {0, 0, 300, 20})}),
                band(BandKind::ReportSummary, 40, {memo("Sum", "Konec", {0, 0, 100, 20})})});
        const auto result = prepare(report, source);
        QVERIFY(result.report);
        QCOMPARE(result.report->pages.size(), std::size_t(2));
        // Page 1 has the title's 100 px less: 17 rows; page 2 the other 8 and the summary.
        const QStringList first = texts(result.report->pages[0]);
        // The title comes before the page header on page 1, with the date and time from kNow.
        QCOMPARE(first.mid(0, 2), QStringList({"Seznam 31.01.2025 14:05:09", "H"}));
        // Each row adds two texts and the page ends with the footer, so the third from last is row
        // 17: 800 px minus the 100 px title leaves 700, room for 17 rows of 40.
        QCOMPARE(first.at(first.size() - 3), "Z17 17");
        const QStringList second = texts(result.report->pages[1]);
        QCOMPARE(second.mid(0, 2), QStringList({"H", "Z18 18"}));
        // The 40 px summary follows the last eight rows on page 2, just above the footer.
        QCOMPARE(second.mid(second.size() - 2), QStringList({"Konec", "Strana 2 z 2"}));
    }

    void typedValuesOfSingleFieldMemos()
    {
        RowsSource source = orders(1);
        auto report = listReport();
        auto date = memo("Date", "[frxDBDataset1.\"DATUMOD\"]", {0, 0, 100, 20});
        date.displayFormat = {ReportTemplate::DisplayFormat::Kind::DateTime, "d.m.yyyy", u','};
        auto mixed = memo("Mixed", "od [frxDBDataset1.\"DATUMOD\"]", {100, 0, 100, 20});
        // The data band now holds only these two memos, so the items are the header H, then Date,
        // then Mixed.
        report.pages[0].bands[1].objects = {date, mixed};

        const auto result = prepare(report, source);
        QVERIFY(result.report);
        const auto& items = result.report->pages[0].items;
        // A memo holding just one field keeps the raw value and an index into exportFormats, with
        // its text in the d.m.yyyy form.
        QCOMPARE(items[1].text, "1.3.2024");
        QCOMPARE(items[1].value, QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
        QCOMPARE(result.report->exportFormats.at(items[1].exportFormat), "d.m.yyyy");
        // Text around the field makes the result a plain string: the date takes the default
        // dd.mm.yyyy form, no value and exportFormat -1.
        QCOMPARE(items[2].text, "od 01.03.2024");
        QVERIFY(items[2].value.isNull());
        QCOMPARE(items[2].exportFormat, -1);
    }

    void faultyExpressionsAreListedOnceWithoutPages()
    {
        RowsSource source = orders(3);
        auto report = listReport();
        auto& objects = report.pages[0].bands[1].objects;
        // Added twice with the same name and text, yet listed once, since four faulty memos must
        // give three errors.
        objects.push_back(memo("Bad1", "[frxDBDataset1.\"CENA\"]", {0, 0, 10, 10}));
        objects.push_back(memo("Bad1", "[frxDBDataset1.\"CENA\"]", {0, 0, 10, 10}));
        // Unknown data set jiná and unknown variable Soucet each give an error; Plain has
        // expressions turned off, so its brackets stay text.
        objects.push_back(memo("Bad2", "[jiná.\"ZAKAZKA\"]", {0, 0, 10, 10}));
        objects.push_back(memo("Bad3", "x [Soucet] y", {0, 0, 10, 10}));
        auto plain = memo("Plain", "[neni výraz]", {0, 0, 10, 10});
        plain.allowExpressions = false;
        objects.push_back(plain);

        const auto result = prepare(report, source);
        // Any error means no report is produced.
        QVERIFY(!result.report);
        QCOMPARE(result.errors.size(), 3);
        const QStringList needles {"Bad1 CENA [frxDBDataset1.\"CENA\"]", "Bad2 jiná", "Bad3 [Soucet]"};
        for (int i = 0; i < 3; ++i) {
            // Each error must contain every space-separated piece of its needle: the memo name,
            // the field or set name, and the expression.
            for (const QString& needle : needles[i].split(u' '))
                QVERIFY2(result.errors[i].contains(needle), qPrintable(result.errors[i]));
        }
    }

    void badTemplatesEndWithPagesOrAnError_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages"); // 0: an error
        // A band taller than the page still prints: three rows, three pages.
        QTest::addRow("band taller than the page") << "huge" << 3 << 3;
        // A band of no height takes no space, so 1000 rows fit on one page.
        QTest::addRow("band of zero height") << "zero" << 1000 << 1;
        QTest::addRow("memo outside the page") << "outside" << 2 << 1;
        QTest::addRow("10,000 objects") << "many" << 10 << 1;
        QTest::addRow("header taller than the page") << "tallHeader" << 3 << 3;
        // 100,001 rows of the oversized band would need a page each, beyond what is allowed, and
        // must end in a single error.
        QTest::addRow("more pages than allowed") << "huge" << 100'001 << 0;
    }
    void badTemplatesEndWithPagesOrAnError()
    {
        QFETCH(QString, shape);
        QFETCH(int, rows);
        QFETCH(int, pages);
        RowsSource source = orders(rows);
        auto report = listReport();
        auto& master = report.pages[0].bands[1];
        if (shape == "huge") {
            master.height = 1e6;
            master.objects = {memo("Tall", "x", {0, 0, 100, 1e6})};
        } else if (shape == "zero") {
            master.height = 0;
        } else if (shape == "outside") {
            // Far starts at 5000 px, beyond the page, and the bottom check below skips it.
            master.objects.push_back(memo("Far", "daleko", {5000, 9000, 100, 20}, true));
        } else if (shape == "many") {
            for (int i = 0; i < 10'000; ++i)
                master.objects.push_back(memo(QStringLiteral("M%1").arg(i), "[Line#]", {qreal(i % 700), 0, 30, 20}));
        } else if (shape == "tallHeader") {
            report.pages[0].bands[0].height = 2000;
        }

        const auto result = prepare(report, source);
        if (pages == 0) {
            QVERIFY(!result.report);
            QCOMPARE(result.errors.size(), 1);
            return;
        }
        QVERIFY2(result.report, qPrintable(result.errors.join('\n')));
        QCOMPARE(int(result.report->pages.size()), pages);
        for (const PreparedPage& page : result.report->pages) {
            for (const PreparedItem& item : page.items) {
                // Items starting left of 1000 px must end within the page height.
                if (item.rect.left() < 1000)
                    QVERIFY(item.rect.bottom() <= page.size.height());
            }
        }
    }

    void cancelStopsThePreparation()
    {
        RowsSource source = orders(2000);
        int calls = 0;
        // Continues only while done is below 512 and the total is the 2000 rows.
        const auto result = ReportEngine::prepare(listReport(), {&source}, kNow, [&](int done, int total) {
            ++calls;
            return done < 512 && total == 2000;
        });
        QVERIFY(result.cancelled);
        QVERIFY(!result.report);
        // Exactly three calls before the stop, then the result is marked cancelled and holds no
        // report.
        QCOMPARE(calls, 3);
    }

    void displayFormats_data()
    {
        using Kind = ReportTemplate::DisplayFormat::Kind;
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("exportFormat");
        const QDateTime moment(QDate(2024, 3, 7), QTime(8, 5, 9));
        QTest::newRow("dd.mm.yyyy") << int(Kind::DateTime) << "dd.mm.yyyy" << QVariant(moment) << "07.03.2024"
                                    << "dd.mm.yyyy";
        QTest::newRow("d.m.yy") << int(Kind::DateTime) << "d.m.yy" << QVariant(moment.date()) << "7.3.24"
                                << "d.m.yy";
        // Slashes print as dots, and mm after hh means minutes, as the export form shows.
        QTest::newRow("mm after hh is minutes")
            << int(Kind::DateTime) << "dd/mm/yyyy hh:mm" << QVariant(moment) << "07.03.2024 08:05"
            << "dd.mm.yyyy hh:mm";
        // nn means minutes and is exported as mm.
        QTest::newRow("hh:nn:ss") << int(Kind::DateTime) << "h:nn:ss" << QVariant(moment) << "8:05:09"
                                  << "h:mm:ss";
        // Thousands are grouped with no-break spaces, the decimal mark is the comma, and the
        // export form is #,##0.00.
        QTest::newRow("%2.2n groups thousands")
            << int(Kind::Numeric) << "%2.2n" << QVariant(-1234567.891) << "-1\u00a0234\u00a0567,89"
            << "#,##0.00";
        // 999.5 rounds up to 1 000, which then gains a group separator.
        QTest::newRow("%.0n") << int(Kind::Numeric) << "%.0n" << QVariant(999.5) << "1\u00a0000"
                              << "#,##0";
        // Literal text stays in the output and is quoted in the export form.
        QTest::newRow("%.3f with text") << int(Kind::Numeric) << "%.3f Kč" << QVariant(2.5) << "2,500 Kč"
                                        << "0.000\" Kč\"";
        QTest::newRow("%d rounds a double") << int(Kind::Numeric) << "%d" << QVariant(41.6) << "42"
                                            << "0";
        QTest::newRow("%5d pads") << int(Kind::Numeric) << "%5d" << QVariant(qint64(42)) << "   42"
                                  << "0";
        // %g has no export form, and neither does a number format applied to text.
        QTest::newRow("%g") << int(Kind::Numeric) << "%g" << QVariant(0.25) << "0,25"
                            << "";
        QTest::newRow("a number format on a text") << int(Kind::Numeric) << "%d" << QVariant("abc") << "abc"
                                                   << "";
        // A null date prints nothing.
        QTest::newRow("null prints empty") << int(Kind::DateTime) << "dd.mm.yyyy" << QVariant(QDateTime()) << ""
                                           << "";
        // Text kind with no format prints dates, date-times and whole numbers in fixed default
        // forms with matching export forms.
        QTest::newRow("date without format") << int(Kind::Text) << "" << QVariant(QDate(1931, 5, 7)) << "07.05.1931"
                                             << "dd.mm.yyyy";
        QTest::newRow("date and time without format")
            << int(Kind::Text) << "" << QVariant(moment) << "07.03.2024 08:05:09"
            << "dd.mm.yyyy hh:mm:ss";
        QTest::newRow("whole number without format") << int(Kind::Text) << "" << QVariant(qint64(1234)) << "1234"
                                                     << "0";
        // Without a % specifier the literal is dropped and the number printed plainly.
        QTest::newRow("specifier missing") << int(Kind::Numeric) << "Kč" << QVariant(1.5) << "1,5"
                                           << "";
        // A huge precision is capped at 30 decimals in both the text and the export form.
        QTest::newRow("precision too large") << int(Kind::Numeric) << "%.999999999f" << QVariant(1.0)
                                             << "1," + QString(30, u'0') << "0." + QString(30, u'0');
    }
    void displayFormats()
    {
        QFETCH(int, kind);
        QFETCH(QString, format);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QFETCH(QString, exportFormat);
        // The comma is the decimal mark seen in outputs such as 2,500 Kč.
        const ValueFormatter formatter({ReportTemplate::DisplayFormat::Kind(kind), format, u','});
        QCOMPARE(formatter.format(value), text);
        QCOMPARE(formatter.exportFormat(value), exportFormat);
    }
};

QTEST_MAIN(ReportEngineTest)
#include "ReportEngineTest.moc"
