/*
 * Converts between page coordinates (96-dpi pixels) and viewport coordinates through a zoom and an
 * origin offset. It also derives band, title strip and object rectangles from a page's paper size
 * and millimetre margins. The static helpers work from the page alone.
 */
#include "report/designer/CanvasGeometry.h"

#include <cmath>

CanvasGeometry::CanvasGeometry(QPointF origin, qreal zoom)
    : m_origin(origin)
    , m_zoom(zoom)
{
}

QPointF CanvasGeometry::toView(QPointF page) const
{
    return m_origin + page * m_zoom;
}

QRectF CanvasGeometry::toView(const QRectF& page) const
{
    return QRectF(toView(page.topLeft()), page.size() * m_zoom);
}

QPointF CanvasGeometry::toPage(QPointF view) const
{
    // Inverse of toView: with origin (100, 50) and zoom 2, view point (300, 250) maps to page
    // (100, 100).
    return (view - m_origin) / m_zoom;
}

QSizeF CanvasGeometry::pageSize(const ReportTemplate::Page& page)
{
    QSizeF size = page.paperMm * pixelsPerMm;
    qreal bottom = 0;
    for (const ReportTemplate::Band& band : page.bands)
        bottom = std::max(bottom, bandRect(page, band).bottom());
    // Width stays the paper's; height grows to the lowest band bottom plus the bottom margin when
    // that exceeds the paper.
    size.setHeight(std::max(size.height(), bottom + page.marginsMm.bottom() * pixelsPerMm));
    return size;
}

QPointF CanvasGeometry::printableOrigin(const ReportTemplate::Page& page)
{
    return QPointF(page.marginsMm.left(), page.marginsMm.top()) * pixelsPerMm;
}

qreal CanvasGeometry::printableWidth(const ReportTemplate::Page& page)
{
    return (page.paperMm.width() - page.marginsMm.left() - page.marginsMm.right()) * pixelsPerMm;
}

QRectF CanvasGeometry::bandRect(const ReportTemplate::Page& page, const ReportTemplate::Band& band)
{
    const QPointF origin = printableOrigin(page);
    // A band's Top counts from the top margin, so it is added to the printable origin's y; its
    // width is always the printable width.
    return QRectF(origin.x(), origin.y() + band.top, printableWidth(page), band.height);
}

QRectF CanvasGeometry::stripRect(const ReportTemplate::Page& page, const ReportTemplate::Band& band)
{
    const QRectF area = bandRect(page, band);
    return QRectF(area.left(), area.top() - stripHeight, area.width(), stripHeight);
}

QRectF CanvasGeometry::objectRect(
    const ReportTemplate::Page& page, const ReportTemplate::Band& band, const ReportTemplate::Object& object)
{
    return object.rect.translated(bandRect(page, band).topLeft());
}

qreal CanvasGeometry::snap(qreal value, qreal step)
{
    // For example, value 13 with step 4 gives round(3.25) * 4 = 12; a negative step also returns
    // the value unchanged.
    return step > 0 ? std::round(value / step) * step : value;
}

QPointF CanvasGeometry::snap(QPointF point, qreal step)
{
    return QPointF(snap(point.x(), step), snap(point.y(), step));
}
