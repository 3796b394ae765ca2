#pragma once

#include "db/ScratchTable.h"
#include "widgets/RecordBinder.h"

#include <QString>
#include <QStringList>

#include <functional>

class QuestionDialog;

// The questions an edit form asks before typed changes could be lost or another workstation's
// change undone, worded once for every form. Each opens on the answer that loses nothing.
class EditQuestions {
public:
    // subject: the record as a sentence's object ("Zakázku"); owner: the record after "Změny"
    // ("zakázky").
    EditQuestions(QuestionDialog& dialog, QString subject, QString owner);

    // Whether an edit may give way: true when it holds no changes, was saved, or the user dropped
    // it; false when the user went back to it.
    bool mayLeave(const RecordBinder& binder, const std::function<bool()>& save);

    struct SaveEnd {
        enum class Kind { Saved, BackToEdit, Dropped } kind;
        qint64 id = 0; // the stored row's
    };
    // Saves until the row is stored or the user decides otherwise, asking whenever another
    // workstation changed or deleted the row meanwhile. Going back to the edit shows a fresh copy
    // of the other's row, with what the user typed laid over it. The editor is an order or partner
    // editor of the same scratch-table protocol.
    template <typename Editor>
    SaveEnd saveAsking(Editor& editor, RecordBinder& binder, const std::function<ScratchTable::Result()>& save)
    {
        for (;;) {
            const ScratchTable::Result result = save();
            switch (result.outcome) {
            case ScratchTable::Outcome::Saved:
                return {SaveEnd::Kind::Saved, result.id};
            case ScratchTable::Outcome::ChangedMeanwhile:
                if (overwriteChange(binder.changedIn(result.stored))) {
                    editor.acceptStored(result.stored);
                    continue;
                }
                // Every column the user did not change takes the other's value, shown or not.
                editor.beginCopy(result.id);
                binder.rebase(editor.row());
                return {SaveEnd::Kind::BackToEdit};
            case ScratchTable::Outcome::DeletedMeanwhile:
                switch (deletedMeanwhile()) {
                case Deleted::StoreAnew:
                    editor.storeAnew();
                    continue;
                case Deleted::Drop:
                    return {SaveEnd::Kind::Dropped};
                case Deleted::Back:
                    return {SaveEnd::Kind::BackToEdit};
                }
            }
        }
    }

private:
    enum class Unsaved { Save, Drop, Back };
    Unsaved unsavedChanges();
    // Another workstation saved the record since the edit began: true to overwrite its changes,
    // false to go back to the edit with its values.
    bool overwriteChange(const QStringList& changedFields);
    enum class Deleted { StoreAnew, Drop, Back };
    Deleted deletedMeanwhile();

    QuestionDialog& m_dialog;
    QString m_subject;
    QString m_owner;
};
