/*
 * Derives a printer or PDF page layout from a prepared page's pixel size, and estimates the bytes
 * a prepared report holds. The estimate counts vector capacities, image bytes and each distinct
 * string buffer once.
 */
#include "report/engine/PreparedReport.h"

#include "report/engine/ReportTemplate.h"

#include <unordered_set>

QPageLayout PreparedPage::layout() const
{
    // ReportTemplate::pixels takes millimetres, so dividing by the pixels of one millimetre turns
    // the whole size back into millimetres.
    const QSizeF mm = size / ReportTemplate::pixels(1);
    return QPageLayout(QPageSize(landscape() ? mm.transposed() : mm, QPageSize::Millimeter, {}, QPageSize::FuzzyMatch),
        landscape() ? QPageLayout::Landscape : QPageLayout::Portrait, {});
}

std::size_t PreparedReport::memoryUsed() const
{
    std::size_t bytes = sizeof(PreparedReport);
    // Texts repeated on every page (headers, footers) share their data: counted once.
    std::unordered_set<const void*> texts;
    const auto textBytes = [&texts](const QString& text) -> std::size_t {
        // A string is identified by its data pointer, so implicitly shared copies collapse into
        // one entry, and each later sight of the same buffer adds 0.
        if (text.isEmpty() || !texts.insert(text.constData()).second)
            return 0;
        // The buffer's capacity in UTF-16 units plus one for the terminator, plus room for two
        // qsizetype counters.
        return sizeof(char16_t) * std::size_t(text.capacity() + 1) + 2 * sizeof(qsizetype);
    };
    bytes += pages.capacity() * sizeof(PreparedPage);
    for (const PreparedPage& page : pages) {
        bytes += page.items.capacity() * sizeof(PreparedItem);
        for (const PreparedItem& item : page.items)
            bytes += textBytes(item.text);
    }
    bytes += fonts.capacity() * sizeof(QFont);
    bytes += images.capacity() * sizeof(QImage);
    for (const QImage& image : images)
        bytes += std::size_t(image.sizeInBytes());
    bytes += exportFormats.capacity() * sizeof(QString);
    for (const QString& format : exportFormats)
        bytes += textBytes(format);
    return bytes;
}
