/*
 * Checks XlsxExport by writing a PreparedReport to an .xlsx file and reading the result back.
 * unzipped pulls one member out of the archive with the unzip program. sharedStrings and readSheet
 * turn the sheet and style XML into a Sheet that holds cells, row breaks, column widths, and each
 * style's number format, bold flag and fill. orderList builds the report that every slot exports,
 * using text for its text items. The slots check cell placement, types and styles, page breaks,
 * column widths, progress and cancelling, and that a failed write leaves no file behind and keeps
 * the old one.
 */
#include "FileSizeLimit.h"
#include "TestFiles.h"

#include "report/engine/PreparedReport.h"
#include "report/engine/XlsxExport.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <optional>

namespace {

// What a cell of the written sheet holds, as a spreadsheet program would read it.
struct Cell {
    QString type; // "n" number, "s"/"inlineStr"/"str" text, "" blank or number
    QString value; // the number, or the text
    // Index into the sheet's cellXfs. It is 0 when the cell has no s attribute, since toInt of an
    // empty value gives 0.
    int style = 0;
};

struct Sheet {
    QMap<QString, Cell> cells; // by reference ("B3")
    QList<int> rowBreaks;
    QMap<QString, QString> columnWidths; // by first column number ("1")
    QStringList numberFormats; // per cell style index, the format code or the built-in id
    QList<bool> boldStyles; // per cell style index
    QList<QString> fillStyles; // per cell style index, the fill's RGB or ""
};

// Depends on an unzip program on the PATH, with -p writing the member to standard output. If unzip
// or the member is missing, the output is empty and the readers below find nothing.
QByteArray unzipped(const QString& file, const QString& member)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    unzip.waitForFinished();
    return unzip.readAllStandardOutput();
}

// Joins all character data inside each si, so rich-text runs become one string. A string's
// position in the list is its shared-string index.
QStringList sharedStrings(const QString& file)
{
    QStringList strings;
    QXmlStreamReader xml(unzipped(file, QStringLiteral("xl/sharedStrings.xml")));
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == u"si") {
            QString text;
            while (!(xml.isEndElement() && xml.name() == u"si") && !xml.atEnd())
                if (xml.readNext() == QXmlStreamReader::Characters)
                    text += xml.text();
            strings << text;
        } else {
            xml.readNext();
        }
    }
    return strings;
}

// Remembers the reference of the last <c>, so the v or t element that follows is stored in that
// cell. For cells of type s, the value is an index and is replaced by the shared string, or by an
// empty string if the index is out of range.
Sheet readSheet(const QString& file)
{
    Sheet sheet;
    const QStringList strings = sharedStrings(file);
    QXmlStreamReader xml(unzipped(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString reference;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"c") {
            reference = xml.attributes().value(QLatin1String("r")).toString();
            Cell& cell = sheet.cells[reference];
            cell.type = xml.attributes().value(QLatin1String("t")).toString();
            cell.style = xml.attributes().value(QLatin1String("s")).toInt();
        } else if (xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"t")) {
            Cell& cell = sheet.cells[reference];
            cell.value = xml.readElementText();
            if (cell.type == u"s")
                cell.value = strings.value(cell.value.toInt());
        } else if (xml.isStartElement() && xml.name() == u"brk") {
            // id is the row after which a page break stands, so a report whose first page fills
            // rows 1 to 3 gives 3.
            sheet.rowBreaks << xml.attributes().value(QLatin1String("id")).toInt();
        } else if (xml.isStartElement() && xml.name() == u"col") {
            // Keyed by the min attribute only, so a col element spanning several columns is
            // recorded under its first column.
            sheet.columnWidths[xml.attributes().value(QLatin1String("min")).toString()]
                = xml.attributes().value(QLatin1String("width")).toString();
        }
    }

    // Built-in formats are named by number only.
    QMap<QString, QString> codes {{QStringLiteral("4"), QStringLiteral("#,##0.00")}};
    // Fonts and fills are collected in file order, so their list positions match fontId and
    // fillId. Each b marks the font just opened as bold, and each fgColor gives the fill just
    // opened its colour.
    QList<bool> boldFonts;
    QList<QString> fills;
    bool inCellXfs = false;
    QXmlStreamReader styles(unzipped(file, QStringLiteral("xl/styles.xml")));
    while (!styles.atEnd()) {
        styles.readNext();
        const auto name = styles.name();
        if (styles.isStartElement() && name == u"numFmt")
            codes[styles.attributes().value(QLatin1String("numFmtId")).toString()]
                = styles.attributes().value(QLatin1String("formatCode")).toString();
        else if (styles.isStartElement() && name == u"font")
            boldFonts << false;
        else if (styles.isStartElement() && name == u"b")
            boldFonts.last() = true;
        else if (styles.isStartElement() && name == u"fill")
            fills << QString();
        else if (styles.isStartElement() && name == u"fgColor")
            fills.last() = styles.attributes().value(QLatin1String("rgb")).toString();
        else if (name == u"cellXfs")
            inCellXfs = styles.isStartElement();
        else if (inCellXfs && styles.isStartElement() && name == u"xf") {
            const QString id = styles.attributes().value(QLatin1String("numFmtId")).toString();
            // A built-in id missing from codes is kept as the id itself, for example "0".
            sheet.numberFormats << codes.value(id, id);
            sheet.boldStyles << boldFonts.value(styles.attributes().value(QLatin1String("fontId")).toInt());
            sheet.fillStyles << fills.value(styles.attributes().value(QLatin1String("fillId")).toInt());
        }
    }
    return sheet;
}

// exportFormat stays -1 for items without a value. Items that carry a value pass an index into
// report.exportFormats: 0 for dates, 1 for prices.
PreparedItem text(QRectF rect, const QString& content, QVariant value = {}, int exportFormat = -1)
{
    PreparedItem item;
    item.rect = rect;
    item.text = content;
    item.value = std::move(value);
    item.exportFormat = exportFormat;
    item.color = Qt::black;
    return item;
}

// Two landscape pages of an order list: a bold header with a fill, then rows of a number, a
// date and a description; a line that is not exported.
PreparedReport orderList()
{
    PreparedReport report;
    // Font 1 is the bold one, and the header selects it with font = 1.
    report.fonts = {QFont(QStringLiteral("Arial")), QFont(QStringLiteral("Arial"))};
    report.fonts[0].setPixelSize(13);
    report.fonts[1].setPixelSize(13);
    report.fonts[1].setBold(true);
    report.exportFormats = {QStringLiteral("dd.mm.yyyy"), QStringLiteral("#,##0.00")};

    const auto page = [&](const QList<std::tuple<QString, QDate, double>>& rows) {
        PreparedPage result;
        result.size = {1123, 794};
        PreparedItem header = text({38, 40, 100, 20}, QStringLiteral("Zakázka"));
        header.font = 1;
        header.fill = QColor(0xf0, 0xf0, 0xf0);
        result.items.push_back(header);
        // A zero-height line item that must leave no cell.
        PreparedItem line;
        line.kind = PreparedItem::Kind::Line;
        line.rect = {38, 60, 1000, 0};
        result.items.push_back(line);
        qreal top = 62;
        for (const auto& [number, date, price] : rows) {
            // Off by a pixel, as memos meant to line up often are.
            result.items.push_back(text({39, top + 1, 100, 18}, number));
            result.items.push_back(text({140, top, 80, 18}, date.toString(u"dd.MM.yyyy"), date, 0));
            // The shown text uses the Czech decimal comma. The cell must still be a number, taken
            // from value.
            result.items.push_back(text({230, top, 60, 18}, QLocale(QLocale::Czech).toString(price, 'f', 2), price, 1));
            result.items.push_back(text({300, top, 200, 36}, QStringLiteral("Oprava střechy\nčást druhá")));
            // Each order gets its own 36-px band, so it lands in a row of its own.
            top += 36;
        }
        return result;
    };
    report.pages.push_back(page(
        {{QStringLiteral("Z-001"), QDate(2024, 3, 1), 12.345}, {QStringLiteral("Z-002"), QDate(2024, 3, 15), 1000.5}}));
    report.pages.push_back(page({{QStringLiteral("Z-003"), QDate(1999, 12, 31), 0.004}}));
    return report;
}

}

class XlsxExportTest : public QObject {
    Q_OBJECT

private slots:
    // The file name contains a space and Czech letters, so the export must handle such paths.
    void holdsTheTextsWhereTheyStandWithTypedCells()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Seznam zakázek.xlsx"));
        QList<int> pagesDone;
        QCOMPARE(XlsxExport::write(orderList(), path,
                     [&](int done, int count) {
                         // Encodes each call as done * 10 + count. The expected 12 and 22 mean one
                         // call per page with a count of 2. Returning true lets the export go on.
                         pagesDone << done * 10 + count;
                         return true;
                     }),
            QString());
        QCOMPARE(pagesDone, QList<int>({12, 22}));

        const Sheet sheet = readSheet(path);
        QStringList texts;
        // QMap iterates its keys as sorted strings, so the expected list runs column by column: A1
        // to A5, then B, C and D.
        for (const auto& [reference, cell] : sheet.cells.asKeyValueRange())
            texts << reference + u'=' + cell.value;
        // Page 1 rows 1..3, page 2 rows 4..5; the line leaves no cell.
        QCOMPARE(texts,
            QStringList({u"A1=Zakázka"_qs, u"A2=Z-001"_qs, u"A3=Z-002"_qs, u"A4=Zakázka"_qs, u"A5=Z-003"_qs,
                u"B2=45352"_qs, u"B3=45366"_qs, u"B5=36525"_qs, u"C2=12.35"_qs, u"C3=1000.5"_qs, u"C5=0"_qs,
                u"D2=Oprava střechy\nčást druhá"_qs, u"D3=Oprava střechy\nčást druhá"_qs,
                u"D5=Oprava střechy\nčást druhá"_qs}));

        const Cell date = sheet.cells.value(QStringLiteral("B2"));
        // A date is a number cell, left untyped or typed n, whose style carries the report's
        // export format code.
        QVERIFY2(date.type.isEmpty() || date.type == u"n", qPrintable(date.type));
        QCOMPARE(sheet.numberFormats.value(date.style), QStringLiteral("dd.mm.yyyy"));
        const Cell price = sheet.cells.value(QStringLiteral("C3"));
        QVERIFY(price.type.isEmpty() || price.type == u"n");
        QCOMPARE(sheet.numberFormats.value(price.style), QStringLiteral("#,##0.00"));

        const int header = sheet.cells.value(QStringLiteral("A1")).style;
        QVERIFY(sheet.boldStyles.value(header));
        // QColor(0xf0, 0xf0, 0xf0) is written as the ARGB value FFF0F0F0.
        QCOMPARE(sheet.fillStyles.value(header), QStringLiteral("FFF0F0F0"));
        QVERIFY(!sheet.boldStyles.value(sheet.cells.value(QStringLiteral("A2")).style));

        // A single break after row 3, the last row of page 1.
        QCOMPARE(sheet.rowBreaks, QList<int>({3}));
        // Column A runs from the numbers to the dates, 102 px; the sheet keeps widths in characters.
        const double width = sheet.columnWidths.value(QStringLiteral("1")).toDouble();
        // Converts the width in characters back to pixels for a maximum digit width of 7 px, where
        // 18 is 128 / 7 truncated. The result must equal 102, the distance from x 38 to the dates
        // at x 140.
        QCOMPARE(int((256 * width + 18) / 256 * 7), 102);
    }

    void replacesAnExistingFileAndACancelLeavesNone()
    {
        QTemporaryDir dir;
        const QString path = TestFiles::write(dir.filePath(QStringLiteral("seznam.xlsx")), "older export");
        // An existing file that is not a spreadsheet at all is replaced, and write reports success
        // with an empty string.
        QCOMPARE(XlsxExport::write(orderList(), path), QString());
        QCOMPARE(readSheet(path).cells.value(QStringLiteral("A2")).value, QStringLiteral("Z-001"));

        const QString cancelled = dir.filePath(QStringLiteral("zrušeno.xlsx"));
        // Cancelling through the callback counts as success, with an empty error. The listing,
        // hidden files included, shows that no new or temporary file is left behind.
        QCOMPARE(XlsxExport::write(orderList(), cancelled, [](int, int) { return false; }), QString());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({u"seznam.xlsx"_qs}));
    }

    void aFailureSaysWhyAndLeavesNoFile_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QString>("reasonStart");
        // %1 becomes the temporary folder's path. Only the start of each message is fixed.
        QTest::addRow("folder not writable") << false << u"Do složky „%1/soubor“ nelze zapisovat: "_qs;
        QTest::addRow("disk full") << true << u"Soubor „%1/seznam.xlsx“ nelze uložit: "_qs;
    }

    void aFailureSaysWhyAndLeavesNoFile()
    {
        QFETCH(bool, fullDisk);
        QFETCH(QString, reasonStart);
        QTemporaryDir dir;
        // A folder that is a plain file cannot be written even by an administrator.
        TestFiles::write(dir.filePath(QStringLiteral("soubor")), "not a folder");
        const QString old = TestFiles::write(dir.filePath(QStringLiteral("seznam.xlsx")), "older export");
        // In the disk-full row the target is the existing file itself, which must come through
        // unchanged.
        const QString path = fullDisk ? old : dir.filePath(QStringLiteral("soubor/seznam.xlsx"));

        PreparedReport big = orderList();
        // Adding 200 copies of page 1 gives 202 pages, enough for the file to outgrow the
        // 2000-byte limit.
        for (int copy = 0; copy < 200; ++copy)
            big.pages.push_back(big.pages.front());
        QString error;
        {
            // Only the disk-full row sets the limit, and it ends with the block, before the checks
            // run.
            std::optional<FileSizeLimit> limit;
            if (fullDisk)
                limit.emplace(2000);
            error = XlsxExport::write(big, path);
        }
        // Only the start of the error is compared, since the rest of it comes from the system.
        QVERIFY2(error.startsWith(reasonStart.arg(dir.path())), qPrintable(error));
        // Neither row leaves a new or half-written file behind.
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({u"seznam.xlsx"_qs, u"soubor"_qs}));
        QCOMPARE(TestFiles::read(old), QByteArray("older export"));
    }
};

QTEST_MAIN(XlsxExportTest)
#include "XlsxExportTest.moc"
