#pragma once

#include "db/RecordChange.h"

#include <QList>
#include <QString>
#include <QVariantList>

class Connection;

// The recorded changes of the records of one table (vorlany or adresar), read from the table
// historie that the database's triggers write on every insert, change and delete, whichever
// workstation made it.
class ChangeHistoryStore {
public:
    ChangeHistoryStore(Connection& connection, QString table);

    const QString& table() const { return m_table; }

    // Every change of the record that has, or last had, the id, newest first.
    QList<RecordChange> ofRecord(qint64 id);
    // Every change of every record that ever carried the key (order number, IČO), newest first;
    // deleted records too. Nothing for an empty key.
    QList<RecordChange> withKey(const QString& key);

private:
    // The changes the condition on historie picks, its values bound in order.
    QList<RecordChange> read(const QString& condition, const QVariantList& values);
    QStringList columns();

    Connection& m_connection;
    QString m_table;
};
