/*
 * A QDialog with an icon label, a word-wrapped text label and three push buttons, of which only
 * the first m_count show. A click ends the dialog with the result that m_results holds at that
 * moment, so setButton() retargets a button without reconnecting it. updateButtons() reapplies
 * visibility and the default marking after every change to count or results, and ask() focuses the
 * default before exec(). Under an active MessageHook, ask() returns the hook's result and shows
 * nothing.
 */
#include "widgets/QuestionDialog.h"

#include "common/MessageHook.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

QuestionDialog::QuestionDialog(const QString& caption, QWidget* parent)
    : QDialog(parent)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("questionDialog"));
    setWindowTitle(caption);
    m_text->setObjectName(QStringLiteral("textLabel"));
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(260);

    auto* top = new QHBoxLayout;
    top->addWidget(m_icon, 0, Qt::AlignTop);
    top->addWidget(m_text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Until a caller sets them, the buttons read OK, Storno and Ano, with results 1, 2 and 6.
    const std::array<QString, 3> captions {tr("OK"), tr("Storno"), tr("Ano")};
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i] = new QPushButton(captions[i], this);
        m_buttons[i]->setObjectName(QStringLiteral("button%1").arg(i + 1));
        // Enter presses the focused button; keyPressEvent() decides, not Qt's default button.
        m_buttons[i]->setAutoDefault(false);
        // The result is read at click time, not captured, so later setButton() calls take effect.
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { done(m_results[i]); });
        buttons->addWidget(m_buttons[i]);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    setIcon(Icon::Question);
    updateButtons();
}

void QuestionDialog::setText(const QString& text)
{
    m_text->setText(text);
}

QString QuestionDialog::text() const
{
    return m_text->text();
}

void QuestionDialog::setIcon(Icon icon)
{
    const QStyle::StandardPixmap pixmap = icon == Icon::Question ? QStyle::SP_MessageBoxQuestion
        : icon == Icon::Information                              ? QStyle::SP_MessageBoxInformation
                                                                 : QStyle::SP_MessageBoxCritical;
    m_icon->setPixmap(style()->standardIcon(pixmap).pixmap(32, 32));
}

void QuestionDialog::setButtonCount(int count)
{
    // E.g. 0 becomes one button and 5 becomes three.
    m_count = std::clamp(count, 1, int(m_buttons.size()));
    updateButtons();
}

void QuestionDialog::setButton(int index, const QString& caption, int result)
{
    m_buttons.at(index)->setText(caption);
    m_results.at(index) = result;
    updateButtons();
}

void QuestionDialog::updateButtons()
{
    QPushButton* fallback = defaultButton();
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setVisible(int(i) < m_count);
        // Marks the fallback with the default button's look; Enter itself is handled in
        // keyPressEvent().
        m_buttons[i]->setDefault(m_buttons[i] == fallback);
    }
}

QPushButton* QuestionDialog::defaultButton() const
{
    for (int i = 0; i < m_count; ++i) {
        if (m_results[std::size_t(i)] == Ok)
            return m_buttons[std::size_t(i)];
    }
    // With buttons Yes, No, Ok the third is the default; with Yes and No alone it is the first.
    return m_buttons.front();
}

int QuestionDialog::ask()
{
    if (MessageHook* hook = MessageHook::active())
        return hook->record(QStringLiteral("question"), windowTitle(), text());
    // Not the button the last answer was given with: a reflex Enter must mean the default.
    defaultButton()->setFocus();
    return exec();
}

int QuestionDialog::ask(const QString& text, Icon icon, const QList<Choice>& choices)
{
    setIcon(icon);
    return ask(text, choices);
}

int QuestionDialog::ask(const QString& text, const QList<Choice>& choices)
{
    setText(text);
    setButtonCount(int(choices.size()));
    // Choices beyond three are ignored; with no choices one button stays, keeping the caption and
    // result it last had.
    for (int i = 0; i < int(choices.size()) && i < int(m_buttons.size()); ++i)
        setButton(i, choices[i].caption, choices[i].result);
    return ask();
}

void QuestionDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        const auto at = std::find(m_buttons.begin(), m_buttons.begin() + m_count, focused);
        (at != m_buttons.begin() + m_count ? *at : defaultButton())->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void QuestionDialog::reject()
{
    // Esc and the close button answer Cancel (2) even when no visible button carries that result.
    done(Cancel);
}
