#pragma once

#include "orders/OrderEditor.h"
#include "widgets/EditQuestions.h"
#include "widgets/RecordBinder.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class OrderEditPanel;
}
class Connection;
class QuestionDialog;

// The edit panel under the order list: "Přidat" and "Opravit" fill it from a scratch copy of an
// order, "Zapsat" stores the edits, "Zpět" drops them, "Nabídka" takes the customer from the
// partner picker. It is hidden whenever no order is being edited; the base folder box sits on it.
// Typed changes are never dropped without a question, and a save never undoes another
// workstation's change without asking.
class OrderEditPanel : public QWidget {
    Q_OBJECT

public:
    struct Partner {
        QString ico;
        QString name;
    };
    // Shows the partner picker; the partner taken over, or nothing when the user went back.
    using PickPartner = std::function<std::optional<Partner>()>;
    // Asked when a save changes the number of an order: what to do with the documents stored
    // under the old number, run in the save's transaction; empty to leave them. fromShared tells
    // that another order carries the old number too.
    using RenumberDocuments
        = std::function<std::function<void()>(const QString& from, const QString& to, bool fromShared)>;

    explicit OrderEditPanel(QWidget* parent = nullptr);
    ~OrderEditPanel() override;

    // What the panel works with, known once the settings are read.
    void setUp(Connection& connection, const QString& workstation, PickPartner pickPartner,
        RenumberDocuments renumberDocuments = {});

    QString baseFolder() const;
    void setBaseFolder(const QString& folder);

    bool isEditing() const { return m_editing; }
    // Before the edit in progress gives way: true when it holds no changes, was saved, or the
    // user chose to drop it; false when the user went back to it.
    bool settleEdit();

    void addOrder();
    // The order that is current in the list, if any.
    void correctOrder(std::optional<qint64> id);
    // True when the order was stored.
    bool saveOrder();
    void cancelEdit();
    void takePartner();

signals:
    void orderSaved(qint64 id);
    // The edit ended by "Zapsat" or "Zpět".
    void editEnded();
    // The order being corrected is gone; the list is out of date.
    void orderMissing();

private:
    void beginEdit(const std::function<void(OrderEditor&)>& begin);
    void endEdit();
    // Whether the user keeps a number that another order carries.
    bool keepsSharedNumber(const Record& edited);
    std::function<void()> documentsMove(const Record& edited);
    OrderEditor& editor();

    std::unique_ptr<Ui::OrderEditPanel> m_ui;
    std::unique_ptr<OrderEditor> m_editor;
    QuestionDialog* m_question;
    EditQuestions m_questions;
    RecordBinder m_binder;
    PickPartner m_pickPartner;
    RenumberDocuments m_renumberDocuments;
    bool m_editing = false;
};
