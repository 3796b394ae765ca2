#pragma once

#include <QList>
#include <QString>

#include <stdexcept>

class Connection;
class QIODevice;

// The connection went while a store was being committed, and the server could not be asked
// afterwards whether the new document arrived.
class StoreOutcomeUnknown : public std::runtime_error {
public:
    StoreOutcomeUnknown();
};

// The documents of orders (table dokladya): one PDF per order number and slot type. Every value
// is bound, so any order number works; contents travel in chunks in both directions.
class DocumentStore {
public:
    explicit DocumentStore(Connection& connection);

    // The slot types stored for the order number, as the server delivers them (with repeats, and
    // with types outside the nine slots).
    QList<int> storedTypes(const QString& orderNumber);
    // Writes the slot's document to the device; false when the slot holds none (another
    // workstation may have emptied it since it was last looked at).
    bool read(const QString& orderNumber, int type, QIODevice& out);
    // Deletes every document of the slot.
    void remove(const QString& orderNumber, int type);
    // The slot's documents replaced by one new one, read from the device (which must be able to
    // seek back to its start): all or nothing, so a failure keeps the old document. Two
    // workstations storing into one slot at once leave one complete document.
    // A document larger than largestDocument() is refused before anything is sent. When the
    // answer to the commit is lost, the slot is looked at again: a slot holding exactly the new
    // document counts as stored; StoreOutcomeUnknown when the server cannot be asked.
    void replace(const QString& orderNumber, int type, const QString& description, QIODevice& content);
    // In bytes: what the server accepts and can send back whole.
    qint64 largestDocument();
    // Whether a replace that failed left the old document in place: only a table that rolls back
    // undoes the delete before it.
    bool failedReplaceKeepsTheOld();

    int countFor(const QString& orderNumber);
    // Hangs all documents of one order number on another; part of the caller's transaction.
    void renumber(const QString& from, const QString& to);

private:
    // Writes the slot's own row, so that two stores into the slot conflict even when it is empty.
    void claimSlot(const QString& orderNumber, int type);
    void createSlotTable();
    void replaceOnce(const QString& orderNumber, int type, const QString& description, QIODevice& content);
    // Whether the slot holds one document, byte for byte the content.
    bool holdsExactly(const QString& orderNumber, int type, QIODevice& content);

    Connection& m_connection;
};
