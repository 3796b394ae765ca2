#pragma once

#include <QString>
#include <QStringList>

class QuestionDialog;

// The questions an edit form asks before typed changes could be lost or another workstation's
// change undone, worded once for every form. Each opens on the answer that loses nothing.
class EditQuestions {
public:
    // subject: the record as a sentence's object ("Zakázku"); owner: the record after "Změny"
    // ("zakázky").
    EditQuestions(QuestionDialog& dialog, QString subject, QString owner);

    enum class Unsaved { Save, Drop, Back };
    Unsaved unsavedChanges();
    // Another workstation saved the record since the edit began: true to overwrite its changes,
    // false to go back to the edit with its values.
    bool overwriteChange(const QStringList& changedFields);
    enum class Deleted { StoreAnew, Drop, Back };
    Deleted deletedMeanwhile();

private:
    QuestionDialog& m_dialog;
    QString m_subject;
    QString m_owner;
};
