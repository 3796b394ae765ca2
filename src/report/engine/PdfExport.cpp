/*
 * Writes every page of a prepared report into a PDF through QSaveFile, so the target path only
 * gets the finished document. Each page takes its own page layout, and the painter is scaled from
 * 96-dpi pixels to the writer's resolution before PagePainter draws. The function returns an empty
 * string on success and on cancellation, and a message otherwise.
 */
#include "report/engine/PdfExport.h"

#include "common/BesideFile.h"
#include "report/engine/PagePainter.h"
#include "report/engine/PreparedReport.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace PdfExport {

namespace {

    // Fine enough that positions rounded to the device do not move the text.
    constexpr int kResolution = 1200;

    QString failure(const QString& path, const QString& reason)
    {
        return QStringLiteral("PDF %1 nelze zapsat: %2.").arg(BesideFile::quoted(path), reason);
    }

}

QString write(const PreparedReport& report, const QString& path, const ExportProgress& progress)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(path, file.errorString());

    QPdfWriter writer(&file);
    // At 1200 dpi the scale applied below is 1200 / 96 = 12.5.
    writer.setResolution(kResolution);
    writer.setCreator(QStringLiteral("vorlany"));
    writer.setTitle(QFileInfo(path).completeBaseName());
    // The first page's layout must be set before the painter begins; later pages set theirs just
    // before newPage.
    if (!report.pages.empty())
        writer.setPageLayout(report.pages.front().layout());

    QPainter painter;
    if (!painter.begin(&writer)) {
        // Cancelling discards the temporary file, so a failed start leaves nothing at the path.
        file.cancelWriting();
        return failure(
            path, file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("chyba zápisu"));
    }
    const int pageCount = int(report.pages.size());
    for (int page = 0; page < pageCount; ++page) {
        if (page > 0) {
            writer.setPageLayout(report.pages[page].layout());
            writer.newPage();
        }
        // Without save and restore the scale would compound: the second page would be drawn at
        // 12.5 × 12.5.
        painter.save();
        painter.scale(PagePainter::scaleFor(kResolution), PagePainter::scaleFor(kResolution));
        PagePainter::paint(painter, report, page);
        painter.restore();
        // Progress is reported after each finished page. A false return ends the painter and
        // discards the file, and an empty result tells the caller there is no error to show.
        if (progress && !progress(page + 1, pageCount)) {
            painter.end();
            file.cancelWriting();
            return {};
        }
    }
    // The painter must end, finishing the PDF, before commit renames the file into place.
    painter.end();
    // A failed write leaves its reason on the file; commit refuses then and removes the rest.
    if (!file.commit())
        return failure(path, file.errorString());
    return {};
}

}
