#pragma once

#include <QFrame>

#include <memory>

namespace Ui {
class BusyWindow;
}

// A small frameless window on top of the others, centred on the screen, saying what the program
// is busy with while a moving bar shows that it still works. It is modal, so the other windows
// wait; its "Zrušit" (or Esc) asks for the work to be given up.
class BusyWindow : public QFrame {
    Q_OBJECT

public:
    explicit BusyWindow(QWidget* parent = nullptr);
    ~BusyWindow() override;

    void setText(const QString& text);

signals:
    void cancelRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::BusyWindow> m_ui;
};
