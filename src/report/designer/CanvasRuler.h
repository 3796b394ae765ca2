#pragma once

#include <QWidget>

// A millimetre ruler beside the canvas's viewport: a tick every millimetre, longer ones every
// five, a number every ten, scaled with the zoom.
class CanvasRuler : public QWidget {
    Q_OBJECT

public:
    static constexpr int thickness = 22;

    CanvasRuler(Qt::Orientation orientation, QWidget* parent = nullptr);

    // zeroAt: where 0 mm lies in the ruler's own coordinates; pixelsPerMm: at the current zoom.
    void setScale(qreal zeroAt, qreal pixelsPerMm);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
    qreal m_zeroAt = 0;
    qreal m_pixelsPerMm = 1;
};
