/*
 * Paints a busy bar whose gradient moves one pixel per timer step from the left edge until it has
 * passed the right edge, then starts over.
 */
#include "update/WaitingGradient.h"

#include <QLinearGradient>
#include <QPainter>

WaitingGradient::WaitingGradient(QWidget* parent)
    : QWidget(parent)
{
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, &WaitingGradient::step);
    m_timer.start();
}

void WaitingGradient::step()
{
    // The dark end runs from the left edge until the whole gradient has left the bar.
    m_position = m_position >= width() + kGradientWidth ? 0 : m_position + 1;
    update();
}

void WaitingGradient::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    painter.fillRect(rect(), face);
    // The gradient ends at m_position, so while it is below kGradientWidth the light end lies left
    // of the bar and is clipped.
    QLinearGradient gradient(m_position - kGradientWidth, 0, m_position, 0);
    gradient.setColorAt(0, face);
    gradient.setColorAt(1, Qt::black);
    painter.fillRect(QRect(m_position - kGradientWidth, 0, kGradientWidth, height()), gradient);
}
