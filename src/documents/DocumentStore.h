#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

class Connection;
class QIODevice;
struct DocumentDigest;

// The connection went while a store was being committed, and the server could not be asked
// afterwards whether the new document arrived.
class StoreOutcomeUnknown : public std::runtime_error {
public:
    StoreOutcomeUnknown();
};

// The slot no longer holds the document it held when the user chose to replace it: another
// workstation stored or deleted one meanwhile.
class SlotChangedMeanwhile : public std::runtime_error {
public:
    SlotChangedMeanwhile();
};

// What the user saw in a slot: the currentId() of its document, nullopt when it was empty.
struct SlotSeen {
    std::optional<qint64> documentId;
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
    // workstation may have emptied it since it was last looked at). Throws when the bytes that
    // arrived differ from what the server holds.
    bool read(const QString& orderNumber, int type, QIODevice& out);
    // The id of the document the slot shows (see read()); nullopt for an empty slot.
    std::optional<qint64> currentId(const QString& orderNumber, int type);
    // Deletes every document of the slot.
    void remove(const QString& orderNumber, int type);
    // The slot's documents replaced by one new one, read from the device (which must be able to
    // seek back to its start): all or nothing, so a failure keeps the old document. Two
    // workstations storing into one slot at once leave one complete document.
    // A document larger than largestDocument() is refused before anything is sent. When the
    // answer to the commit is lost, the slot is looked at again: a slot holding exactly the new
    // document counts as stored; StoreOutcomeUnknown when the server cannot be asked.
    // Before the commit the server's length and SHA-256 of the stored bytes are compared with the
    // content's; a difference rolls the store back. Given what the user saw in the slot,
    // SlotChangedMeanwhile when the slot holds another document by then.
    void replace(const QString& orderNumber, int type, const QString& description, QIODevice& content,
        const std::optional<SlotSeen>& seen = std::nullopt);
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
    void replaceOnce(const QString& orderNumber, int type, const QString& description, QIODevice& content,
        const DocumentDigest& digest, const std::optional<SlotSeen>& seen);
    // The slot's document, locked until the transaction ends.
    std::optional<qint64> lockedCurrentId(const QString& orderNumber, int type);
    // Throws, so that the transaction rolls back, unless the slot holds exactly what was sent.
    void verifyStored(const QString& orderNumber, int type, const DocumentDigest& sent);
    // Of the slot's one document; an empty digest when it holds none or several.
    DocumentDigest slotDigest(const QString& orderNumber, int type);

    Connection& m_connection;
};
