/*
 * Writes a prepared report into one worksheet through libxlsxwriter in constant-memory mode, into
 * a temporary file beside the target that is synced and renamed over it at the end. write() drives
 * a SheetWriter, which must first set the column grid from the left edges of the text items on all
 * pages, then write each page as its own block of rows, then register the page breaks it gathered.
 * Styles turns each item's look into a CellStyle key and reuses the lxw_format already made for an
 * equal key. A scope guard removes the temporary file on every early return until the rename
 * succeeds.
 */
#include "report/engine/XlsxExport.h"

#include "common/BesideFile.h"
#include "report/engine/PreparedReport.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>
#include <tuple>

namespace XlsxExport {

namespace {

    // Edges closer than this are one column (or row): memos meant to line up rarely match to the pixel.
    constexpr qreal kEdgeTolerance = 2;
    // The sheet's limits: longer texts are cut, taller rows are capped, further breaks are refused.
    constexpr int kMaxCellText = 32767;
    constexpr int kMaxRowPixels = 545;
    constexpr int kMaxBreaks = LXW_BREAKS_MAX;

    // Known libxlsxwriter errors get a Czech reason; any other error falls back to the library's
    // own text from lxw_strerror.
    QString reasonOf(lxw_error error)
    {
        switch (error) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return QStringLiteral("nedostatek paměti");
        case LXW_ERROR_CREATING_XLSX_FILE:
        case LXW_ERROR_CREATING_TMPFILE:
            return QStringLiteral("soubor nelze vytvořit (chybí oprávnění k zápisu?)");
        case LXW_ERROR_READING_TMPFILE:
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            return QStringLiteral("zápis selhal (plný disk?)");
        default:
            return QString::fromUtf8(lxw_strerror(error));
        }
    }

    // The sorted edges with neighbours closer than the tolerance taken as the first of their run.
    std::vector<qreal> mergedEdges(std::vector<qreal> edges)
    {
        // Each edge is compared with the last kept edge, not with its sorted neighbour, so a long
        // chain is split: {10, 11.5, 13, 20} gives {10, 13, 20}, since 11.5 − 10 ≤ 2 is dropped
        // but 13 − 10 > 2 is kept.
        std::sort(edges.begin(), edges.end());
        std::vector<qreal> merged;
        for (const qreal edge : edges)
            if (merged.empty() || edge - merged.back() > kEdgeTolerance)
                merged.push_back(edge);
        return merged;
    }

    // Gives the index of the last merged edge that lies at most the tolerance beyond the position,
    // and clamps to 0 before the first edge. With edges {10, 13, 20}: 10 → 0, 19 → 2, 5 → 0.
    int edgeIndex(const std::vector<qreal>& edges, qreal position)
    {
        const auto after = std::upper_bound(edges.begin(), edges.end(), position + kEdgeTolerance);
        return std::max(0, int(after - edges.begin()) - 1);
    }

    // An empty text with no fill makes no column, row or cell, while a filled empty text still
    // becomes a blank coloured cell.
    bool isText(const PreparedItem& item)
    {
        return item.kind == PreparedItem::Kind::Text && (!item.text.isEmpty() || item.fill.isValid());
    }

    // Days since the sheet's epoch, the time of day as the fraction; dates are kept as printed, with
    // no time zone applied.
    double sheetDate(const QDateTime& moment)
    {
        // This epoch makes the day numbers match the spreadsheet's serials for dates after
        // February 1900: 2000-01-01 12:00 gives 36526.5.
        static const QDate epoch(1899, 12, 30);
        return double(epoch.daysTo(moment.date())) + moment.time().msecsSinceStartOfDay() / 86400000.0;
    }

    // Decimals a number format shows ("#,##0.00" → 2); -1 when it shows no fixed count.
    int decimalsOf(const QString& format)
    {
        // Counts only the 0 and # signs right after the first point: "0" → 0, "#,##0.00" → 2, an
        // empty format → -1. A date format such as "dd.mm.yyyy" yields 0 because a letter follows
        // its point.
        const qsizetype point = format.indexOf(u'.');
        if (point < 0)
            return format.contains(u'0') || format.contains(u'#') ? 0 : -1;
        int decimals = 0;
        for (qsizetype i = point + 1; i < format.size() && (format[i] == u'0' || format[i] == u'#'); ++i)
            ++decimals;
        return decimals;
    }

    // This is the key of a shared format. font and exportFormat index the report's fonts and
    // exportFormats, and -1 means no number format. Colours are kept without alpha, so equal RGB
    // values share one format.
    struct CellStyle {
        int font = 0;
        int exportFormat = -1;
        QRgb color = 0;
        QRgb fill = 0;
        bool filled = false;
        bool wrap = false;
        quint8 align = LXW_ALIGN_NONE;

        friend bool operator==(const CellStyle&, const CellStyle&) = default;
        friend size_t qHash(const CellStyle& style, size_t seed = 0)
        {
            return qHashMulti(
                seed, style.font, style.exportFormat, style.color, style.fill, style.filled, style.wrap, style.align);
        }
    };

    // Right takes precedence over centre, and centre over justify. Left and unset alignment both
    // map to the sheet's default.
    quint8 horizontalAlign(Qt::Alignment alignment)
    {
        if (alignment & Qt::AlignRight)
            return LXW_ALIGN_RIGHT;
        if (alignment & Qt::AlignHCenter)
            return LXW_ALIGN_CENTER;
        if (alignment & Qt::AlignJustify)
            return LXW_ALIGN_JUSTIFY;
        return LXW_ALIGN_NONE;
    }

    // libxlsxwriter colours are 0xRRGGBB, so the alpha byte is masked off.
    lxw_color_t sheetColor(QRgb rgb)
    {
        return lxw_color_t(rgb & 0xffffff);
    }

    // Formats are made once per look and shared by every cell that has it.
    class Styles {
    public:
        Styles(lxw_workbook* workbook, const PreparedReport& report)
            : m_workbook(workbook)
            , m_report(report)
        {
        }

        // A fill with zero alpha counts as no fill. A newline in the text turns on wrapping, so
        // that the lines stay apart in the cell.
        lxw_format* formatFor(const PreparedItem& item)
        {
            CellStyle style;
            style.font = item.font;
            style.exportFormat = item.exportFormat;
            style.color = item.color.isValid() ? item.color.rgb() & 0xffffff : 0;
            style.filled = item.fill.isValid() && item.fill.alpha() > 0;
            style.fill = style.filled ? item.fill.rgb() & 0xffffff : 0;
            style.wrap = item.text.contains(u'\n');
            style.align = horizontalAlign(item.alignment);
            // operator[] inserts a null pointer for an unseen key, and that slot receives the new
            // format, so each distinct look is created once.
            lxw_format*& format = m_formats[style];
            if (!format)
                format = make(style);
            return format;
        }

    private:
        // Font sizes in pixels become points by × 0.75 (16 px → 12 pt); a font without a pixel
        // size keeps the sheet's default size. Indices outside the report's lists are ignored.
        // Every format is aligned to the top, on top of any horizontal alignment.
        lxw_format* make(const CellStyle& style)
        {
            lxw_format* format = workbook_add_format(m_workbook);
            if (style.font >= 0 && style.font < int(m_report.fonts.size())) {
                const QFont& font = m_report.fonts[std::size_t(style.font)];
                format_set_font_name(format, font.family().toUtf8().constData());
                if (font.pixelSize() > 0)
                    format_set_font_size(format, font.pixelSize() * 0.75);
                if (font.bold())
                    format_set_bold(format);
                if (font.italic())
                    format_set_italic(format);
            }
            if (style.color != 0)
                format_set_font_color(format, sheetColor(style.color));
            if (style.filled) {
                format_set_pattern(format, LXW_PATTERN_SOLID);
                format_set_bg_color(format, sheetColor(style.fill));
            }
            if (style.exportFormat >= 0 && style.exportFormat < int(m_report.exportFormats.size()))
                format_set_num_format(
                    format, m_report.exportFormats[std::size_t(style.exportFormat)].toUtf8().constData());
            if (style.wrap)
                format_set_text_wrap(format);
            if (style.align != LXW_ALIGN_NONE)
                format_set_align(format, style.align);
            format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
            return format;
        }

        lxw_workbook* m_workbook;
        const PreparedReport& m_report;
        QHash<CellStyle, lxw_format*> m_formats;
    };

    struct Cell {
        int row;
        int column;
        const PreparedItem* item;
    };

    // Writes one worksheet. All pages share the column grid in m_columns, while each page's rows
    // start at m_nextRow, below the previous page's rows.
    class SheetWriter {
    public:
        SheetWriter(lxw_workbook* workbook, const PreparedReport& report)
            : m_sheet(workbook_add_worksheet(workbook, nullptr))
            , m_report(report)
            , m_styles(workbook, report)
        {
        }

        lxw_error setColumns()
        {
            std::vector<qreal> lefts;
            for (const PreparedPage& page : m_report.pages)
                for (const PreparedItem& item : page.items)
                    if (isText(item))
                        lefts.push_back(item.rect.left());
            // Columns come from all pages together, so a column lines up down the whole sheet.
            m_columns = mergedEdges(std::move(lefts));
            std::vector<qreal> rights(m_columns.size(), 0);
            for (const PreparedPage& page : m_report.pages)
                for (const PreparedItem& item : page.items)
                    if (isText(item)) {
                        // Each item widens the column its left edge maps to; only the last
                        // column's width uses these maxima.
                        qreal& right = rights[std::size_t(edgeIndex(m_columns, item.rect.left()))];
                        right = std::max(right, item.rect.right());
                    }
            // A column reaches to the next one; the last one is as wide as its widest text.
            for (std::size_t column = 0; column < m_columns.size(); ++column) {
                // Example: columns at {10, 130} with the widest right edge in the last column at
                // 250 give widths of 120 and 120 pixels; a width of at least 1 pixel is kept.
                const qreal end = column + 1 < m_columns.size() ? m_columns[column + 1] : rights[column];
                const auto pixels = uint32_t(std::max<qreal>(1, std::round(end - m_columns[column])));
                if (const lxw_error error
                    = worksheet_set_column_pixels(m_sheet, lxw_col_t(column), lxw_col_t(column), pixels, nullptr))
                    return error;
            }
            return LXW_NO_ERROR;
        }

        // Rows are this page's own merged top edges. A page with no text adds neither rows nor a
        // break.
        lxw_error writePage(const PreparedPage& page)
        {
            std::vector<qreal> tops;
            for (const PreparedItem& item : page.items)
                if (isText(item))
                    tops.push_back(item.rect.top());
            const std::vector<qreal> rows = mergedEdges(std::move(tops));
            if (rows.empty())
                return LXW_NO_ERROR;

            std::vector<Cell> cells;
            for (const PreparedItem& item : page.items)
                if (isText(item))
                    cells.push_back({edgeIndex(rows, item.rect.top()), edgeIndex(m_columns, item.rect.left()), &item});
            // Rows must be written in order: the sheet keeps only the current one in memory.
            std::stable_sort(cells.begin(), cells.end(),
                [](const Cell& a, const Cell& b) { return std::tie(a.row, a.column) < std::tie(b.row, b.column); });

            // A break is placed at the first row of every page after the first that has rows, so
            // each report page prints as its own sheet page.
            if (m_nextRow > 0 && m_breaks.size() < std::size_t(kMaxBreaks))
                m_breaks.push_back(lxw_row_t(m_nextRow));
            for (auto cell = cells.begin(); cell != cells.end();) {
                // Cells are grouped by row. The row is as tall as its tallest item, at least 1
                // pixel and at most kMaxRowPixels.
                const auto rowEnd = std::find_if(cell, cells.end(), [&](const Cell& c) { return c.row != cell->row; });
                qreal height = 1;
                for (auto it = cell; it != rowEnd; ++it)
                    height = std::max(height, it->item->rect.height());
                // Page rows are offset into sheet rows: with m_nextRow 12 and page row 3, the cell
                // goes to sheet row 15.
                const auto row = lxw_row_t(m_nextRow + cell->row);
                if (const lxw_error error = worksheet_set_row_pixels(
                        m_sheet, row, uint32_t(std::min<qreal>(kMaxRowPixels, std::round(height))), nullptr))
                    return error;
                // Items that map to the same row and column are handed to writeCell as one group.
                for (; cell != rowEnd;) {
                    const auto cellEnd
                        = std::find_if(cell, rowEnd, [&](const Cell& c) { return c.column != cell->column; });
                    if (const lxw_error error = writeCell(row, lxw_col_t(cell->column), cell, cellEnd))
                        return error;
                    cell = cellEnd;
                }
            }
            // Each merged top edge produces at least one cell, so the page occupies exactly
            // rows.size() sheet rows.
            m_nextRow += int(rows.size());
            return LXW_NO_ERROR;
        }

        lxw_error setBreaks()
        {
            if (m_breaks.empty())
                return LXW_NO_ERROR;
            // The list must end with a 0, which libxlsxwriter reads as its end; a copy keeps
            // m_breaks unchanged.
            std::vector<lxw_row_t> breaks = m_breaks;
            breaks.push_back(0);
            return worksheet_set_h_pagebreaks(m_sheet, breaks.data());
        }

    private:
        // Texts that fall into one cell are joined rather than one overwriting the other.
        lxw_error writeCell(lxw_row_t row, lxw_col_t column, std::vector<Cell>::const_iterator first,
            std::vector<Cell>::const_iterator end)
        {
            // The group's style comes from its first item. A typed number or date is written only
            // for a lone item; otherwise the texts are joined with spaces and empty ones are
            // skipped, so "Total", "" and "12" give "Total 12".
            const PreparedItem& item = *first->item;
            lxw_format* format = m_styles.formatFor(item);
            if (end - first == 1 && !item.value.isNull()) {
                if (const std::optional<double> number = numberOf(item))
                    return worksheet_write_number(m_sheet, row, column, *number, format);
            }
            QString text = item.text;
            for (auto it = first + 1; it != end; ++it)
                if (!it->item->text.isEmpty())
                    text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + it->item->text;
            // A blank cell still carries its format, so a fill with no text stays visible.
            if (text.isEmpty())
                return worksheet_write_blank(m_sheet, row, column, format);
            // The text is cut to kMaxCellText UTF-16 units before it is converted to UTF-8.
            return worksheet_write_string(m_sheet, row, column, text.left(kMaxCellText).toUtf8().constData(), format);
        }

        // Dates become day serials and the numeric types become doubles; strings and any other
        // types return nullopt and are written as text. NaN and infinity also fall back to the
        // printed text.
        std::optional<double> numberOf(const PreparedItem& item) const
        {
            switch (item.value.typeId()) {
            case QMetaType::QDate:
                return sheetDate(item.value.toDate().startOfDay());
            case QMetaType::QDateTime:
                return sheetDate(item.value.toDateTime());
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Double:
            case QMetaType::Float: {
                const double value = item.value.toDouble();
                if (!std::isfinite(value))
                    return std::nullopt;
                // Rounded as printed, so that a sum in the sheet equals the sum of the printed values.
                const int decimals = item.exportFormat >= 0 && item.exportFormat < int(m_report.exportFormats.size())
                    ? decimalsOf(m_report.exportFormats[std::size_t(item.exportFormat)])
                    : -1;
                if (decimals < 0)
                    return value;
                // Example: 12.3456 with "#,##0.00" becomes "12.35" and then 12.35.
                return QString::number(value, 'f', decimals).toDouble();
            }
            default:
                return std::nullopt;
            }
        }

        lxw_worksheet* m_sheet;
        const PreparedReport& m_report;
        Styles m_styles;
        std::vector<qreal> m_columns;
        std::vector<lxw_row_t> m_breaks;
        int m_nextRow = 0;
    };

}

// Every failure message names the target; an empty string means written or cancelled.
QString write(const PreparedReport& report, const QString& path, const ExportProgress& progress)
{
    const QFileInfo target(path);
    const auto failure = [&](const QString& reason) {
        return QStringLiteral("Soubor %1 nelze uložit: %2.").arg(BesideFile::quoted(target.absoluteFilePath()), reason);
    };

    QFile temporary;
    if (!BesideFile::create(temporary, path))
        return QStringLiteral("Do složky %1 nelze zapisovat: %2.")
            .arg(BesideFile::quoted(target.absolutePath()), temporary.errorString());
    // The file is closed because libxlsxwriter opens it again by name. The guard deletes it on
    // every return until it is dismissed.
    temporary.close();
    auto removeTemporary = qScopeGuard([&temporary] { temporary.remove(); });

    // Rows go to scratch files as they are written, so a long report needs little memory; the
    // scratch files sit beside the target, not in a /tmp that may live in memory, and a full disk
    // there fails the export rather than cutting the sheet short.
    QByteArray scratchFolder = QFile::encodeName(target.absolutePath());
    // options.tmpdir points into scratchFolder, which has to outlive workbook_close.
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = scratchFolder.data();
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(temporary.fileName()).constData(), &options);
    // workbook_new_opt returns null on failure, and that failure is reported as lack of memory.
    if (!workbook)
        return failure(reasonOf(LXW_ERROR_MEMORY_MALLOC_FAILED));

    lxw_error error = LXW_NO_ERROR;
    bool cancelled = false;
    {
        // SheetWriter holds format pointers owned by the workbook, so it goes out of scope before
        // workbook_close frees them.
        SheetWriter sheet(workbook, report);
        error = sheet.setColumns();
        const int pageCount = int(report.pages.size());
        // Writing stops at the first error. Progress is reported after each page as a count from
        // 1, and a false answer cancels.
        for (int page = 0; page < pageCount && error == LXW_NO_ERROR; ++page) {
            error = sheet.writePage(report.pages[std::size_t(page)]);
            if (progress && !progress(page + 1, pageCount)) {
                cancelled = true;
                break;
            }
        }
        if (error == LXW_NO_ERROR)
            error = sheet.setBreaks();
    }
    // Closing also frees the workbook, so it is closed even when the file is not wanted.
    const lxw_error closed = workbook_close(workbook);
    // A cancelled export returns an empty string and leaves the guard to remove the temporary
    // file. An error from writing takes precedence over the close result.
    if (cancelled)
        return {};
    if (error == LXW_NO_ERROR)
        error = closed;
    if (error != LXW_NO_ERROR)
        return failure(reasonOf(error));
    // libxlsxwriter wrote and closed the file through a handle of its own.
    if (!temporary.open(QIODevice::ReadWrite) || !BesideFile::syncToDisk(temporary))
        return failure(BesideFile::lastSystemError());
    temporary.close();

    std::error_code renameError;
    // The rename replaces an existing target.
    std::filesystem::rename(
        QFileInfo(temporary.fileName()).filesystemFilePath(), target.filesystemAbsoluteFilePath(), renameError);
    if (renameError)
        return failure(QString::fromStdString(renameError.message()));
    // The temporary name no longer refers to a file, so the guard must not run after the rename.
    removeTemporary.dismiss();
    return {};
}

}
