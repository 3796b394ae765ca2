#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

// The rows a report prints, as the caller holds them. The engine reads values from its
// preparing thread while the caller waits; moveTo() is called on the caller's thread after a run.
class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;

    // The name templates use for it ("frxDBDataset1").
    virtual QString name() const = 0;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;
    // QMetaType::QString, QDate, QDateTime, LongLong or Double.
    virtual QMetaType::Type fieldType(int field) const = 0;
    virtual int rowCount() const = 0;
    // Of the field's type; a null QVariant for a null value.
    virtual QVariant value(int row, int field) const = 0;
    // Makes the row the caller's current one.
    virtual void moveTo(int row) = 0;
};
