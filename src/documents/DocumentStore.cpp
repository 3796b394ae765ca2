#include "documents/DocumentStore.h"

#include "db/ConflictRetry.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Statement.h"
#include "db/TableEngines.h"
#include "db/Transaction.h"
#include "documents/DocumentDigest.h"
#include "documents/DocumentSlot.h"

#include <QIODevice>
#include <QLocale>

namespace {
// Room for the row around the document, which must fit into one packet when it is read back.
constexpr qint64 kRowOverhead = 4096;

QString megabytes(qint64 bytes)
{
    return QLocale().toString(double(bytes) / (1024 * 1024), 'f', 1);
}

QString documentName(const QString& orderNumber, int type)
{
    for (const DocumentSlot& slot : kDocumentSlots) {
        if (slot.type == type)
            return QStringLiteral("„%1“ zakázky %2").arg(QString::fromUtf8(slot.name), orderNumber);
    }
    return QStringLiteral("typu %1 zakázky %2").arg(type).arg(orderNumber);
}
}

SlotChangedMeanwhile::SlotChangedMeanwhile()
    : std::runtime_error("Doklad v této přihrádce mezitím změnila jiná stanice.")
{
}

StoreOutcomeUnknown::StoreOutcomeUnknown()
    : std::runtime_error("Spojení se serverem se přerušilo právě při ukládání dokladu a nelze zjistit, zda se "
                         "uložil. Po obnovení spojení otevřete doklad a zkontrolujte ho.")
{
}

DocumentStore::DocumentStore(Connection& connection)
    : m_connection(connection)
{
}

QList<int> DocumentStore::storedTypes(const QString& orderNumber)
{
    Statement select(m_connection, QStringLiteral("select id, typ from dokladya where cislodokladu = ?"));
    select.bind(0, orderNumber);
    select.execute();
    QList<int> types;
    while (select.next()) {
        const QVariant type = select.value(1);
        if (!type.isNull())
            types << type.toInt();
    }
    return types;
}

bool DocumentStore::read(const QString& orderNumber, int type, QIODevice& out)
{
    // By id, so that of two documents in one slot it is always the same one that shows.
    Statement select(m_connection,
        QStringLiteral(
            "select obsah, length(obsah), sha2(obsah, 256) from dokladya where typ = ?\nand cislodokladu = ? "
            "order by id limit 1"));
    select.bind(0, type);
    select.bind(1, orderNumber);
    select.execute();
    if (!select.next())
        return false;
    DocumentDigest::readChecked(select, 0, out, documentName(orderNumber, type));
    return true;
}

std::optional<qint64> DocumentStore::currentId(const QString& orderNumber, int type)
{
    Statement select(m_connection, QStringLiteral("select min(id) from dokladya where typ = ?\nand cislodokladu = ?"));
    select.bind(0, type);
    select.bind(1, orderNumber);
    select.execute();
    if (!select.next() || select.value(0).isNull())
        return std::nullopt;
    return select.value(0).toLongLong();
}

void DocumentStore::remove(const QString& orderNumber, int type)
{
    Statement remove(m_connection, QStringLiteral("delete from dokladya where typ = ?\nand cislodokladu = ?"));
    remove.bind(0, type);
    remove.bind(1, orderNumber);
    remove.execute();
}

void DocumentStore::replace(const QString& orderNumber, int type, const QString& description, QIODevice& content,
    const std::optional<SlotSeen>& seen)
{
    // Refused before the transfer: a document the server takes but cannot send back is lost.
    const qint64 limit = largestDocument();
    if (content.size() > limit)
        throw std::runtime_error(
            QStringLiteral("Dokument má %1 MB, server přijme nejvýše %2 MB (nastavení max_allowed_packet).")
                .arg(megabytes(content.size()), megabytes(limit))
                .toStdString());
    const DocumentDigest digest = DocumentDigest::of(content);
    // Two stores into one empty slot lock the same gap of the index, and two workstations storing
    // through two cluster nodes conflict at the commit; the loser runs again behind the winner.
    const auto store = [&] {
        ConflictRetry::run(QStringLiteral("Doklad současně ukládala jiná stanice a uložení se ani po %1 pokusech "
                                          "nepodařilo. Uložte ho prosím znovu.")
                               .arg(ConflictRetry::kAttempts),
            [&] { replaceOnce(orderNumber, type, description, content, digest, seen); });
    };
    try {
        store();
    } catch (const DbError& e) {
        // A database made before the slots were kept gets their table now.
        if (!e.isMissingTable())
            throw;
        createSlotTable();
        store();
    }
}

void DocumentStore::replaceOnce(const QString& orderNumber, int type, const QString& description, QIODevice& content,
    const DocumentDigest& digest, const std::optional<SlotSeen>& seen)
{
    bool committing = false;
    try {
        if (!content.seek(0))
            throw std::runtime_error("Unable to read " + content.errorString().toStdString());
        Transaction transaction(m_connection);
        claimSlot(orderNumber, type);
        if (seen && lockedCurrentId(orderNumber, type) != seen->documentId)
            throw SlotChangedMeanwhile();
        remove(orderNumber, type);
        Statement insert(m_connection,
            QStringLiteral("insert into dokladya (id, typ, popis, cislodokladu, obsah) values (0, ?, ?, ?, ?)"));
        insert.bind(0, type);
        insert.bind(1, description);
        insert.bind(2, orderNumber);
        insert.bindStream(3, &content);
        insert.execute();
        verifyStored(orderNumber, type, digest);
        committing = true;
        transaction.commit();
    } catch (const DbError& e) {
        if (!committing || !e.isConnectionLost())
            throw;
        // The commit went out and no answer came back: the slot tells whether it landed.
        bool landed = false;
        try {
            landed = slotDigest(orderNumber, type) == digest;
        } catch (const DbError&) {
            throw StoreOutcomeUnknown();
        }
        if (!landed)
            throw;
    }
}

void DocumentStore::claimSlot(const QString& orderNumber, int type)
{
    // Gap locks that keep two stores into an empty slot apart on one server do not reach the other
    // nodes of a cluster; a row both stores write does.
    Statement claim(m_connection,
        QStringLiteral("insert into dokladysloty (cislodokladu, typ, verze) values (?, ?, 1) on duplicate key update "
                       "verze = verze + 1"));
    claim.bind(0, orderNumber);
    claim.bind(1, type);
    claim.execute();
}

void DocumentStore::createSlotTable()
{
    m_connection.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS dokladysloty (cislodokladu VARCHAR(20) NOT NULL, typ INT NOT NULL, "
                       "verze BIGINT NOT NULL, PRIMARY KEY (cislodokladu, typ)) ENGINE=InnoDB DEFAULT CHARSET=cp1250 "
                       "COLLATE=cp1250_czech_cs"));
}

std::optional<qint64> DocumentStore::lockedCurrentId(const QString& orderNumber, int type)
{
    Statement select(m_connection,
        QStringLiteral("select id from dokladya where typ = ?\nand cislodokladu = ? order by id limit 1 for update"));
    select.bind(0, type);
    select.bind(1, orderNumber);
    select.execute();
    if (!select.next())
        return std::nullopt;
    return select.value(0).toLongLong();
}

void DocumentStore::verifyStored(const QString& orderNumber, int type, const DocumentDigest& sent)
{
    const DocumentDigest stored = slotDigest(orderNumber, type);
    if (!(stored == sent))
        throw std::runtime_error(
            QStringLiteral("Server uložil něco jiného, než program poslal (soubor: %1; na serveru: "
                           "%2). Uložení bylo vráceno zpět.")
                .arg(sent.describe(), stored.describe())
                .toStdString());
}

DocumentDigest DocumentStore::slotDigest(const QString& orderNumber, int type)
{
    Statement select(m_connection,
        QStringLiteral("select count(*), max(length(obsah)), max(sha2(obsah, 256)) from dokladya where typ = ?\nand "
                       "cislodokladu = ?"));
    select.bind(0, type);
    select.bind(1, orderNumber);
    select.execute();
    if (!select.next() || select.value(0).toInt() != 1)
        return {};
    return DocumentDigest::fromServer(select, 1);
}

qint64 DocumentStore::largestDocument()
{
    Statement select(m_connection, QStringLiteral("select @@max_allowed_packet"));
    select.execute();
    return (select.next() ? select.value(0).toLongLong() : 0) - kRowOverhead;
}

bool DocumentStore::failedReplaceKeepsTheOld()
{
    return TableEngines::transactional(m_connection, QStringLiteral("dokladya"));
}

int DocumentStore::countFor(const QString& orderNumber)
{
    Statement count(m_connection, QStringLiteral("select count(*) from dokladya where cislodokladu = ?"));
    count.bind(0, orderNumber);
    count.execute();
    return count.next() ? count.value(0).toInt() : 0;
}

void DocumentStore::renumber(const QString& from, const QString& to)
{
    // Logged in full, every moved row would carry its document twice (as it was and as it is) to
    // every other node of a cluster. Without the bytes it is a few hundred bytes a document. A
    // server that does not let the session choose logs in full; that is slower, not wrong.
    bool lean = false;
    try {
        m_connection.execute(
            QStringLiteral("SET @vorlany_row_image = @@session.binlog_row_image, SESSION binlog_row_image = 'NOBLOB'"));
        lean = true;
    } catch (const DbError& e) {
        if (e.isConnectionLost())
            throw;
    }
    Statement update(m_connection, QStringLiteral("update dokladya set cislodokladu = ? where cislodokladu = ?"));
    update.bind(0, to);
    update.bind(1, from);
    update.execute();
    if (lean)
        m_connection.execute(QStringLiteral("SET SESSION binlog_row_image = @vorlany_row_image"));
}
