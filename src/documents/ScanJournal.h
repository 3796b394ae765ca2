#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QLockFile;

// Keeps the pages of one acquisition on disk until the document they make is stored or the user
// gives them up, so that a crash, a kill or a power cut loses no page the scanner handed over.
// A journal is a folder of its own under "journals" in the application directory, beside the
// program's other files kept for the next start: the pages (a bitmap until its PDF is written)
// and a state file naming the order, the slot and the pages in order, each with its file's size
// and SHA-256. Every file is synced and renamed into place before the state file names it, so
// the folder is always consistent or recognisably damaged. A lock beside the folder is held for
// as long as the program that owns the journal runs; no other program touches a locked journal.
class ScanJournal {
public:
    enum class Kind { Bitmap, Pdf };

    struct Page {
        // A bitmap is a page received whose PDF is still to be made.
        Kind kind;
        qint64 size;
        QByteArray sha256; // hex
        QDateTime received;
    };

    // A page's file as check() found it.
    struct PageFile {
        int number;
        Kind kind;
        QString path;
        // Czech, empty when the file is as recorded.
        QString problem;
        // False for a whole bitmap the scanner handed over just before the program ended, which
        // the state file does not name yet.
        bool recorded;
    };

    // A new journal for the document of the slot, locked while the object lives. Throws
    // std::runtime_error with a Czech message when it cannot be made.
    static std::unique_ptr<ScanJournal> begin(const QString& orderNumber, int type, const QString& description);
    // The journals of programs that have ended, oldest first, each locked by this program now.
    // Remains of removals cut short are cleared on the way.
    static std::vector<std::unique_ptr<ScanJournal>> interrupted();
    // The folder that holds the journals.
    static QString journalsFolder();

    ~ScanJournal();
    ScanJournal(const ScanJournal&) = delete;
    ScanJournal& operator=(const ScanJournal&) = delete;

    const QString& folder() const { return m_folder; }
    const QString& orderNumber() const { return m_orderNumber; }
    int type() const { return m_type; }
    const QString& description() const { return m_description; }
    const QDateTime& started() const { return m_started; }
    // Czech, empty when the state file was read whole; the fields above are then unknown.
    const QString& stateProblem() const { return m_stateProblem; }
    const QList<Page>& pages() const { return m_pages; }
    int pageCount() const { return int(m_pages.size()); }
    // SHA-256 (hex) of the document whose store began, empty before.
    const QByteArray& storing() const { return m_storing; }

    // Where page number's bitmap and PDF live (numbers from 1). They depend on the folder alone, so
    // another thread may ask while a page is being recorded.
    QString bitmapPath(int page) const;
    QString pdfPath(int page) const;

    // The scanner has written the next page's bitmap at bitmapPath(pageCount() + 1): it is the
    // last page now, its PDF still to be made.
    void addBitmap();
    // The last page's PDF is written at pdfPath(): it takes the bitmap's place, which goes.
    void settleLastPage();
    // The page's PDF also at target (replaced), for a slot file to be made of: a second name of the
    // same file where the two folders share a disk, else a copy. Nothing writes into a page PDF,
    // so the journal's stays as recorded. Throws std::runtime_error with a Czech message.
    void copyPdf(int page, const QString& target) const;
    // The last page and its files go: it was no picture, or its PDF could not be made.
    void dropLastPage();
    // The document made of the pages is about to be stored.
    void markStoring(const QByteArray& sha256);
    // The pages are stored or given up: the folder goes, then the lock.
    void remove();

    // Every recorded page's file checked against its size and SHA-256, then a whole bitmap of
    // the next page if the scanner handed one over before it was recorded.
    QList<PageFile> check() const;

    // Whether the folder holds a page's file at all, named in the state file or not.
    bool holdsPageFiles() const;

    // SHA-256 (hex) of the file's content; throws std::runtime_error when it cannot be read.
    static QByteArray sha256Of(const QString& path);

private:
    ScanJournal(const QString& folder, std::unique_ptr<QLockFile> lock);
    void readState();
    void writeState();
    QString pagePath(int page, Kind kind) const;

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QString m_orderNumber;
    int m_type = 0;
    QString m_description;
    QDateTime m_started;
    QList<Page> m_pages;
    QByteArray m_storing;
    QString m_stateProblem;
};
