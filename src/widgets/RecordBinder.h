#pragma once

#include "db/Record.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <functional>
#include <vector>

class DateBox;
class QLabel;
class QLineEdit;

// Binds an edit form to one row: shows its fields and gives back the row with what the user
// changed. A field goes back only when its edit shows something else than it was shown with, so
// columns nobody touched keep their stored value exactly; a field sent by a save that failed, or
// set on purpose (taken from a picker), goes back every time, as it may hold another value now.
class RecordBinder {
public:
    // The value written for the text in the edit; throws std::invalid_argument with a Czech
    // message for a text the field cannot take.
    using Parse = std::function<QVariant(const QString& text)>;
    // The text shown for a stored value.
    using Format = std::function<QString(const QVariant& value)>;

    // By default a text goes back as it is and a value shows as its text.
    void bindText(QLineEdit* edit, const QString& field, Format format = {}, Parse parse = {});
    // The box edits the day of a date-and-time column: the time of day stored with it stays, an
    // emptied box stores NULL. The label names the field in messages.
    void bindDate(DateBox* box, const QString& field, const QLabel* label);

    // Shows the row as the edit begins.
    void show(const Record& row);
    // Another workstation's row becomes what the edit started from: fields the user did not
    // change show its values, fields the user changed keep what the user typed.
    void rebase(const Record& stored);
    const Record& shownRow() const { return m_row; }
    // The columns in which the stored row differs from the one shown.
    QStringList changedIn(const Record& stored) const;

    // The row as shown with the user's changes set.
    Record edited() const;
    // Whether the user changed anything (a text that is no date counts as a change).
    bool hasChanges() const;
    // The field goes back with every save from now on.
    void force(const QString& field);
    // The edited fields of a save that is about to be tried: they go back every time from now on.
    void forceEdited(const Record& edited);

private:
    struct Binding {
        QLineEdit* edit;
        DateBox* box;
        QString field;
        Format format;
        Parse parse;
        const QLabel* label;
        QString shownText;
        QDate shownDate;
        QTime timeOfDay;
    };

    QString currentText(const Binding& b) const;
    void showValue(Binding& b, const QVariant& value);

    std::vector<Binding> m_bindings;
    Record m_row;
    QStringList m_forced;
};
