#pragma once

#include <QString>

#include <functional>

class QWidget;
class ScanJournal;
class Scanner;

// Makes the slot file of one new document, from the scanner page by page or from a file the user
// chose. Each scanned page is kept in the journal as the scanner hands it over, written as a
// one-page PDF and appended off the user-interface thread, shown, and then the user says how to go
// on. Every question goes through a callable, so the sequence runs without a window.
class DocumentAcquisition {
public:
    enum class Next { Page, Done, Cancel };

    struct Questions {
        // "Vyberte čím pokračovat:" after each page.
        std::function<Next()> next;
        // "Chyba skenování dokladu!": true for "opakovat".
        std::function<bool()> retryPage;
        // The user gave up on a page after some pages were received: true to store those.
        std::function<bool(int pages)> keepPages;
        // Shows the page PDF as written until the user closes it.
        std::function<void(const QString& pagePdf)> showPage;
        // Says what failed.
        std::function<void(const QString& text)> tell;
        // Work runs off the user-interface thread between busy(true) and busy(false).
        std::function<void(bool busy)> busy;
    };

    DocumentAcquisition(Scanner& scanner, QWidget* owner, Questions questions);

    // Scans pages into the slot file (appending to it) until the user is done; true when it holds
    // pages to be stored. Every page is in the journal before anything else is done with it, so
    // the caller removes the journal only once the document is stored or the pages are given up.
    // The scanner is told when the pages are done, whatever the outcome.
    bool scanPages(const QString& slotFile, ScanJournal& journal);
    // A PDF (by its "%PDF-" header) is taken over as it is, an image becomes a one-page PDF as a
    // scanned page does; anything else is refused with a message. True when the slot file holds
    // the document.
    bool takeFile(const QString& chosen, const QString& slotFile);

private:
    // The page acquired into the journal and written as a PDF there and at pagePdf, asking again
    // while it fails; false when the user gave up.
    bool acquirePage(ScanJournal& journal, const QString& pagePdf);
    // False when the user gave up after the append failed; the slot file is then as before.
    bool appendPage(const QString& slotFile, const QString& pagePdf);
    // Runs the job off the user-interface thread; the text of what it threw is told, false then.
    bool runBusy(const std::function<void()>& job);

    Scanner& m_scanner;
    QWidget* m_owner;
    Questions m_questions;
};
