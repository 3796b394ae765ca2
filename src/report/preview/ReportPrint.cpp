/*
 * Prints a clamped page range on a QPrinter within a single QPainter session. Each page is scaled
 * from its own pixels to printer resolution, reduced further when it would overflow the paint
 * rect. Copies the printer cannot make itself are looped here. Progress is reported after each
 * sheet, and a false reply aborts the job.
 */
#include "report/preview/ReportPrint.h"

#include "report/engine/PagePainter.h"
#include "report/engine/PreparedReport.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace ReportPrint {

namespace {
    void turnFor(QPrinter& printer, const PreparedPage& page)
    {
        printer.setPageOrientation(page.layout().orientation());
    }

    QString failure(const QPrinter& printer)
    {
        return QStringLiteral("Tisk na tiskárnu „%1“ se nezdařil.")
            .arg(printer.printerName().isEmpty() ? printer.outputFileName() : printer.printerName());
    }
}

QString print(const PreparedReport& report, QPrinter& printer, int first, int last, const ExportProgress& progress)
{
    first = std::max(first, 0);
    // With 3 pages, -2..9 becomes 0..2; a range left empty prints nothing and returns an empty
    // string.
    last = std::min(last, int(report.pages.size()) - 1);
    if (first > last)
        return {};
    // Printer cannot copy and two copies requested, pages 0..4: total is 10 sheets.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    const int total = copies * (last - first + 1);

    // The first sheet takes its orientation when the painter begins, so it is set before begin().
    turnFor(printer, report.pages[std::size_t(first)]);
    QPainter painter;
    if (!painter.begin(&printer))
        return failure(printer);
    int done = 0;
    for (int copy = 0; copy < copies; ++copy) {
        for (int page = first; page <= last; ++page) {
            const PreparedPage& prepared = report.pages[std::size_t(page)];
            // A new orientation takes effect with the next sheet.
            if (done > 0) {
                turnFor(printer, prepared);
                if (!printer.newPage()) {
                    painter.end();
                    return failure(printer);
                }
            }
            // Paint rect in device pixels at the printer's resolution.
            const QSizeF room = printer.pageLayout().paintRectPixels(printer.resolution()).size();
            qreal scale = PagePainter::scaleFor(printer.resolution());
            if (!prepared.size.isEmpty())
                scale = std::min({scale, room.width() / prepared.size.width(), room.height() / prepared.size.height()});
            painter.save();
            painter.scale(scale, scale);
            PagePainter::paint(painter, report, page);
            painter.restore();
            ++done;
            if (progress && !progress(done, total)) {
                // Abort drops the job; cancelling returns an empty string, like success.
                printer.abort();
                painter.end();
                return {};
            }
        }
    }
    // end() can still fail while the job is finished off, so its result is checked.
    if (!painter.end())
        return failure(printer);
    return {};
}

}
