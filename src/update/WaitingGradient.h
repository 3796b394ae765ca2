#pragma once

#include <QTimer>
#include <QWidget>

// A bar that shows work in progress without a measure of it: a short gradient from the bar's
// background to black moves along it and starts again at the left.
class WaitingGradient : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGradientWidth = 50;
    static constexpr int kStepMs = 15;

    explicit WaitingGradient(QWidget* parent = nullptr);

    // Where the gradient's dark end is, in pixels from the bar's left edge.
    int position() const { return m_position; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void step();

    QTimer m_timer;
    int m_position = 0;
};
