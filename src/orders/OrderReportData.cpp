/*
 * Adapts the order list's dataset to the report engine's data-source interface. Counts, names,
 * values and row moves pass straight through to the dataset. Only the column types and decimal
 * values are translated.
 */
#include "orders/OrderReportData.h"

#include "db/Dataset.h"

OrderReportData::OrderReportData(Dataset& orders)
    : m_orders(orders)
{
}

QString OrderReportData::name() const
{
    return QStringLiteral("frxDBDataset1");
}

int OrderReportData::fieldCount() const
{
    return m_orders.fieldCount();
}

QString OrderReportData::fieldName(int field) const
{
    return m_orders.field(field).name;
}

QMetaType::Type OrderReportData::fieldType(int field) const
{
    // Every type without its own case falls through to QString, time and bytes included, so the
    // report treats such columns as text.
    switch (m_orders.field(field).type) {
    case FieldType::Integer:
        return QMetaType::LongLong;
    case FieldType::Decimal:
    case FieldType::Float:
        return QMetaType::Double;
    case FieldType::Date:
        return QMetaType::QDate;
    case FieldType::DateTime:
        return QMetaType::QDateTime;
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Time:
    case FieldType::Bytes:
        break;
    }
    return QMetaType::QString;
}

int OrderReportData::rowCount() const
{
    return m_orders.rowCount();
}

QVariant OrderReportData::value(int row, int field) const
{
    QVariant value = m_orders.value(row, field);
    // The list keeps exact decimals as text; the printout formats and exports them as numbers.
    if (m_orders.field(field).type == FieldType::Decimal && !value.isNull())
        return value.toDouble();
    return value;
}

void OrderReportData::moveTo(int row)
{
    // Moving the report's row moves the list's current row with it, since both use the same
    // dataset.
    m_orders.setCurrentRow(row);
}
