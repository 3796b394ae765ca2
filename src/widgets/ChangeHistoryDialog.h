#pragma once

#include "db/RecordChange.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

namespace Ui {
class ChangeHistoryDialog;
}
class ChangeFieldsModel;
class ChangeHistoryStore;
class ChangeListModel;

// Who changed an order or a partner and how: the record's recorded changes, newest first, and
// the values of the selected one before and after it, the changed ones highlighted. A record is
// also found by its key (order number, IČO), so that a deleted one's history stays readable.
class ChangeHistoryDialog : public QDialog {
    Q_OBJECT

public:
    // keyTitle names the key in the texts ("Zakázka č.", "IČO").
    ChangeHistoryDialog(
        ChangeHistoryStore& store, const QString& title, const QString& keyTitle, QWidget* parent = nullptr);
    ~ChangeHistoryDialog() override;

    // The changes of the record with the id; the key goes into the search box.
    void showRecord(qint64 id, const QString& key);
    // The changes of every record that ever carried the key in the search box.
    void findKey();

private:
    void showChanges(QList<RecordChange> changes, const QString& emptyText);
    void showSelectedChange();

    std::unique_ptr<Ui::ChangeHistoryDialog> m_ui;
    ChangeHistoryStore& m_store;
    QString m_keyTitle;
    ChangeListModel* m_changes;
    ChangeFieldsModel* m_fields;
};
