#pragma once

#include "report/engine/ReportTemplate.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// How the design page maps onto the canvas's viewport at a zoom, where its bands and their title
// strips lie on it, and the grid that positions snap to. Page coordinates are 96-dpi pixels from
// the paper's top left corner; a band's Top counts from the top margin.
class CanvasGeometry {
public:
    static constexpr qreal pixelsPerMm = ReportTemplate::pixels(1);
    // The room above each band for its title strip; new bands leave it free.
    static constexpr qreal stripHeight = 20;

    CanvasGeometry() = default;
    // origin: the viewport point where the paper's top left corner is drawn.
    CanvasGeometry(QPointF origin, qreal zoom);

    QPointF origin() const { return m_origin; }
    qreal zoom() const { return m_zoom; }

    QPointF toView(QPointF page) const;
    QRectF toView(const QRectF& page) const;
    QPointF toPage(QPointF view) const;

    // The paper, made taller when the bands reach below it.
    static QSizeF pageSize(const ReportTemplate::Page& page);
    // The printable area's top left corner.
    static QPointF printableOrigin(const ReportTemplate::Page& page);
    static qreal printableWidth(const ReportTemplate::Page& page);
    static QRectF bandRect(const ReportTemplate::Page& page, const ReportTemplate::Band& band);
    static QRectF stripRect(const ReportTemplate::Page& page, const ReportTemplate::Band& band);
    // An object's rect on the page; a line's zero-sized side stays zero.
    static QRectF objectRect(
        const ReportTemplate::Page& page, const ReportTemplate::Band& band, const ReportTemplate::Object& object);

    // To the nearest multiple of the step; a step of zero leaves the value.
    static qreal snap(qreal value, qreal step);
    static QPointF snap(QPointF point, qreal step);

private:
    QPointF m_origin;
    qreal m_zoom = 1;
};
