#pragma once

#include "db/Record.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>

class Connection;

// The row to be edited no longer exists; the caller reads its list again.
class RowMissingError : public std::runtime_error {
public:
    RowMissingError();
};

// Adding and correcting a row of a table go through a copy of that one row in a scratch table of
// this workstation (tmp<workstation><suffix>). The copy is edited, written into the scratch table,
// and then replaces the stored row: delete the old row and insert the copy in one transaction, so
// a failure leaves the old row in place. A new row carries id 0 and gets the table's next id.
// The scratch table has the source's columns and a primary key on id; it stays and is emptied
// and refilled by the next begin, made anew only when it no longer fits the source.
//
// The row as it was copied is kept: the copy goes back only while the stored row still equals it,
// so that a change another workstation saved meanwhile is never undone without the user knowing.
class ScratchTable {
public:
    struct Seed {
        QString column;
        QVariant value;
        bool serverNow = false; // the server's current date and time instead of value
    };

    enum class Outcome {
        Saved,
        ChangedMeanwhile, // another workstation saved the row since it was copied; nothing written
        DeletedMeanwhile, // another workstation deleted it; nothing written
    };
    struct Result {
        Outcome outcome;
        qint64 id = 0; // the saved row's id, the new one for a new row
        Record stored; // the stored row now, when it changed meanwhile
    };

    ScratchTable(Connection& connection, QString sourceTable, QString name);

    // "tmp" + workstation number + suffix, e.g. tmp00vor.
    static QString nameFor(const QString& workstation, const QString& suffix);

    const QString& name() const { return m_name; }

    void beginNew(const QList<Seed>& seed);
    // Throws RowMissingError when no row has the id (another workstation deleted it meanwhile).
    void beginCopy(qint64 id);
    // The one row of the scratch table, all columns.
    Record read() const;
    // Writes the record's edited values into the scratch row; the other columns keep what the
    // server copied, exactly. Refused, with nothing written: a text longer than its column, and a
    // text with a character the database's code page cannot hold.
    void write(const Record& record);
    // Replaces the stored row by the scratch row while the stored row is as it was copied (or as
    // last accepted). alsoInTransaction runs just before the commit: its statements stand or fall
    // with the row. When the connection is lost at the commit, the server is asked whether the
    // row landed: the answer decides, so a repeated save never doubles a new row. When even that
    // cannot be asked, the error is thrown and the next copyBack asks first. A run that loses to
    // another session runs again a few times; then ConflictError, with the edit still open.
    Result copyBack(const std::function<void()>& alsoInTransaction = {});
    Result save(const Record& record);

    // The user has seen the row another workstation stored: it is the one to compare with from now on.
    void acceptStored(const Record& stored);
    // The stored row was deleted meanwhile and the user wants it back: the copy goes in anew.
    void storeAnew();

private:
    // A copy-back whose commit got no answer: the id and the row it sent.
    struct Sent {
        qint64 id;
        Record row;
    };

    // Puts the source's rows chosen by the select's tail into the scratch table; returns how many.
    quint64 refill(const QString& selectTail);
    // Whether the scratch table exists with the source's columns and its key on id.
    bool reusable() const;
    Result copyBackOnce(const std::function<void()>& alsoInTransaction);
    // The stored row with the id, locked for the transaction; nullopt when there is none.
    std::optional<Record> storedRow(qint64 id, bool forUpdate) const;
    qint64 scratchId() const;
    // Whether the copy-back reached the table.
    bool landed(const Sent& sent);
    // Finds out how a commit without answer ended; true when it landed.
    bool settleUnknownCommit();

    Connection& m_connection;
    QString m_source;
    QString m_name;
    // The stored row as the edit began; nullopt for a new row (or one to store anew).
    std::optional<Record> m_original;
    std::optional<Sent> m_unknownCommit;
};
