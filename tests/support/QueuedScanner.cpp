/*
 * Plays back queued page widths as scans: each acquirePage() counts the call, runs beforePage and
 * takes the next width.
 */
#include "QueuedScanner.h"

#include "TestFiles.h"

#include <QImage>

void QueuedScanner::chooseDevice(QWidget*)
{
    ++chosen;
}

bool QueuedScanner::acquirePage(const QString& bitmapPath, QWidget*)
{
    ++acquired;
    if (beforePage)
        beforePage();
    // An empty queue reads as 0, a cancelled scan.
    const int width = widths.isEmpty() ? 0 : widths.takeFirst();
    if (width == 0)
        return false;
    if (width < 0) {
        TestFiles::write(bitmapPath, "BM but no bitmap");
        return true;
    }
    QImage page(width, 300, QImage::Format_Mono);
    page.fill(1);
    return page.save(bitmapPath, "BMP");
}
