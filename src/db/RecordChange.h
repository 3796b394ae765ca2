#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// One recorded insert, change or delete of an order or a partner, as the database's triggers
// wrote it: who, when, and every column before and after, by name (a JSON null is SQL NULL, apart
// from an empty text). The side that does not exist (before an insert, after a delete) is empty.
struct RecordChange {
    enum class Kind { Inserted, Changed, Deleted };

    Kind kind = Kind::Changed;
    qint64 recordId = 0; // after the change; before it for a delete
    QDateTime when; // local time
    QString workstation; // empty when the workstation did not tell its number
    QString user;
    QString key; // the order number or the partner's IČO
    QJsonObject before;
    QJsonObject after;
    // The names of the values in the table's column order.
    QStringList fields;

    // The fields whose value the change altered; none for an insert or a delete.
    QStringList changedFields() const;
};
