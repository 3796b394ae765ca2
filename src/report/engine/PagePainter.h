#pragma once

#include <QRectF>

#include <vector>

class QPainter;
struct PreparedReport;

// The one painter of prepared pages, for screen, printer, PDF and the designer. The painter's
// coordinates are taken as pixels at 96 dpi: a caller drawing on another device scales first.
namespace PagePainter {

// Draws the page's items (not the paper). Highlights (find hits) are filled under their text.
void paint(QPainter& painter, const PreparedReport& report, int page, const std::vector<QRectF>& highlights = {});

// The scale that maps 96-dpi pixels onto a device of that resolution.
inline qreal scaleFor(int deviceDpi)
{
    return deviceDpi / 96.0;
}

}
