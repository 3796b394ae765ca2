/*
 * Paints a millimetre ruler whose scale the canvas sets through setScale: where zero lies and the
 * pixels per millimetre at the current zoom. setScale repaints only when either value changes.
 * paintEvent fills the background, draws ticks whose density and number spacing follow
 * pixelsPerMm, then a separator line along the edge facing the viewport.
 */
#include "report/designer/CanvasRuler.h"

#include <QPainter>

#include <cmath>

CanvasRuler::CanvasRuler(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , m_orientation(orientation)
{
    // The paint event fills the whole rect itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CanvasRuler::setScale(qreal zeroAt, qreal pixelsPerMm)
{
    if (zeroAt == m_zeroAt && pixelsPerMm == m_pixelsPerMm)
        return;
    m_zeroAt = zeroAt;
    m_pixelsPerMm = pixelsPerMm;
    update();
}

void CanvasRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int length = horizontal ? width() : height();
    painter.setPen(palette().color(QPalette::WindowText));
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);

    // Millimetre ticks only where they stay apart; at small zooms every fifth or tenth.
    const int step = m_pixelsPerMm >= 3 ? 1 : m_pixelsPerMm >= 0.6 ? 5 : 10;
    // Numbers every 10 mm, fewer when they would run into each other.
    const int numberStep = m_pixelsPerMm * 10 >= 28 ? 10 : m_pixelsPerMm * 20 >= 28 ? 20 : 50;
    // The first tick is the multiple of step at or before the widget's edge and may be negative:
    // zeroAt 40 at 2 px/mm gives step 5 and floor(-40 / 2 / 5) = -4, so -20 mm.
    const int first = int(std::floor(-m_zeroAt / m_pixelsPerMm / step)) * step;
    const int last = int(std::ceil((length - m_zeroAt) / m_pixelsPerMm));
    for (int mm = first; mm <= last; mm += step) {
        const qreal at = m_zeroAt + mm * m_pixelsPerMm;
        // Half the thickness at every 10 mm, a third at 5 mm, a fifth otherwise; with thickness
        // 22, integer division gives 11, 7 and 4 pixels.
        const int tick = mm % 10 == 0 ? thickness / 2 : mm % 5 == 0 ? thickness / 3 : thickness / 5;
        if (horizontal)
            painter.drawLine(QLineF(at, thickness - tick, at, thickness));
        else
            painter.drawLine(QLineF(thickness - tick, at, thickness, at));
        // The margin carries ticks only: a number there would be read as a second zero.
        if (mm % numberStep != 0 || mm < 0)
            continue;
        const QString label = QString::number(mm);
        if (horizontal) {
            painter.drawText(QPointF(at + 2, 10), label);
        } else {
            painter.save();
            painter.translate(10, at - 2);
            painter.rotate(-90);
            painter.drawText(QPointF(0, 0), label);
            painter.restore();
        }
    }
    painter.setPen(palette().color(QPalette::Mid));
    if (horizontal)
        painter.drawLine(0, height() - 1, width(), height() - 1);
    else
        painter.drawLine(width() - 1, 0, width() - 1, height());
}
