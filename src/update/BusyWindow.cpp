#include "update/BusyWindow.h"

#include "ui_BusyWindow.h"

#include "widgets/ScreenPlacement.h"

#include <QCloseEvent>
#include <QKeyEvent>

BusyWindow::BusyWindow(QWidget* parent)
    : QFrame(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_ui(std::make_unique<Ui::BusyWindow>())
{
    m_ui->setupUi(this);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &BusyWindow::cancelRequested);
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
    // The one thing to do here is to give up, so the keyboard starts on it.
    activateWindow();
    m_ui->cancelButton->setFocus();
}

void BusyWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        emit cancelRequested();
    else
        QFrame::keyPressEvent(event);
}

void BusyWindow::closeEvent(QCloseEvent* event)
{
    // The window goes when the work has ended; closing it before means giving the work up.
    event->ignore();
    emit cancelRequested();
}
