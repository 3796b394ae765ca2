#pragma once

#include "db/ChangeHistoryStore.h"
#include "db/Record.h"
#include "partners/PartnerEditor.h"
#include "partners/PartnerStore.h"
#include "widgets/EditQuestions.h"
#include "widgets/RecordBinder.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class AddressBook;
}
class Connection;
class Dataset;
class DatasetModel;
class QuestionDialog;

// The partner address book, opened for one modal use: lists the partners, adds and corrects one
// through this workstation's scratch copy on the edit panel, and deletes the current one after a
// question, straight from the list. Whenever it closes it drops the scratch table and its list.
// Typed changes are never dropped without a question, and a save never undoes another
// workstation's change without asking.
class AddressBook : public QDialog {
    Q_OBJECT

public:
    AddressBook(Connection& connection, const QString& workstation, QWidget* parent = nullptr);
    ~AddressBook() override;

    Dataset& partners() const { return *m_partners; }

    void addPartner();
    void correctPartner();
    // True when the partner was stored.
    bool savePartner();
    void cancelEdit();
    void deletePartner();
    // The recorded changes of the current partner; without one, the window to look one up.
    void showPartnerHistory();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void beginEdit(const std::function<void(PartnerEditor&)>& begin);
    void endEdit();
    // See OrderEditPanel::settleEdit.
    bool settleEdit();

    std::unique_ptr<Ui::AddressBook> m_ui;
    std::unique_ptr<Dataset> m_partners;
    std::unique_ptr<DatasetModel> m_model;
    PartnerStore m_store;
    ChangeHistoryStore m_history;
    PartnerEditor m_editor;
    QuestionDialog* m_question;
    EditQuestions m_questions;
    RecordBinder m_binder;
    bool m_editing = false;
};
