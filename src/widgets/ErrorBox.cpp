/*
 * Shows errors, plain messages and yes/no questions as message boxes, parented to the given widget
 * or else the active window. While a MessageHook is active, each is handed to the hook and no box
 * opens; for confirm() the hook's returned result decides the answer.
 */
#include "widgets/ErrorBox.h"

#include "common/AppDir.h"
#include "common/MessageHook.h"
#include "widgets/QuestionDialog.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>

namespace {
Q_LOGGING_CATEGORY(lcUi, "vorlany.ui")
}

QString ErrorBox::textFor(const QString& message)
{
    // E.g. "Soubor nelze otevřít" gains a full stop, while a text ending in "." or ")" stays as it
    // is; an empty message stays empty.
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

QString ErrorBox::title()
{
    return AppDir::programName();
}

void ErrorBox::show(const QString& message, QWidget* parent)
{
    const QString text = textFor(message);
    // Logged before the hook check, so every error reaches the log whether or not a box opens.
    qCWarning(lcUi).noquote() << "error box:" << text;
    if (MessageHook* hook = MessageHook::active()) {
        hook->record(QStringLiteral("error"), title(), text);
        return;
    }
    QMessageBox::critical(parent ? parent : QApplication::activeWindow(), title(), text);
}

void ErrorBox::message(Icon icon, const QString& title, const QString& text, QWidget* parent)
{
    if (MessageHook* hook = MessageHook::active()) {
        hook->record(QStringLiteral("message"), title, text);
        return;
    }
    QWidget* owner = parent ? parent : QApplication::activeWindow();
    if (icon == Icon::Error)
        QMessageBox::critical(owner, title, text);
    else
        QMessageBox::information(owner, title, text);
}

bool ErrorBox::confirm(const QString& title, const QString& text, QWidget* parent)
{
    if (MessageHook* hook = MessageHook::active())
        return hook->record(QStringLiteral("question"), title, text) == QuestionDialog::Yes;
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
        parent ? parent : QApplication::activeWindow());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Ano"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Ne"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
