/*
 * Edits one order in a scratch table for this workstation, copied from vorlany, under a lock that
 * each edit start requires. beginNew() or beginCopy() fills the scratch row, and row() reads it
 * back. save() writes the edited row and copies it back with an optional action in the same
 * transaction, then creates the order's folder once the order is stored. numberUsedElsewhere()
 * asks vorlany whether another order has the same number.
 */
#include "orders/OrderEditor.h"

#include "db/LatestReads.h"
#include "db/Statement.h"
#include "orders/OrderFolder.h"

namespace {
const QString kOrderNumber = QStringLiteral("ZAKAZKA");
}

OrderEditor::OrderEditor(Connection& connection, const QString& workstation)
    : m_connection(connection)
    , m_scratch(connection, QStringLiteral("vorlany"), ScratchTable::nameFor(workstation, QStringLiteral("vor")))
    , m_lock(connection, workstation)
{
}

void OrderEditor::beginNew()
{
    m_lock.require();
    const QString empty(u""_qs);
    // id 0 marks the row as new, which the edit panel relies on when it checks numbers and moves
    // documents.
    m_scratch.beginNew({{QStringLiteral("id"), 0}, {QStringLiteral("ICO"), empty},
        {QStringLiteral("NAZEVPODNI"), empty}, {QStringLiteral("POPIS"), empty}, {kOrderNumber, empty},
        {QStringLiteral("DATUMOD"), {}, true}, {QStringLiteral("DATUMDO"), {}, true}});
}

void OrderEditor::beginCopy(qint64 id)
{
    m_lock.require();
    m_scratch.beginCopy(id);
}

Record OrderEditor::row() const
{
    return m_scratch.read();
}

ScratchTable::Result OrderEditor::save(
    const Record& edited, const QString& baseFolder, const std::function<void()>& alsoInTransaction)
{
    Record row = edited;
    const int number = row.indexOf(kOrderNumber);
    // number >= 0 guards a row without the number column; an unedited number is stored as it was
    // read.
    if (number >= 0 && row.isEdited(number))
        row.setValue(kOrderNumber, storedNumber(row.value(number).toString()));
    m_scratch.write(row);
    const ScratchTable::Result result = m_scratch.copyBack(alsoInTransaction);
    // Only for an order that was stored, so that a refused save leaves no folder behind.
    if (result.outcome == ScratchTable::Outcome::Saved)
        OrderFolder::create(baseFolder, row.value(kOrderNumber).toString());
    return result;
}

bool OrderEditor::numberUsedElsewhere(const QString& orderNumber, qint64 id)
{
    const LatestReads latest(m_connection);
    Statement select(m_connection, QStringLiteral("select count(*) from vorlany where ZAKAZKA = ? and id <> ?"));
    select.bind(0, orderNumber);
    select.bind(1, id);
    select.execute();
    // A missing row or a count of 0 means the number is free. The order's own row is excluded by
    // its id, so keeping its own number does not count against it.
    return select.next() && select.value(0).toLongLong() > 0;
}
