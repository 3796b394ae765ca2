#pragma once

#include "db/RecordChange.h"

#include <QAbstractTableModel>

// The values of one recorded change, a row per column of the record: its value before and after
// the change. The rows the change altered are bold on a highlight and say so to a screen reader.
// A NULL shows as "(bez hodnoty)", apart from an empty text.
class ChangeFieldsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Name, Before, After, ColumnCount };
    // Whether the change altered the row's field (bool).
    static constexpr int ChangedRole = Qt::UserRole;

    explicit ChangeFieldsModel(QObject* parent = nullptr);

    // Empty when no change is selected.
    void setChange(const RecordChange* change);

    static const QColor& highlight();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    RecordChange m_change;
    QStringList m_changed;
};
