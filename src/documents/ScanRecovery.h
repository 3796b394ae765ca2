#pragma once

#include "documents/ScanJournal.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DocumentStore;

// One interrupted acquisition as the start-up offers it: its pages checked against the journal,
// shown merged, stored into their slot or thrown away. Nothing happens without the user: a
// journal never stores on its own, and a damaged one is only reported and left as it is.
class ScanRecovery {
public:
    struct Questions {
        // "Pozor - bude přepsán původní dokument!": true to go on.
        std::function<bool()> overwrite;
        // Work runs off the user-interface thread between busy(true) and busy(false).
        std::function<void(bool busy)> busy;
    };

    // Checks every page of the journal, which it keeps locked.
    explicit ScanRecovery(std::unique_ptr<ScanJournal> journal);
    ~ScanRecovery();

    const ScanJournal& journal() const { return *m_journal; }
    // "Nedokončené skenování: zakázka …, slot, pages, when".
    QString summary() const;
    // What is wrong with the journal, one sentence each; empty when every page is as recorded.
    const QStringList& problems() const { return m_problems; }
    bool damaged() const { return !m_problems.isEmpty(); }
    // Nothing was received: there is nothing to offer.
    bool empty() const;
    // The pages whose files are as recorded.
    int intactPages() const;

    // One single-page PDF per intact page, in order: the journal's own, or one made in the working
    // folder from a page that is still a bitmap. Runs on any thread; throws std::runtime_error
    // with a Czech message.
    QStringList pagePdfs() const;
    // The intact pages in order as one PDF in the working folder; its path. Runs on any thread.
    QString merged() const;
    // Whether the slot holds exactly the document whose store the program had begun.
    bool storedAlready(DocumentStore& store) const;
    // The pages become the slot's document. True when stored, the journal is then gone; false when
    // the user kept the slot's old document. A damaged journal is refused; a failing store leaves
    // the journal as it was. Throws std::runtime_error with a Czech message.
    bool store(DocumentStore& store, const Questions& questions);
    // The pages are thrown away with their journal.
    void discard();

private:
    void runBusy(const Questions& questions, const std::function<void()>& job) const;

    std::unique_ptr<ScanJournal> m_journal;
    QList<ScanJournal::PageFile> m_files;
    QStringList m_problems;
};
