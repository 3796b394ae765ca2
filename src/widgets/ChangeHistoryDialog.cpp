/*
 * Lists the recorded changes of one record, found by its id through showRecord or by a typed key
 * through findKey, and shows the fields of the change that is current. showChanges fills the list
 * model and moves the current row to the first change; the selection model's currentRowChanged
 * then calls showSelectedChange, which hands that change to the field model. An empty result shows
 * a message instead and returns focus to the key field.
 */
#include "widgets/ChangeHistoryDialog.h"

#include "ui_ChangeHistoryDialog.h"

#include "db/ChangeHistoryStore.h"
#include "widgets/BusyCursor.h"
#include "widgets/ChangeFieldsModel.h"
#include "widgets/ChangeListModel.h"
#include "widgets/Guarded.h"

ChangeHistoryDialog::ChangeHistoryDialog(
    ChangeHistoryStore& store, const QString& title, const QString& keyTitle, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::ChangeHistoryDialog>())
    , m_store(store)
    , m_keyTitle(keyTitle)
    , m_changes(new ChangeListModel(keyTitle, this))
    , m_fields(new ChangeFieldsModel(this))
{
    m_ui->setupUi(this);
    setWindowTitle(title);
    // The leading '&' makes the first letter of the key title a keyboard shortcut to the label's
    // buddy.
    m_ui->keyLabel->setText(u'&' + keyTitle + u':');
    m_ui->changesView->setModel(m_changes);
    m_ui->fieldsView->setModel(m_fields);
    m_ui->emptyLabel->hide();

    connect(m_ui->findButton, &QPushButton::clicked, this, &ChangeHistoryDialog::findKey);
    connect(m_ui->keyEdit, &QLineEdit::returnPressed, this, &ChangeHistoryDialog::findKey);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &ChangeHistoryDialog::reject);
    connect(m_ui->changesView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &ChangeHistoryDialog::showSelectedChange);
}

ChangeHistoryDialog::~ChangeHistoryDialog() = default;

void ChangeHistoryDialog::showRecord(qint64 id, const QString& key)
{
    m_ui->keyEdit->setText(key);
    // The busy cursor is restored when this scope ends, also when the store throws.
    BusyCursor busy;
    showChanges(m_store.ofRecord(id), QStringLiteral("U tohoto záznamu nejsou zaznamenány žádné změny."));
}

void ChangeHistoryDialog::findKey()
{
    guarded([this] {
        const QString key = m_ui->keyEdit->text().trimmed();
        if (key.isEmpty()) {
            // An empty key clears the list and says why, instead of querying the store.
            showChanges({}, QStringLiteral("Pole „%1“ je prázdné, není co hledat.").arg(m_keyTitle));
            m_ui->keyEdit->setFocus();
            return;
        }
        BusyCursor busy;
        showChanges(m_store.withKey(key), QStringLiteral("%1 %2: žádné zaznamenané změny.").arg(m_keyTitle, key));
    });
}

void ChangeHistoryDialog::showChanges(QList<RecordChange> changes, const QString& emptyText)
{
    // The list is filled before the label's visibility is set, because that visibility depends on
    // the new row count.
    m_changes->setChanges(std::move(changes));
    m_ui->emptyLabel->setText(emptyText);
    m_ui->emptyLabel->setVisible(m_changes->rowCount() == 0);
    m_ui->changesView->resizeColumnsToContents();
    if (m_changes->rowCount() > 0) {
        // Making the first row current raises currentRowChanged, which fills the field pane.
        m_ui->changesView->setCurrentIndex(m_changes->index(0, 0));
        m_ui->changesView->setFocus();
    } else {
        // With no rows no row change is reported, so the field pane is emptied directly.
        showSelectedChange();
        m_ui->keyEdit->setFocus();
    }
}

void ChangeHistoryDialog::showSelectedChange()
{
    const QModelIndex current = m_ui->changesView->currentIndex();
    // Without a valid current row the field model is given null and shows no rows.
    m_fields->setChange(current.isValid() ? &m_changes->change(current.row()) : nullptr);
    m_ui->fieldsView->resizeColumnsToContents();
}
