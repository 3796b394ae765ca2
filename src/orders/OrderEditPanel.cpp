/*
 * Binds the order fields of the edit panel to a scratch-copy row through RecordBinder and drives
 * an OrderEditor through new, copy, save and cancel. beginEdit() first settles any edit in
 * progress, then shows the editor's row and the panel. saveOrder() normalises the order number,
 * asks about a number shared with another order, prepares the document move and lets EditQuestions
 * run the save and its questions. Signals tell the list when an edit ended, which order was
 * stored, and when the order being corrected has vanished. setUp() must run before any edit, or
 * editor() throws.
 */
#include "orders/OrderEditPanel.h"

#include "ui_OrderEditPanel.h"

#include "widgets/ErrorBox.h"
#include "widgets/Guarded.h"
#include "widgets/QuestionDialog.h"

#include <QIntValidator>

#include <climits>
#include <stdexcept>

namespace {
const QString kOrderNumber = QStringLiteral("ZAKAZKA");

// Blank text gives a null QVariant, and a whole number in int range gives its value. Anything else
// throws with a message, for example "12a" or "3000000000". The text is trimmed, so " 42 " gives
// 42.
QVariant centreOf(const QString& text)
{
    bool ok = true;
    const qlonglong number = text.trimmed().toLongLong(&ok);
    if (text.trimmed().isEmpty())
        return {};
    if (!ok || number < INT_MIN || number > INT_MAX)
        throw std::invalid_argument(
            QStringLiteral("Středisko „%1“ není celé číslo v rozsahu pole.").arg(text).toStdString());
    return number;
}
}

// m_question is declared before m_questions, so it already exists when it is dereferenced for
// m_questions.
OrderEditPanel::OrderEditPanel(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::OrderEditPanel>())
    , m_question(new QuestionDialog(ErrorBox::title(), this))
    , m_questions(*m_question, QStringLiteral("Zakázku"), QStringLiteral("zakázky"))
{
    m_ui->setupUi(this);
    m_question->setObjectName(QStringLiteral("dotazUpravy"));
    m_binder.bindText(m_ui->DBEdit10, kOrderNumber);
    m_binder.bindText(m_ui->DBEdit7, QStringLiteral("POPIS"));
    m_binder.bindText(m_ui->suiDBEdit1, QStringLiteral("POPIS2"));
    m_binder.bindText(m_ui->suiDBEdit2, QStringLiteral("STREDISKO"), {}, centreOf);
    m_binder.bindText(m_ui->EditICO, QStringLiteral("ICO"));
    m_binder.bindText(m_ui->DBEdit8, QStringLiteral("NAZEVPODNI"));
    m_binder.bindDate(m_ui->DBDateEdit1, QStringLiteral("DATUMOD"), m_ui->labelOd);
    m_binder.bindDate(m_ui->DBDateEdit2, QStringLiteral("DATUMDO"), m_ui->labelDo);
    m_ui->suiDBEdit2->setValidator(new QIntValidator(INT_MIN, INT_MAX, this));

    connect(m_ui->Button4, &QPushButton::clicked, this, &OrderEditPanel::saveOrder);
    connect(m_ui->Button5, &QPushButton::clicked, this, &OrderEditPanel::cancelEdit);
    connect(m_ui->Button6, &QPushButton::clicked, this, &OrderEditPanel::takePartner);
}

OrderEditPanel::~OrderEditPanel() = default;

void OrderEditPanel::setUp(
    Connection& connection, const QString& workstation, PickPartner pickPartner, RenumberDocuments renumberDocuments)
{
    m_editor = std::make_unique<OrderEditor>(connection, workstation);
    m_pickPartner = std::move(pickPartner);
    m_renumberDocuments = std::move(renumberDocuments);
}

OrderEditor& OrderEditPanel::editor()
{
    if (!m_editor)
        throw std::logic_error("the edit panel is not set up");
    return *m_editor;
}

QString OrderEditPanel::baseFolder() const
{
    return m_ui->DirectoryEdit1->text();
}

void OrderEditPanel::setBaseFolder(const QString& folder)
{
    m_ui->DirectoryEdit1->setText(folder);
}

bool OrderEditPanel::settleEdit()
{
    // With nothing being edited the edit settles at once. Otherwise mayLeave decides, and it may
    // use saveOrder to keep the changes; if the user goes back, the focus returns to the order
    // number.
    if (!m_editing || m_questions.mayLeave(m_binder, [this] { return saveOrder(); }))
        return true;
    m_ui->DBEdit10->setFocus();
    return false;
}

void OrderEditPanel::beginEdit(const std::function<void(OrderEditor&)>& begin)
{
    if (!settleEdit())
        return;
    // An edit in progress is dropped; a failure leaves the panel hidden.
    endEdit();
    // m_editing and show() follow only a start that did not throw, so a failed start leaves the
    // panel hidden and not editing.
    guarded([&] {
        try {
            begin(editor());
        } catch (const RowMissingError&) {
            emit orderMissing();
            throw;
        }
        m_binder.show(editor().row());
        m_editing = true;
        show();
        m_ui->DBEdit10->setFocus();
    });
}

void OrderEditPanel::endEdit()
{
    m_editing = false;
    hide();
}

void OrderEditPanel::addOrder()
{
    beginEdit([](OrderEditor& e) { e.beginNew(); });
}

void OrderEditPanel::correctOrder(std::optional<qint64> id)
{
    beginEdit([id](OrderEditor& e) {
        // An empty list reaches here as nullopt and fails with a message instead of copying some
        // order.
        if (!id)
            throw std::runtime_error("Seznam zakázek je prázdný, není co opravit.");
        e.beginCopy(*id);
    });
}

bool OrderEditPanel::saveOrder()
{
    // An edit that failed to start leaves no row to save.
    if (!m_editing)
        return false;
    bool saved = false;
    guarded([this, &saved] {
        Record row = m_binder.edited();
        // Only an edited number is normalised. save() applies storedNumber as well, so
        // keepsSharedNumber and documentsMove see the number as it will be stored.
        if (row.isEdited(row.indexOf(kOrderNumber)))
            row.setValue(kOrderNumber, OrderEditor::storedNumber(row.value(kOrderNumber).toString()));
        if (!keepsSharedNumber(row)) {
            m_ui->DBEdit10->setFocus();
            return;
        }
        m_binder.forceEdited(row);
        // The move is built before the save, while the shown row still holds the old number. The
        // editor runs it inside the save's transaction.
        const std::function<void()> moveDocuments = documentsMove(row);
        const EditQuestions::SaveEnd end = m_questions.saveAsking(
            editor(), m_binder, [&] { return editor().save(row, baseFolder(), moveDocuments); });
        switch (end.kind) {
        case EditQuestions::SaveEnd::Kind::Saved:
            endEdit();
            saved = true;
            emit editEnded();
            emit orderSaved(end.id);
            break;
        // The order no longer exists, so the list is told in order to reload.
        case EditQuestions::SaveEnd::Kind::Dropped:
            endEdit();
            emit editEnded();
            emit orderMissing();
            break;
        case EditQuestions::SaveEnd::Kind::BackToEdit:
            m_ui->DBEdit10->setFocus();
            break;
        }
    });
    return saved;
}

bool OrderEditPanel::keepsSharedNumber(const Record& edited)
{
    const Record& shown = m_binder.shownRow();
    // id 0 marks a new order, as beginNew sets it, so a new order is always checked.
    const qint64 id = shown.value(u"id").toLongLong();
    const QString number = edited.value(kOrderNumber).toString();
    // An order that kept its number is not asked about again at every correction.
    if (id != 0 && number == shown.value(kOrderNumber).toString())
        return true;
    if (!editor().numberUsedElsewhere(number, id))
        return true;
    // Only "ponechat" (Yes) keeps the number; any other answer returns false and the save stops.
    return m_question->ask(QStringLiteral("Číslo zakázky „%1“ už má jiná zakázka. Doklady se ukládají k číslu "
                                          "zakázky, obě zakázky by je sdílely.")
                               .arg(number),
               QuestionDialog::Icon::Question,
               {{QStringLiteral("zpět"), QuestionDialog::Ok}, {QStringLiteral("ponechat"), QuestionDialog::Yes}})
        == QuestionDialog::Yes;
}

std::function<void()> OrderEditPanel::documentsMove(const Record& edited)
{
    const Record& shown = m_binder.shownRow();
    const qint64 id = shown.value(u"id").toLongLong();
    const QString from = shown.value(kOrderNumber).toString();
    const QString to = edited.value(kOrderNumber).toString();
    // Documents hang on the order number: a renumbered order must not lose sight of them.
    if (id == 0 || from == to || !m_renumberDocuments)
        return {};
    // fromShared is true when an order other than this one still carries the old number.
    return m_renumberDocuments(from, to, editor().numberUsedElsewhere(from, id));
}

void OrderEditPanel::cancelEdit()
{
    endEdit();
    emit editEnded();
}

void OrderEditPanel::takePartner()
{
    guarded([this] {
        // Without a picker set up, nothing is taken.
        const std::optional<Partner> partner = m_pickPartner ? m_pickPartner() : std::nullopt;
        if (!partner)
            return;
        m_ui->EditICO->setText(partner->ico);
        m_ui->DBEdit8->setText(partner->name);
        m_binder.force(QStringLiteral("ICO"));
        m_binder.force(QStringLiteral("NAZEVPODNI"));
        m_ui->EditICO->setFocus();
    });
}
