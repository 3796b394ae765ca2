#include "db/ScratchTable.h"

#include "common/Cp1250.h"
#include "db/ClientHandles.h"
#include "db/ConflictRetry.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QStringList>

RowMissingError::RowMissingError()
    : std::runtime_error("Záznam už neexistuje, mezitím ho smazala jiná stanice. Seznam bude načten znovu.")
{
}

namespace {
// The row the statement stands on, all columns; empty values when it stands on none.
Record currentRecord(Statement& select, bool found)
{
    Record record;
    for (int i = 0; i < select.columnCount(); ++i)
        record.append(select.column(i), found ? select.value(i) : QVariant());
    return record;
}

bool sameValues(const Record& a, const Record& b)
{
    if (a.count() != b.count())
        return false;
    for (int i = 0; i < a.count(); ++i) {
        if (a.value(i) != b.value(i))
            return false;
    }
    return true;
}

[[noreturn]] void refuse(const QString& text)
{
    throw std::invalid_argument(text.toStdString());
}
}

ScratchTable::ScratchTable(Connection& connection, QString sourceTable, QString name)
    : m_connection(connection)
    , m_source(std::move(sourceTable))
    , m_name(std::move(name))
{
}

QString ScratchTable::nameFor(const QString& workstation, const QString& suffix)
{
    return QStringLiteral("tmp") + workstation + suffix;
}

quint64 ScratchTable::refill(const QString& selectTail)
{
    const QString scratch = Connection::quoteIdentifier(m_name);
    const QString source = Connection::quoteIdentifier(m_source);
    // Emptying a table that is known to fit replicates one row; dropping and creating it would
    // stop a whole cluster for two schema changes on every edit.
    if (reusable()) {
        m_connection.execute(QStringLiteral("DELETE from ") + scratch);
        return m_connection.execute(
            QStringLiteral("INSERT into ") + scratch + QStringLiteral(" select * from ") + source + selectTail);
    }
    // Created from a select, the copy has the source's columns in order but no auto-increment, so
    // it can hold id 0 and be copied back with SELECT *. The key on id is what a cluster that
    // requires keys asks for; it holds one row.
    m_connection.execute(QStringLiteral("DROP TABLE IF EXISTS ") + scratch);
    return m_connection.execute(QStringLiteral("CREATE TABLE ") + scratch
        + QStringLiteral(" (PRIMARY KEY (id))\n select * from ") + source + selectTail);
}

bool ScratchTable::reusable() const
{
    // Another program with the same number, or an older one, may have made the table without a
    // key, or the source may have changed its columns since.
    Statement columns(m_connection,
        QStringLiteral("select TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, COLLATION_NAME, COLUMN_KEY from "
                       "information_schema.COLUMNS\n where TABLE_SCHEMA = DATABASE() and TABLE_NAME in (?, ?) "
                       "order by ORDINAL_POSITION"));
    columns.bind(0, m_source);
    columns.bind(1, m_name);
    columns.execute();
    QStringList source;
    QStringList scratch;
    bool keyed = false;
    while (columns.next()) {
        const bool ofScratch = columns.value(0).toString() == m_name;
        const QString name = columns.value(1).toString();
        (ofScratch ? scratch : source) << name + u' ' + columns.value(2).toString() + u' '
                + columns.value(3).toString();
        if (ofScratch && columns.value(4).toString() == QLatin1String("PRI")) {
            if (name.compare(QLatin1String("id"), Qt::CaseInsensitive) != 0)
                return false;
            keyed = true;
        }
    }
    return keyed && !source.isEmpty() && source == scratch;
}

void ScratchTable::beginNew(const QList<Seed>& seed)
{
    m_original.reset();
    m_unknownCommit.reset();
    refill(QStringLiteral(" LIMIT 0,0"));
    QStringList columns;
    QStringList values;
    for (const Seed& s : seed) {
        columns << Connection::quoteIdentifier(s.column);
        values << (s.serverNow ? QStringLiteral("NOW()") : QStringLiteral("?"));
    }
    Statement insert(m_connection,
        QStringLiteral("INSERT into ") + Connection::quoteIdentifier(m_name) + u'\n' + u'(' + columns.join(u',')
            + QStringLiteral(")\n VALUES (") + values.join(u',') + u')');
    int parameter = 0;
    for (const Seed& s : seed) {
        if (!s.serverNow)
            insert.bind(parameter++, s.value);
    }
    insert.execute();
}

void ScratchTable::beginCopy(qint64 id)
{
    // DDL cannot take parameters; the id is a number from the program, not text from a user.
    m_original.reset();
    m_unknownCommit.reset();
    if (refill(QStringLiteral("\n where id = ") + QString::number(id)) == 0)
        throw RowMissingError();
    m_original = read();
}

Record ScratchTable::read() const
{
    Statement select(m_connection, QStringLiteral("select * from ") + Connection::quoteIdentifier(m_name));
    select.execute();
    const bool found = select.next();
    return currentRecord(select, found);
}

std::optional<Record> ScratchTable::storedRow(qint64 id, bool forUpdate) const
{
    Statement select(m_connection,
        QStringLiteral("select * from ") + Connection::quoteIdentifier(m_source) + QStringLiteral(" where id = ?")
            + (forUpdate ? QStringLiteral(" FOR UPDATE") : QString()));
    select.bind(0, id);
    select.execute();
    if (!select.next())
        return std::nullopt;
    return currentRecord(select, true);
}

qint64 ScratchTable::scratchId() const
{
    Statement select(m_connection, QStringLiteral("select id from ") + Connection::quoteIdentifier(m_name));
    select.execute();
    return select.next() ? select.value(0).toLongLong() : 0;
}

void ScratchTable::write(const Record& record)
{
    // Refused before anything is written: the server would cut the text, fail half-way, or store
    // a question mark for every character its code page lacks.
    for (int i = 0; i < record.count(); ++i) {
        if (!record.isEdited(i) || record.value(i).typeId() != QMetaType::QString)
            continue;
        const Field& field = record.field(i);
        const QString text = record.value(i).toString();
        if (field.length > 0 && text.size() > field.length) {
            refuse(QStringLiteral("Text v poli %1 je delší, než pole pojme (%2 znaků z %3). Zkraťte ho, nic nebylo "
                                  "zapsáno.")
                       .arg(field.name)
                       .arg(text.size())
                       .arg(field.length));
        }
        const qsizetype bad = Cp1250::firstUnencodable(text);
        if (bad >= 0) {
            const char32_t code = text.at(bad).isHighSurrogate() && bad + 1 < text.size()
                ? QChar::surrogateToUcs4(text.at(bad), text.at(bad + 1))
                : text.at(bad).unicode();
            refuse(QStringLiteral("Text v poli %1 obsahuje znak „%2“ (U+%3), který databáze neumí uložit. Nahraďte "
                                  "ho, nic nebylo zapsáno.")
                       .arg(field.name, QString::fromUcs4(&code, 1),
                           QString::number(uint(code), 16).toUpper().rightJustified(4, u'0')));
        }
    }
    QStringList assignments;
    QList<int> edited;
    for (int i = 0; i < record.count(); ++i) {
        if (!record.isEdited(i))
            continue;
        assignments << Connection::quoteIdentifier(record.field(i).name) + QStringLiteral(" = ?");
        edited << i;
    }
    if (edited.isEmpty())
        return;
    Statement update(m_connection,
        QStringLiteral("UPDATE ") + Connection::quoteIdentifier(m_name) + QStringLiteral(" SET ")
            + assignments.join(QStringLiteral(", ")));
    for (int parameter = 0; parameter < edited.size(); ++parameter) {
        const int i = edited[parameter];
        if (record.field(i).type == FieldType::Decimal && record.value(i).typeId() == QMetaType::QString)
            update.bindDecimal(parameter, record.value(i).toString());
        else
            update.bind(parameter, record.value(i));
    }
    update.execute();
}

ScratchTable::Result ScratchTable::copyBack(const std::function<void()>& alsoInTransaction)
{
    settleUnknownCommit();
    // Each run compares the stored row with the copy again, so a run after a lost conflict stops
    // at the change the winner made instead of overwriting it.
    return ConflictRetry::run(QStringLiteral("Záznam současně ukládala jiná stanice a zápis se ani po %1 pokusech "
                                             "nepodařil. Úprava zůstává otevřená, stiskněte Zapsat znovu.")
                                  .arg(ConflictRetry::kAttempts),
        [&] { return copyBackOnce(alsoInTransaction); });
}

ScratchTable::Result ScratchTable::copyBackOnce(const std::function<void()>& alsoInTransaction)
{
    const QString scratch = Connection::quoteIdentifier(m_name);
    const QString source = Connection::quoteIdentifier(m_source);
    qint64 saved = 0;
    try {
        Transaction transaction(m_connection);
        const qint64 id = scratchId();
        if (m_original) {
            // Locked until the commit, so that nobody changes it between the look and the write.
            const std::optional<Record> stored = storedRow(id, true);
            if (!stored)
                return {Outcome::DeletedMeanwhile, id, {}};
            if (!sameValues(*stored, *m_original))
                return {Outcome::ChangedMeanwhile, id, *stored};
        }
        // By the key: a delete with a subquery would walk the whole table.
        Statement remove(m_connection, QStringLiteral(" DELETE from ") + source + QStringLiteral("\n where id = ?"));
        remove.bind(0, id);
        remove.execute();
        m_connection.execute(QStringLiteral("INSERT into ") + source + QStringLiteral(" SELECT * from ") + scratch);
        saved = id != 0 ? id : qint64(m_connection.lastInsertId());
        // The scratch row may be edited again before anyone can look whether this one landed.
        Sent sent {saved, read()};
        if (alsoInTransaction)
            alsoInTransaction();
        m_unknownCommit = std::move(sent);
        transaction.commit();
        m_unknownCommit.reset();
    } catch (const DbError& e) {
        if (!m_unknownCommit || !isConnectionLost(e.code())) {
            // The server answered: the commit did not happen.
            m_unknownCommit.reset();
            throw;
        }
        // The commit went out and no answer came back: it may or may not have landed.
        bool landedNow = false;
        try {
            landedNow = settleUnknownCommit();
        } catch (const DbError&) {
            throw DbError(QStringLiteral("Spojení se serverem se přerušilo právě při zápisu a nelze zjistit, zda se "
                                         "zápis uložil. Úprava zůstává otevřená; po obnovení spojení stiskněte "
                                         "Zapsat znovu, program nejdřív ověří, co je uloženo."),
                e.code(), e.statement());
        }
        if (landedNow)
            return {Outcome::Saved, saved, {}};
        throw;
    }
    m_original = storedRow(saved, false);
    return {Outcome::Saved, saved, {}};
}

bool ScratchTable::settleUnknownCommit()
{
    if (!m_unknownCommit)
        return false;
    const qint64 id = m_unknownCommit->id;
    const bool arrived = landed(*m_unknownCommit);
    if (arrived) {
        // From now on the edit corrects the row that landed instead of adding another.
        Statement update(m_connection,
            QStringLiteral("UPDATE ") + Connection::quoteIdentifier(m_name) + QStringLiteral(" SET id = ?"));
        update.bind(0, id);
        update.execute();
        m_original = storedRow(id, false);
    }
    m_unknownCommit.reset();
    return arrived;
}

bool ScratchTable::landed(const Sent& sent)
{
    const std::optional<Record> stored = storedRow(sent.id, false);
    if (!stored)
        return false;
    // A new row's id is never handed out twice, so a row under it is the one sent.
    if (!m_original)
        return true;
    return sameValues(*stored, sent.row);
}

void ScratchTable::acceptStored(const Record& stored)
{
    m_original = stored;
}

void ScratchTable::storeAnew()
{
    m_original.reset();
}

ScratchTable::Result ScratchTable::save(const Record& record)
{
    write(record);
    return copyBack();
}
