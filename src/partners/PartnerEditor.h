#pragma once

#include "db/Record.h"
#include "db/ScratchTable.h"
#include "db/WorkstationLock.h"

#include <QString>

class Connection;

// Adding and correcting one partner through this workstation's scratch copy (tmp<CisloPC>adr):
// begin from the default row or from a copy of a stored partner, then save the edited values,
// which replace the stored partner in one transaction.
class PartnerEditor {
public:
    PartnerEditor(Connection& connection, const QString& workstation);

    // The default row: id 0 and empty texts; the other columns take their defaults.
    // Both begins refuse while another program holds this workstation's number.
    void beginNew();
    // Throws RowMissingError when the partner was deleted meanwhile.
    void beginCopy(qint64 id);
    // The scratch row, all columns.
    Record row() const;
    // The row as read with the user's edits set; SLEVA may be given as typed, in the regional
    // format. Refuses, before anything is written, a discount the column cannot hold and a text
    // longer than its column (see ScratchTable::write). When another workstation changed or
    // deleted the partner since the edit began, nothing is written and the outcome says so. After
    // a failure the stored partner is unchanged and the edit can be saved again.
    ScratchTable::Result save(const Record& edited);
    // See ScratchTable.
    void acceptStored(const Record& stored) { m_scratch.acceptStored(stored); }
    void storeAnew() { m_scratch.storeAnew(); }
    // Drops the scratch table, whether or not an edit made it.
    void drop();

private:
    Connection& m_connection;
    ScratchTable m_scratch;
    WorkstationLock m_lock;
};
