// The spreadsheet export of an order list of 10,000 rows (nine cells a row, two typed dates and
// two numbers among them) against libxlsxwriter writing the same cells directly, in the same run
// and in the same constant-memory mode. The ratio must stay under 2.

#include "BenchSupport.h"

#include "report/engine/PreparedReport.h"
#include "report/engine/XlsxExport.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>
#include <vector>

namespace {
using BenchSupport::median;
using BenchSupport::seconds;

constexpr int kRows = 10000;
// 30 rows a page gives 334 pages for 10,000 rows; the last page holds 10.
constexpr int kRowsPerPage = 30;
constexpr int kRuns = 5;
constexpr qreal kRowHeight = 20;

struct Column {
    qreal left;
    qreal width;
};
// Each column starts where the previous one ends: 38 + 40 = 78, 78 + 70 = 148, and so on, up to
// 998 + 50 = 1048.
const Column kColumns[]
    = {{38, 40}, {78, 70}, {148, 70}, {218, 200}, {418, 220}, {638, 70}, {708, 70}, {778, 220}, {998, 50}};

struct Row {
    qlonglong id;
    QString number;
    QString ico;
    QString partner;
    QString description;
    QDate from;
    QDate to;
    QString note;
    qlonglong centre;
};

std::vector<Row> orders()
{
    std::vector<Row> rows;
    rows.reserve(kRows);
    // For i = 0 the row is id 1, number 2024-00001, ico 10000000, from 1 Jan and to 1 Feb 2024,
    // and centre 100. The dates repeat every 700 rows and the centres every 12.
    for (int i = 0; i < kRows; ++i)
        rows.push_back({i + 1, QStringLiteral("2024-%1").arg(i + 1, 5, 10, QChar(u'0')),
            QString::number(10000000 + i * 7), QStringLiteral("Stavební družstvo Žďár %1 s.r.o.").arg(i % 300),
            QStringLiteral("Oprava střechy a výměna oken, objekt č. %1").arg(i), QDate(2024, 1, 1).addDays(i % 700),
            QDate(2024, 2, 1).addDays(i % 700), QStringLiteral("Poznámka k zakázce %1").arg(i), 100 + i % 12});
    return rows;
}

// This builds the prepared report directly, without the engine, with the cells, positions and page
// breaks that writeDirectly also writes.
PreparedReport prepared(const std::vector<Row>& rows)
{
    PreparedReport report;
    report.fonts.emplace_back(QStringLiteral("Arial"));
    report.fonts.back().setPixelSize(13);
    // The single export format, index 0, is the one date cells refer to.
    report.exportFormats = {QStringLiteral("dd.mm.yyyy")};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i % kRowsPerPage == 0) {
            report.pages.emplace_back();
            // 1123 × 794 pixels is A4 landscape at 96 dpi.
            report.pages.back().size = {1123, 794};
        }
        const Row& row = rows[i];
        // Row tops run from 60 in steps of 20, so the 30th row of a page sits at 640.
        const qreal top = 60 + qreal(i % kRowsPerPage) * kRowHeight;
        // Typed values go only to id, the two dates and the centre. The other cells stay invalid
        // and carry only their text.
        const QVariant values[] = {row.id, {}, {}, {}, {}, row.from, row.to, {}, row.centre};
        const QString texts[] = {QString::number(row.id), row.number, row.ico, row.partner, row.description,
            row.from.toString(u"dd.MM.yyyy"), row.to.toString(u"dd.MM.yyyy"), row.note, QString::number(row.centre)};
        for (int c = 0; c < 9; ++c) {
            PreparedItem item;
            item.rect = {kColumns[c].left, top, kColumns[c].width, kRowHeight};
            item.text = texts[c];
            item.value = values[c];
            // Date cells point at export format 0. Every other cell gets -1.
            item.exportFormat = values[c].typeId() == QMetaType::QDate ? 0 : -1;
            item.color = Qt::black;
            report.pages.back().items.push_back(std::move(item));
        }
    }
    return report;
}

double sheetDate(QDate date)
{
    // This gives the spreadsheet serial day counted from 30 Dec 1899. For example, 1 Jan 2024
    // gives 45292.
    return double(QDate(1899, 12, 30).daysTo(date));
}

// What the export does at the least: the same cells, widths, rows and breaks, written directly.
void writeDirectly(const std::vector<Row>& rows, const QString& path)
{
    // The path bytes are kept in folder because options.tmpdir points into its buffer.
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options {};
    // Constant-memory mode writes rows in strictly increasing order and keeps its temporary files
    // in the output folder.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder.data();
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "dd.mm.yyyy");
    // Column widths in pixels are the same widths the prepared report uses.
    for (int c = 0; c < 9; ++c)
        worksheet_set_column_pixels(sheet, lxw_col_t(c), lxw_col_t(c), uint32_t(kColumns[c].width), nullptr);
    std::vector<lxw_row_t> breaks;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const auto r = lxw_row_t(i);
        // Breaks go before rows 30, 60 and so on, matching the 30-row pages, up to LXW_BREAKS_MAX
        // entries.
        if (i > 0 && i % kRowsPerPage == 0 && breaks.size() < LXW_BREAKS_MAX)
            breaks.push_back(r);
        // Each row's height is set before its cells, since rows are written once, in order.
        worksheet_set_row_pixels(sheet, r, uint32_t(kRowHeight), nullptr);
        worksheet_write_number(sheet, r, 0, double(row.id), nullptr);
        worksheet_write_string(sheet, r, 1, row.number.toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, r, 2, row.ico.toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, r, 3, row.partner.toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, r, 4, row.description.toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, r, 5, sheetDate(row.from), date);
        worksheet_write_number(sheet, r, 6, sheetDate(row.to), date);
        worksheet_write_string(sheet, r, 7, row.note.toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, r, 8, double(row.centre), nullptr);
    }
    // The trailing 0 ends the break list, which libxlsxwriter reads as zero-terminated.
    breaks.push_back(0);
    worksheet_set_h_pagebreaks(sheet, breaks.data());
    // Closing writes the file and frees the workbook. Any error there ends the benchmark.
    if (workbook_close(workbook) != LXW_NO_ERROR)
        qFatal("cannot write %s", qPrintable(path));
}
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const std::vector<Row> rows = orders();
    // The report is built once, outside the timing, so only the export itself is measured.
    const PreparedReport report = prepared(rows);
    const QString ours = dir.filePath(QStringLiteral("ours.xlsx"));
    const QString direct = dir.filePath(QStringLiteral("direct.xlsx"));

    std::vector<double> oursTimes;
    std::vector<double> directTimes;
    // Both writers run once in each run, one after the other, so they meet the same load of the
    // machine.
    for (int run = 0; run < kRuns; ++run) {
        oursTimes.push_back(seconds([&] {
            const QString error = XlsxExport::write(report, ours);
            if (!error.isEmpty())
                qFatal("%s", qPrintable(error));
        }));
        directTimes.push_back(seconds([&] { writeDirectly(rows, direct); }));
    }
    std::printf(
        "XLSX export of %d rows, 9 cells each, %zu pages (median of %d runs)\n", kRows, report.pages.size(), kRuns);
    std::printf("%12s %12s %12s %12s %7s\n", "ours ms", "direct ms", "ours bytes", "direct bytes", "ratio");
    // The ratio of the medians is the figure checked against the target of 2.
    const double ratio = median(oursTimes) / median(directTimes);
    std::printf("%12.1f %12.1f %12lld %12lld %7.2f  (target <= 2)\n", median(oursTimes) * 1000,
        median(directTimes) * 1000, QFileInfo(ours).size(), QFileInfo(direct).size(), ratio);
    return 0;
}
