/*
 * Reads the rows that triggers wrote into historie for one table and turns each into a
 * RecordChange. ofRecord and withKey only build a where-condition and its values. read puts that
 * condition between the shared column list and the newest-first order, binds the values in order
 * and decodes each row. It asks columns() once per call, so that each change's fields follow the
 * table's column order. A missing historie table becomes a Czech message for the user; other
 * database errors pass through unchanged.
 */
#include "db/ChangeHistoryStore.h"

#include "db/DbError.h"
#include "db/Statement.h"

#include <QJsonDocument>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {
const QString kColumns = QStringLiteral("select druh, zaznam, kdy, CisloPC, uzivatel, klic, pred, po from historie\n");
// Rows with equal kdy are ordered by the higher id first, so changes recorded in the same instant
// still keep a fixed order.
const QString kNewestFirst = QStringLiteral("\n order by kdy desc, id desc");

// Any kind other than vlozeni or smazani, an unknown one included, counts as a change.
RecordChange::Kind kindOf(const QString& kind)
{
    if (kind == u"vlozeni")
        return RecordChange::Kind::Inserted;
    if (kind == u"smazani")
        return RecordChange::Kind::Deleted;
    return RecordChange::Kind::Changed;
}

QJsonObject valuesOf(const QVariant& json)
{
    // SQL NULL gives an empty object, and so does text that does not parse as a JSON object.
    return json.isNull() ? QJsonObject() : QJsonDocument::fromJson(json.toString().toUtf8()).object();
}

// The recorded values' names in the table's column order (a JSON object keeps no order); a column
// dropped since the change was recorded still shows, after the others.
QStringList fieldsInOrder(const RecordChange& change, const QStringList& tableColumns)
{
    QStringList recorded = change.before.keys();
    for (const QString& name : change.after.keys()) {
        if (!recorded.contains(name))
            recorded << name;
    }
    QStringList ordered;
    for (const QString& column : tableColumns) {
        const auto at = std::find_if(recorded.begin(), recorded.end(),
            [&](const QString& name) { return name.compare(column, Qt::CaseInsensitive) == 0; });
        if (at != recorded.end()) {
            ordered << *at;
            // Erasing the match places each name once; what is left at the end is the names that
            // no current column matches.
            recorded.erase(at);
        }
    }
    return ordered + recorded;
}
}

ChangeHistoryStore::ChangeHistoryStore(Connection& connection, QString table)
    : m_connection(connection)
    , m_table(std::move(table))
{
}

// When historie_id has no row for the id, the id itself is looked up as retezec.
QList<RecordChange> ChangeHistoryStore::ofRecord(qint64 id)
{
    // retezec follows a record across saves, whatever id a save gives it; historie_id knows the
    // ids that a save moved a record to.
    return read(QStringLiteral(" where tabulka = ? and retezec = coalesce((select m.retezec from historie_id m where "
                               "m.tabulka = ? and m.zaznam = ?), ?)"),
        {m_table, m_table, id, id});
}

QList<RecordChange> ChangeHistoryStore::withKey(const QString& key)
{
    // An empty key would match every record whose klic is empty.
    if (key.isEmpty())
        return {};
    return read(
        QStringLiteral(" where tabulka = ? and retezec in (select h.retezec from historie h where h.tabulka = ? "
                       "and h.klic = ?)"),
        {m_table, m_table, key});
}

QList<RecordChange> ChangeHistoryStore::read(const QString& condition, const QVariantList& values)
{
    std::optional<Statement> select;
    try {
        // The statement is made inside the try so that a failure in preparing or executing gets
        // the missing-table check. The catch always throws, so select holds a statement after the
        // try.
        select.emplace(m_connection, kColumns + condition + kNewestFirst);
        for (int i = 0; i < values.size(); ++i)
            select->bind(i, values.at(i));
        select->execute();
    } catch (const DbError& e) {
        if (!e.isMissingTable())
            throw;
        throw std::runtime_error("Změny se v této databázi nezaznamenávají, chybí v ní tabulka historie. Správce "
                                 "databáze ji zřídí opětovným načtením souboru db/schema.sql.");
    }
    const QStringList tableColumns = columns();
    QList<RecordChange> changes;
    while (select->next()) {
        RecordChange change;
        change.kind = kindOf(select->value(0).toString());
        change.recordId = select->value(1).toLongLong();
        const QDateTime utc = select->value(2).toDateTime();
        // The stored value is taken as a wall-clock time in UTC, whatever zone the read attached,
        // and is then shown in local time.
        change.when = QDateTime(utc.date(), utc.time(), Qt::UTC).toLocalTime();
        change.workstation = select->value(3).toString();
        change.user = select->value(4).toString();
        change.key = select->value(5).toString();
        change.before = valuesOf(select->value(6));
        change.after = valuesOf(select->value(7));
        change.fields = fieldsInOrder(change, tableColumns);
        changes << change;
    }
    return changes;
}

// This is asked on every read, so the current columns are used. A table unknown to
// information_schema gives an empty list, and fieldsInOrder then keeps only the recorded order.
QStringList ChangeHistoryStore::columns()
{
    Statement select(m_connection,
        QStringLiteral("select COLUMN_NAME from information_schema.COLUMNS where TABLE_SCHEMA = DATABASE() and "
                       "TABLE_NAME = ? order by ORDINAL_POSITION"));
    select.bind(0, m_table);
    select.execute();
    QStringList names;
    while (select.next())
        names << select.value(0).toString();
    return names;
}
