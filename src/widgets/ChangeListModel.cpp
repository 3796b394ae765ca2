/*
 * Holds a list of RecordChange values and shows each one as a row of six text columns.
 * setChanges() swaps the whole list under a model reset, data() formats one field per column, and
 * change() hands a row's change back to the dialog. Only the display role carries text, and the
 * key column's header is the title passed at construction.
 */
#include "widgets/ChangeListModel.h"

#include "common/RegionalFormat.h"

ChangeListModel::ChangeListModel(QString keyTitle, QObject* parent)
    : QAbstractTableModel(parent)
    , m_keyTitle(std::move(keyTitle))
{
}

void ChangeListModel::setChanges(QList<RecordChange> changes)
{
    // A reset rather than row inserts, since the whole list is replaced; attached views re-read
    // every row.
    beginResetModel();
    m_changes = std::move(changes);
    endResetModel();
}

QString ChangeListModel::kindText(RecordChange::Kind kind)
{
    switch (kind) {
    case RecordChange::Kind::Inserted:
        return QStringLiteral("vložení");
    case RecordChange::Kind::Changed:
        return QStringLiteral("změna");
    case RecordChange::Kind::Deleted:
        return QStringLiteral("smazání");
    }
    // Reached only for a value outside the three kinds, which shows as an empty cell.
    return {};
}

int ChangeListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_changes.size());
}

int ChangeListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ChangeListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const RecordChange& change = m_changes.at(index.row());
    switch (index.column()) {
    case When:
        // E.g. a change at 14:05:09 shows as the regional date, a space, then "14:05:09".
        return RegionalFormat::date(change.when.date()) + u' ' + change.when.time().toString(u"HH:mm:ss");
    case Workstation:
        return change.workstation.isEmpty() ? QStringLiteral("neznámá stanice") : change.workstation;
    case User:
        return change.user;
    case Kind:
        return kindText(change.kind);
    case Key:
        return change.key;
    case ChangedFields:
        return change.changedFields().join(QStringLiteral(", "));
    default:
        return {};
    }
}

QVariant ChangeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case When:
        return QStringLiteral("Kdy");
    case Workstation:
        return QStringLiteral("Stanice");
    case User:
        return QStringLiteral("Uživatel");
    case Kind:
        return QStringLiteral("Druh");
    case Key:
        return m_keyTitle;
    case ChangedFields:
        return QStringLiteral("Změněná pole");
    default:
        return {};
    }
}
