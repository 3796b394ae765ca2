// The order printout: preparing a nine-column order list of 10,000 orders against formatting the
// same cells into strings alone, 100,000 orders with the memory per page, and the PDF export
// against QPdfWriter drawing the same text items alone, all in the same run.

#include "BenchSupport.h"

#include "report/engine/PagePainter.h"
#include "report/engine/PdfExport.h"
#include "report/engine/ReportDataSource.h"
#include "report/engine/ReportEngine.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

namespace {
using BenchSupport::median;
using BenchSupport::seconds;

constexpr int kRuns = 3;

// One order row, with fields in the same order as kFields.
struct Order {
    qint64 id;
    QString zakazka, ico, nazev, popis;
    QDateTime od, dO;
    QString popis2;
    qint64 stredisko;
};

// These are the field names by index. value, fieldType, the column captions and the cell
// expressions all use this order.
const char* const kFields[]
    = {"id", "ZAKAZKA", "ICO", "NAZEVPODNI", "POPIS", "DATUMOD", "DATUMDO", "POPIS2", "STREDISKO"};

// An in-memory data source: all rows are built in the constructor and read by index.
class OrderRows : public ReportDataSource {
public:
    explicit OrderRows(int count)
    {
        const QStringList firms {"Stavby Novák s.r.o.", "Údržba zeleně Dvořák", "Kovovýroba Šťastný a syn",
            "Elektro Černý v.o.s.", "Truhlářství Růžička", "Žulové lomy Příbram a.s."};
        const QStringList works {"Rekonstrukce střechy a výměna okapů na bytovém domě", "Oprava fasády",
            "Dodávka a montáž ocelové konstrukce přístřešku pro automobily", "Revize elektroinstalace",
            "Výroba kuchyňské linky na míru včetně spotřebičů"};
        m_rows.reserve(count);
        // For i = 0 the row is id 1, zakazka "Z2020/00001", ico 10000000, the first firm and work,
        // start 1 Jan 2020, end 31 Jan and stredisko 100. Firms, works and start dates repeat
        // every 6, 5 and 1500 rows.
        for (int i = 0; i < count; ++i) {
            const QDateTime start(QDate(2020, 1, 1).addDays(i % 1500), QTime(0, 0));
            m_rows.push_back({i + 1, QStringLiteral("Z%1/%2").arg(2020 + i % 5).arg(i + 1, 5, 10, QChar(u'0')),
                QString::number(10000000 + i * 7), firms[i % firms.size()], works[i % works.size()], start,
                start.addDays(30 + i % 60), i % 3 ? QString() : QStringLiteral("Fakturovat po převzetí díla"),
                100 + i % 12});
        }
    }
    // This name must match the template's dataSetName and the frxDBDataset1 prefix in the cell
    // expressions.
    QString name() const override { return QStringLiteral("frxDBDataset1"); }
    int fieldCount() const override { return 9; }
    QString fieldName(int field) const override { return QString::fromLatin1(kFields[field]); }
    // id and stredisko are LongLong, the two dates are QDateTime, and every other field is a
    // string.
    QMetaType::Type fieldType(int field) const override
    {
        switch (field) {
        case 0:
        case 8:
            return QMetaType::LongLong;
        case 5:
        case 6:
            return QMetaType::QDateTime;
        default:
            return QMetaType::QString;
        }
    }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override
    {
        const Order& o = m_rows[row];
        switch (field) {
        case 0:
            return o.id;
        case 1:
            return o.zakazka;
        case 2:
            return o.ico;
        case 3:
            return o.nazev;
        case 4:
            return o.popis;
        case 5:
            return o.od;
        case 6:
            return o.dO;
        case 7:
            // Two rows in three have an empty popis2, and those come back as a null QVariant, not
            // an empty string.
            return o.popis2.isEmpty() ? QVariant() : QVariant(o.popis2);
        default:
            return o.stredisko;
        }
    }
    // Nothing to do here, because value reads any row directly by index.
    void moveTo(int) override { }

private:
    std::vector<Order> m_rows;
};

// The nine widths sum to 1067.
constexpr qreal kWidths[] = {50, 90, 80, 180, 230, 80, 80, 177, 80};
// Only NAZEVPODNI, POPIS and POPIS2 wrap.
constexpr bool kWrapped[] = {false, false, false, true, true, false, false, true, false};

ReportTemplate::Object memo(const QString& text, qreal left, qreal top, qreal width, qreal height)
{
    ReportTemplate::Object object;
    // The name comes from the rounded position: a memo at left 800, top 0 is Memo800_0.
    object.name = QStringLiteral("Memo%1_%2").arg(qRound(left)).arg(qRound(top));
    object.text = text;
    object.rect = QRectF(left, top, width, height);
    return object;
}

// Shaped as the default template: title, column titles on every page, nine columns a row on A4
// landscape, dates as dd.mm.yyyy, "Strana x z y".
ReportTemplate::Report orderList()
{
    using ReportTemplate::BandKind;
    ReportTemplate::Page page;
    // 297 × 210 mm with landscape set.
    page.paperMm = QSizeF(297, 210);
    page.landscape = true;
    // The helper names each band Band followed by the numeric value of its kind.
    auto band = [](BandKind kind, qreal top, qreal height) {
        ReportTemplate::Band b;
        b.kind = kind;
        b.top = top;
        b.height = height;
        b.name = QStringLiteral("Band%1").arg(int(kind));
        return b;
    };
    auto title = band(BandKind::ReportTitle, 0, 50);
    auto heading = memo(QStringLiteral("Seznam zakázek"), 0, 0, 600, 30);
    heading.font.pixelHeight = 24;
    heading.font.bold = true;
    // The title holds the heading and, 800 to the right, a print-date line.
    title.objects = {heading, memo(QStringLiteral("Vytištěno [Date]"), 800, 0, 247, 20)};
    auto header = band(BandKind::PageHeader, 60, 22);
    auto master = band(BandKind::MasterData, 90, 20);
    master.dataSetName = QStringLiteral("frxDBDataset1");
    qreal left = 0;
    // Each column adds a bold shaded caption to the page header and a data cell to the master band
    // at the same left edge. left accumulates the widths, so column 1 starts at 50, column 2 at
    // 140 and column 3 at 220.
    for (int i = 0; i < 9; ++i) {
        auto caption = memo(QString::fromLatin1(kFields[i]), left, 0, kWidths[i], 22);
        caption.font.bold = true;
        caption.frameLines = 15;
        caption.fill = QColor(0xf0, 0xf0, 0xf0);
        header.objects.push_back(caption);
        auto cell = memo(
            QStringLiteral("[frxDBDataset1.\"%1\"]").arg(QString::fromLatin1(kFields[i])), left, 0, kWidths[i], 20);
        cell.wordWrap = kWrapped[i];
        cell.stretchToBand = true;
        cell.frameLines = 15;
        // DATUMOD and DATUMDO get a date display format.
        if (i == 5 || i == 6)
            cell.displayFormat = {ReportTemplate::DisplayFormat::Kind::DateTime, QStringLiteral("dd.mm.yyyy"), u','};
        // id and STREDISKO are right-aligned.
        if (i == 0 || i == 8)
            cell.hAlign = Qt::AlignRight;
        master.objects.push_back(cell);
        left += kWidths[i];
    }
    auto footer = band(BandKind::PageFooter, 200, 24);
    footer.objects = {memo(QStringLiteral("Strana [Page#] z [TotalPages#]"), 900, 4, 147, 20)};
    page.bands = {title, header, master, footer};
    ReportTemplate::Report report;
    report.pages.push_back(page);
    return report;
}

// The baseline: the same cells as strings, nothing laid out.
std::size_t formatCells(const OrderRows& rows)
{
    // This reserves one string per cell: 90,000 for 10,000 rows.
    std::vector<QString> texts;
    texts.reserve(std::size_t(rows.rowCount()) * 9);
    for (int row = 0; row < rows.rowCount(); ++row) {
        for (int field = 0; field < 9; ++field) {
            const QVariant value = rows.value(row, field);
            // Dates use Qt's own pattern, where MM is the month. A null POPIS2 becomes an empty
            // string through toString.
            if (value.typeId() == QMetaType::QDateTime)
                texts.push_back(value.toDateTime().toString(QStringLiteral("dd.MM.yyyy")));
            else
                texts.push_back(value.toString());
        }
    }
    // The count is returned so the formatting has a result.
    return texts.size();
}

// The baseline of the export: QPdfWriter drawing the prepared texts alone, line by line.
void drawTextsAlone(const PreparedReport& report, const QString& path)
{
    QPdfWriter writer(path);
    // Drawing at 1200 dpi and scaling by 1200 / 96 = 12.5 maps the prepared items' 96-dpi
    // coordinates onto the device.
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    QPainter painter(&writer);
    painter.scale(1200 / 96.0, 1200 / 96.0);
    // A new page is started before every page except the first.
    for (std::size_t p = 0; p < report.pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        for (const PreparedItem& item : report.pages[p].items) {
            // Only text items are drawn. Frames, fills and any other kinds are left out.
            if (item.kind != PreparedItem::Kind::Text)
                continue;
            painter.setFont(report.fonts[item.font]);
            // Each line's baseline starts 12 below the item's top and 2 in from its left, and the
            // next line is 15 further down.
            qreal y = item.rect.top() + 12;
            for (const QStringView line : QStringView(item.text).tokenize(u'\n')) {
                painter.drawText(QPointF(item.rect.left() + 2, y), line.toString());
                y += 15;
            }
        }
    }
}

PreparedReport prepared(const ReportTemplate::Report& report, OrderRows& rows)
{
    // The report is prepared with this one data source and the current time as the print time.
    auto result = ReportEngine::prepare(report, {&rows}, QDateTime::currentDateTime());
    // On failure the errors are printed one per line and the program exits, since every later
    // figure needs a prepared report.
    if (!result.report) {
        std::fprintf(stderr, "prepare failed: %s\n", qPrintable(result.errors.join(u'\n')));
        std::exit(1);
    }
    // The prepared report is moved out of the result.
    return std::move(*result.report);
}

}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BenchSupport::prepare(app);
    const ReportTemplate::Report report = orderList();

    // The same 10,000 rows serve the prepare runs, the formatting baseline and the export.
    OrderRows tenThousand(10'000);
    std::vector<double> baseline, prepare;
    std::size_t pages10k = 0, memory10k = 0;
    for (int run = 0; run < kRuns; ++run) {
        baseline.push_back(seconds([&] { formatCells(tenThousand); }));
        // The timed span also covers memoryUsed and the destruction of the prepared report when
        // the lambda ends.
        prepare.push_back(seconds([&] {
            const PreparedReport done = prepared(report, tenThousand);
            pages10k = done.pages.size();
            memory10k = done.memoryUsed();
        }));
    }
    std::printf("prepare 10,000 orders: %.3f s (%zu pages); cells as strings alone: %.3f s; ratio %.2f "
                "(target <= 3, absolute <= 1 s)\n",
        median(prepare), pages10k, median(baseline), median(prepare) / median(baseline));

    {
        // The block frees the 100,000 rows and their prepared report before the export is
        // measured.
        OrderRows hundredThousand(100'000);
        std::size_t pages = 0, memory = 0;
        const double time = seconds([&] {
            const PreparedReport done = prepared(report, hundredThousand);
            pages = done.pages.size();
            memory = done.memoryUsed();
        });
        // Memory per page is printed for both sizes, so growth beyond the page count shows up in
        // the comparison.
        std::printf("prepare 100,000 orders: %.3f s, %zu pages, %.1f MB; per page %.1f kB (10,000 orders: %.1f kB)\n",
            time, pages, memory / 1e6, memory / 1e3 / pages, memory10k / 1e3 / pages10k);
    }

    // The report is prepared once, outside the timing, so both exports draw exactly the same
    // pages.
    const PreparedReport done = prepared(report, tenThousand);
    QTemporaryDir dir;
    std::vector<double> alone, exported;
    for (int run = 0; run < kRuns; ++run) {
        alone.push_back(seconds([&] { drawTextsAlone(done, dir.filePath("alone.pdf")); }));
        exported.push_back(seconds([&] {
            // A failed export is reported, but its time is still recorded.
            const QString error = PdfExport::write(done, dir.filePath("export.pdf"));
            if (!error.isEmpty())
                std::fprintf(stderr, "%s\n", qPrintable(error));
        }));
    }
    std::printf("PDF of 10,000 orders (%zu pages): %.3f s; QPdfWriter drawing the texts alone: %.3f s; ratio %.2f "
                "(target <= 2)\n",
        done.pages.size(), median(exported), median(alone), median(exported) / median(alone));
    return 0;
}
