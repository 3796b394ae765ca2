#pragma once

#include "db/RecordChange.h"

#include <QAbstractTableModel>
#include <QList>

// The recorded changes of a record, a row each in the order given (newest first): when, which
// workstation, which database user, what kind of change, the record's key and the fields changed.
class ChangeListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { When, Workstation, User, Kind, Key, ChangedFields, ColumnCount };

    // keyTitle heads the key column ("Zakázka č.", "IČO").
    explicit ChangeListModel(QString keyTitle, QObject* parent = nullptr);

    void setChanges(QList<RecordChange> changes);
    const RecordChange& change(int row) const { return m_changes.at(row); }

    static QString kindText(RecordChange::Kind kind);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString m_keyTitle;
    QList<RecordChange> m_changes;
};
