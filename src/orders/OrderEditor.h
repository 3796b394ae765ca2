#pragma once

#include "db/Record.h"
#include "db/ScratchTable.h"
#include "db/WorkstationLock.h"

#include <QString>

class Connection;

// Adding and correcting one order through this workstation's scratch copy (tmp<CisloPC>vor):
// begin from the default row or from a copy of a stored order, then save the edited values,
// which replace the stored order in one transaction and make the order's folder.
class OrderEditor {
public:
    OrderEditor(Connection& connection, const QString& workstation);

    // The default row: id 0, empty order number, customer and description, both dates now.
    // Both begins refuse while another program holds this workstation's number.
    void beginNew();
    // Throws RowMissingError when the order was deleted meanwhile.
    void beginCopy(qint64 id);
    // The scratch row, all columns.
    Record row() const;
    // The row as read with the user's edits set; an edited order number loses its outer blanks.
    // Refuses, before anything is written, what the scratch table refuses (see ScratchTable::write).
    // When another workstation changed or deleted the order since the edit began, nothing is
    // written and the outcome says so. After a failure the stored order is unchanged and the edit
    // can be saved again. alsoInTransaction: statements that stand or fall with the order.
    ScratchTable::Result save(
        const Record& edited, const QString& baseFolder, const std::function<void()>& alsoInTransaction = {});
    // See ScratchTable.
    void acceptStored(const Record& stored) { m_scratch.acceptStored(stored); }
    void storeAnew() { m_scratch.storeAnew(); }
    // Whether an order other than the one with this id carries the number.
    bool numberUsedElsewhere(const QString& orderNumber, qint64 id);

    // The order number as it is stored: blanks around it would make numbers that the server
    // compares as equal look different.
    static QString storedNumber(const QString& typed) { return typed.trimmed(); }

private:
    Connection& m_connection;
    ScratchTable m_scratch;
    WorkstationLock m_lock;
};
