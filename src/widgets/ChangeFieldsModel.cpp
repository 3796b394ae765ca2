/*
 * Shows one RecordChange as a table of field name, value before and value after, with the fields
 * the change altered marked by bold type, a highlight colour, screen-reader text and ChangedRole.
 * setChange copies the change and works out the altered fields once, so data only has to look each
 * row's field up in that list. JSON values become text in valueText, which leaves the absent side
 * of an insert or delete blank.
 */
#include "widgets/ChangeFieldsModel.h"

#include <QColor>
#include <QFont>
#include <QJsonValue>

namespace {
QString valueText(const QJsonObject& values, const QString& field)
{
    // The side that does not exist (before an insert, after a delete) stays blank.
    if (values.isEmpty())
        return QString();
    const QJsonValue value = values.value(field);
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers print without a fraction, so 3.0 shows "3", while 2.5 shows "2.5" with up
        // to 15 significant digits.
        return number == double(qint64(number)) ? QString::number(qint64(number)) : QString::number(number, 'g', 15);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        // JSON null, a missing field, an array or an object all show this text.
        return QStringLiteral("(bez hodnoty)");
    }
}
}

ChangeFieldsModel::ChangeFieldsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ChangeFieldsModel::setChange(const RecordChange* change)
{
    beginResetModel();
    // A copy, so the model does not depend on how long the caller keeps the change; null leaves an
    // empty change and no rows.
    m_change = change ? *change : RecordChange();
    // Worked out once per reset instead of for every data() call.
    m_changed = m_change.changedFields();
    endResetModel();
}

const QColor& ChangeFieldsModel::highlight()
{
    static const QColor color(255, 232, 140);
    return color;
}

int ChangeFieldsModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: an index with a parent has no child rows.
    return parent.isValid() ? 0 : int(m_change.fields.size());
}

int ChangeFieldsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ChangeFieldsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const QString& field = m_change.fields.at(index.row());
    const bool changed = m_changed.contains(field);
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == Name)
            return field;
        return valueText(index.column() == Before ? m_change.before : m_change.after, field);
    case Qt::AccessibleTextRole:
        // Only the name cell says the field changed, so a screen reader hears it once a row.
        if (index.column() == Name && changed)
            return field + QStringLiteral(", změněno");
        return {};
    case Qt::FontRole:
        if (!changed)
            return {};
        {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
    case Qt::BackgroundRole:
        return changed ? QVariant(highlight()) : QVariant();
    case ChangedRole:
        return changed;
    default:
        return {};
    }
}

QVariant ChangeFieldsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and every other role fall to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Name:
        return QStringLiteral("Pole");
    case Before:
        return QStringLiteral("Před");
    case After:
        return QStringLiteral("Po");
    default:
        return {};
    }
}
