#include "update/BusyWindow.h"

#include "ui_BusyWindow.h"

#include "widgets/ScreenPlacement.h"

BusyWindow::BusyWindow(QWidget* parent)
    : QFrame(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_ui(std::make_unique<Ui::BusyWindow>())
{
    m_ui->setupUi(this);
}

BusyWindow::~BusyWindow() = default;

void BusyWindow::setText(const QString& text)
{
    m_ui->Label1->setText(text);
}

void BusyWindow::showEvent(QShowEvent* event)
{
    ScreenPlacement::centre(*this);
    QFrame::showEvent(event);
}
