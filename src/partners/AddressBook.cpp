/*
 * Runs the address book dialog over a dataset of the adresar table sorted by company name, with
 * eight fixed grid columns and a binder that links the panel's fields to the scratch row's
 * columns. Add and Correct go through beginEdit, which first settles any edit in progress, runs
 * the editor's begin and shows the scratch row on the panel. Save passes through the shared edit
 * questions to the editor. Delete removes the current partner on the server and then from the
 * list. m_editing and the panel's visibility change together in beginEdit and endEdit. Closing
 * settles the edit, drops the scratch table and closes the list.
 */
#include "partners/AddressBook.h"

#include "ui_AddressBook.h"

#include "db/Dataset.h"
#include "grid/DatasetGrid.h"
#include "grid/DatasetModel.h"
#include "widgets/BusyCursor.h"
#include "widgets/ChangeHistoryDialog.h"
#include "widgets/Guarded.h"
#include "widgets/QuestionDialog.h"
#include "widgets/ScreenPlacement.h"

#include <QLocale>
#include <QShowEvent>

#include <stdexcept>

namespace {
const QString kQuery = QStringLiteral("select * from adresar order by nazevpodni");
const QString kDiscount = QStringLiteral("SLEVA");

// Titled by the field names, as the server reports them.
QList<DatasetModel::Column> modelColumns()
{
    QList<DatasetModel::Column> columns;
    for (const char* field : {"ICO", "NAZEVPODNI", "SIDLO", "ULICECISLO", "PSC", "POSTA", "TELEFON", "KOD_PLATCE"})
        columns.append({QString::fromLatin1(field), {}, Qt::AlignLeft | Qt::AlignVCenter, {}, 0});
    return columns;
}
}

// m_question is declared before m_questions, so it already exists when m_questions is built on it.
AddressBook::AddressBook(Connection& connection, const QString& workstation, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
    , m_ui(std::make_unique<Ui::AddressBook>())
    , m_partners(std::make_unique<Dataset>(connection, kQuery))
    , m_model(std::make_unique<DatasetModel>(*m_partners, modelColumns()))
    , m_store(connection)
    , m_history(connection, QStringLiteral("adresar"))
    , m_editor(connection, workstation)
    , m_question(new QuestionDialog(QStringLiteral("Reveda zizure"), this))
    , m_questions(*m_question, QStringLiteral("Adresu"), QStringLiteral("adresy"))
{
    m_ui->setupUi(this);
    m_partners->setObjectName(QStringLiteral("zqAdre"));
    m_question->setObjectName(QStringLiteral("dotaz"));
    m_ui->DBGrid1->setDatasetModel(m_model.get());
    // The edit panel starts hidden; only a successful beginEdit shows it.
    m_ui->Panel1->hide();
    m_binder.bindText(m_ui->EditICO, QStringLiteral("ICO"));
    m_binder.bindText(m_ui->suiDBEdit1, QStringLiteral("KOD_PLATCE"));
    m_binder.bindText(m_ui->DBEdit8, QStringLiteral("NAZEVPODNI"));
    m_binder.bindText(m_ui->DBEdit10, QStringLiteral("SIDLO"));
    m_binder.bindText(m_ui->DBEdit7, QStringLiteral("ULICECISLO"));
    m_binder.bindText(m_ui->DBEdit1, QStringLiteral("PSC"));
    m_binder.bindText(m_ui->DBEdit2, QStringLiteral("POSTA"));
    m_binder.bindText(m_ui->suiDBEdit2, QStringLiteral("EMAILOBJ"));
    // The server sends decimals with a point; the user reads and types them in the regional format.
    m_binder.bindText(m_ui->suiDBEdit3, kDiscount,
        [](const QVariant& value) { return value.toString().replace(u'.', QLocale().decimalPoint()); });

    connect(m_ui->Button1, &QPushButton::clicked, this, &AddressBook::accept);
    connect(m_ui->Button2, &QPushButton::clicked, this, &AddressBook::addPartner);
    connect(m_ui->Button3, &QPushButton::clicked, this, &AddressBook::correctPartner);
    connect(m_ui->suiButton1, &QPushButton::clicked, this, &AddressBook::deletePartner);
    connect(m_ui->historyButton, &QPushButton::clicked, this, &AddressBook::showPartnerHistory);
    connect(m_ui->Button4, &QPushButton::clicked, this, &AddressBook::savePartner);
    connect(m_ui->Button5, &QPushButton::clicked, this, &AddressBook::cancelEdit);
}

AddressBook::~AddressBook() = default;

void AddressBook::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows that come from show or exec recentre the dialog, hide the panel and reopen the
    // list. A show from the window system, such as restoring the window, leaves everything as it
    // was.
    if (event->spontaneous())
        return;
    ScreenPlacement::centre(*this);
    m_ui->Panel1->hide();
    // Opened at each such showing, because done closes the list every time the dialog closes.
    guarded([this] {
        BusyCursor busy;
        m_partners->open();
    });
}

void AddressBook::done(int result)
{
    // When the user refuses to leave an unsaved edit, the dialog stays open.
    if (!settleEdit())
        return;
    // Every closing: an edit in progress is dropped, and the scratch table with it.
    endEdit();
    // Drops the scratch table even when no edit was begun during this opening.
    guarded([this] { m_editor.drop(); });
    m_partners->close();
    QDialog::done(result);
}

bool AddressBook::settleEdit()
{
    // With no edit in progress there is nothing to lose. Otherwise mayLeave decides, and it may
    // save through savePartner. A refusal puts the focus back on the panel's first field.
    if (!m_editing || m_questions.mayLeave(m_binder, [this] { return savePartner(); }))
        return true;
    m_ui->EditICO->setFocus();
    return false;
}

void AddressBook::beginEdit(const std::function<void(PartnerEditor&)>& begin)
{
    if (!settleEdit())
        return;
    // An edit in progress is dropped; a failure leaves the panel hidden.
    endEdit();
    // A RowMissingError refreshes the list before being rethrown, so the deleted partner leaves
    // the grid. The panel is shown only after begin has succeeded.
    guarded([&] {
        try {
            begin(m_editor);
        } catch (const RowMissingError&) {
            m_partners->refresh();
            throw;
        }
        m_binder.show(m_editor.row());
        m_editing = true;
        m_ui->Panel1->show();
        m_ui->EditICO->setFocus();
    });
}

void AddressBook::endEdit()
{
    m_editing = false;
    m_ui->Panel1->hide();
}

void AddressBook::addPartner()
{
    beginEdit([](PartnerEditor& e) { e.beginNew(); });
}

void AddressBook::correctPartner()
{
    beginEdit([this](PartnerEditor& e) {
        // An invalid id means the list has no current row. The message then stops the correction
        // before the editor is called.
        const QVariant id = m_partners->currentValue(u"id");
        if (!id.isValid())
            throw std::runtime_error("Seznam partnerů je prázdný, není co opravit.");
        e.beginCopy(id.toLongLong());
    });
}

bool AddressBook::savePartner()
{
    bool saved = false;
    guarded([this, &saved] {
        const Record row = m_binder.edited();
        m_binder.forceEdited(row);
        const EditQuestions::SaveEnd end
            = m_questions.saveAsking(m_editor, m_binder, [&] { return m_editor.save(row); });
        // Saved refreshes the list and makes the stored partner current by the id the save
        // returned. Dropped only refreshes, so the list shows the stored state. BackToEdit keeps
        // the panel open for more typing.
        switch (end.kind) {
        case EditQuestions::SaveEnd::Kind::Saved:
            endEdit();
            saved = true;
            m_partners->refresh();
            m_partners->makeCurrent(end.id);
            break;
        case EditQuestions::SaveEnd::Kind::Dropped:
            endEdit();
            m_partners->refresh();
            break;
        case EditQuestions::SaveEnd::Kind::BackToEdit:
            m_ui->EditICO->setFocus();
            break;
        }
    });
    return saved;
}

// Discards the typed values without a question. The scratch table stays until the dialog closes.
void AddressBook::cancelEdit()
{
    endEdit();
}

void AddressBook::deletePartner()
{
    guarded([this] {
        if (m_question->ask(QStringLiteral("Opravdu zrušit adresu?"), QuestionDialog::Icon::Question,
                {{QStringLiteral("Zrušit"), QuestionDialog::Ok}, {QStringLiteral("Ne"), QuestionDialog::Cancel}})
            != QuestionDialog::Ok)
            return;
        // A negative current row means an empty list. The server row is removed before the list
        // row, so a failing remove leaves the list unchanged.
        const int row = m_partners->currentRow();
        if (row < 0)
            throw std::runtime_error("zqAdre: Cannot perform this operation on an empty dataset");
        m_store.remove(m_partners->currentValue(u"id").toLongLong());
        m_partners->removeRow(row);
    });
}

void AddressBook::showPartnerHistory()
{
    guarded([this] {
        // The current partner's history is preloaded only when the list has a current row.
        ChangeHistoryDialog dialog(m_history, QStringLiteral("Historie partnera"), QStringLiteral("IČO"), this);
        const QVariant id = m_partners->currentValue(u"id");
        if (id.isValid())
            dialog.showRecord(id.toLongLong(), m_partners->currentValue(u"ICO").toString());
        dialog.exec();
    });
}
