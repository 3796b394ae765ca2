#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

// Qt 6's QVariant::isNull() no longer looks inside the value: a variant holding an invalid date
// is not null, though it stands for none.
inline bool isNullValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return !value.toDate().isValid();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    case QMetaType::QTime:
        return !value.toTime().isValid();
    default:
        return value.isNull();
    }
}
