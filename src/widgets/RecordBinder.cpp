/*
 * Keeps a list of bindings, each tying one field to a QLineEdit or a DateBox, and remembers for
 * each the text it was shown with. show() and rebase() set the row the edit starts from. edited()
 * copies that row and writes back only the fields whose widget text moved from its shown text,
 * plus forced fields, and hasChanges() compares the same texts. m_forced survives rebase(); only
 * show() clears it.
 */
#include "widgets/RecordBinder.h"

#include "widgets/DateBox.h"

#include <QLabel>
#include <QLineEdit>

#include <stdexcept>

void RecordBinder::bindText(QLineEdit* edit, const QString& field, Format format, Parse parse)
{
    // Exactly one of edit and box is set per binding; currentText() and showValue() rely on that
    // to pick the widget.
    m_bindings.push_back({edit, nullptr, field, std::move(format), std::move(parse), nullptr, {}, {}, {}});
}

void RecordBinder::bindDate(DateBox* box, const QString& field, const QLabel* label)
{
    m_bindings.push_back({nullptr, box, field, {}, {}, label, {}, {}, {}});
}

QString RecordBinder::currentText(const Binding& b) const
{
    return b.edit ? b.edit->text() : b.box->text();
}

void RecordBinder::showValue(Binding& b, const QVariant& value)
{
    if (b.edit) {
        b.edit->setText(b.format ? b.format(value) : value.toString());
    } else {
        const QDateTime stored = value.toDateTime();
        b.shownDate = stored.date();
        // A NULL or invalid stored value shows an empty date and keeps midnight as the time a
        // newly typed day will get.
        b.timeOfDay = stored.isValid() ? stored.time() : QTime(0, 0);
        b.box->setDate(b.shownDate);
    }
    // Read back from the widget rather than formatted again, so later comparisons use the widget's
    // own rendering.
    b.shownText = currentText(b);
}

void RecordBinder::show(const Record& row)
{
    m_row = row;
    m_forced.clear();
    for (Binding& b : m_bindings)
        showValue(b, row.value(b.field));
}

void RecordBinder::rebase(const Record& stored)
{
    m_row = stored;
    for (Binding& b : m_bindings) {
        // Taken before showValue() overwrites the widget and its shown text.
        const QString typed = currentText(b);
        const bool changed = typed != b.shownText;
        showValue(b, stored.value(b.field));
        // What the user typed stays, and counts as a change against the new row.
        if (!changed)
            continue;
        if (b.edit)
            b.edit->setText(typed);
        else
            b.box->setText(typed);
    }
}

Record RecordBinder::edited() const
{
    Record row = m_row;
    for (const Binding& b : m_bindings) {
        const QString text = currentText(b);
        const bool forced = m_forced.contains(b.field);
        if (b.edit) {
            if (text != b.shownText || forced)
                row.setValue(b.field, b.parse ? b.parse(text) : QVariant(text));
            continue;
        }
        // An unset optional means the text is no date at all, while an invalid QDate means an
        // emptied box, which is stored as NULL.
        const std::optional<QDate> date = b.box->date();
        if (!date) {
            throw std::invalid_argument(QStringLiteral("V poli „%1“ není platné datum: „%2“.")
                                            .arg(b.label ? b.label->text().remove(u'&') : b.field, text)
                                            .toStdString());
        }
        if (*date == b.shownDate && !forced)
            continue;
        row.setValue(b.field, date->isValid() ? QVariant(QDateTime(*date, b.timeOfDay)) : QVariant());
    }
    return row;
}

bool RecordBinder::hasChanges() const
{
    if (!m_forced.isEmpty())
        return true;
    for (const Binding& b : m_bindings) {
        if (currentText(b) != b.shownText)
            return true;
    }
    return false;
}

void RecordBinder::force(const QString& field)
{
    if (!m_forced.contains(field))
        m_forced << field;
}

void RecordBinder::forceEdited(const Record& edited)
{
    for (int i = 0; i < edited.count(); ++i) {
        if (edited.isEdited(i))
            force(edited.field(i).name);
    }
}

QStringList RecordBinder::changedIn(const Record& stored) const
{
    QStringList names;
    for (int i = 0; i < stored.count(); ++i) {
        // E.g. a stored cena of 120 against 100 in the shown row lists "cena".
        if (stored.value(i) != m_row.value(stored.field(i).name))
            names << stored.field(i).name;
    }
    return names;
}
