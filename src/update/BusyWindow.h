#pragma once

#include <QFrame>

#include <memory>

namespace Ui {
class BusyWindow;
}

// A small frameless window on top of the others, centred on the screen, saying what the program
// is busy with while a moving bar shows that it still works.
class BusyWindow : public QFrame {
    Q_OBJECT

public:
    explicit BusyWindow(QWidget* parent = nullptr);
    ~BusyWindow() override;

    void setText(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::BusyWindow> m_ui;
};
