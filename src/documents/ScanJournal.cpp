/*
 * Keeps an on-disk record of one document being scanned, so that its pages survive a crash. Each
 * journal is a folder under the journals folder, holding journal.json and the page files, with a
 * lock file beside it named after the folder plus ".lock". begin() takes the lock before it makes
 * the folder and writes the first state. interrupted() returns the journals whose program has
 * ended, and clears half-done removals and orphaned locks. Each page is recorded first as a bitmap
 * (addBitmap), then replaced by its PDF (settleLastPage); every change is written whole by
 * writeState and undone in memory if that throws.
 */
#include "documents/ScanJournal.h"

#include "documents/DocumentDigest.h"

#include "common/AppDir.h"
#include "common/BesideFile.h"
#include "documents/DocumentSlot.h"
#include "documents/pagepdf/PageBitmap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <stdexcept>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
const QString kStateName = QStringLiteral("journal.json");
// The lock sits beside the journal folder, not inside it, so it can be held before the folder
// exists and after the folder is gone.
const QString kLockSuffix = QStringLiteral(".lock");
// A folder being removed is renamed to "." + name + this suffix; interrupted() recognises that
// pattern.
const QString kRemovedSuffix = QStringLiteral(".removed");
// readState rejects a state with any other format number.
constexpr int kFormat = 1;

// Callers that change state catch this, undo their in-memory change and rethrow.
[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// A rename reaches the disk with its folder: without this a power cut could undo it.
void syncFolder(const QString& path)
{
#if defined(Q_OS_UNIX)
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return; // The rename is done all the same; only a power cut this instant could undo it.
    ::fsync(fd);
    ::close(fd);
#else
    // Other platforms sync nothing here; the rename still happens.
    Q_UNUSED(path);
#endif
}

std::unique_ptr<QLockFile> lockFor(const QString& path)
{
    auto lock = std::make_unique<QLockFile>(path);
    // A journal is held for as long as its program runs, hours perhaps: only a lock whose program
    // has ended is stale.
    lock->setStaleLockTime(0);
    // Returned unlocked: the caller decides how to try it.
    return lock;
}

// The lock of a journal whose program has ended, taken; nullptr while that program runs.
std::unique_ptr<QLockFile> takeLock(const QString& path, bool folderExists)
{
    std::unique_ptr<QLockFile> lock = lockFor(path);
    // tryLock(0) does not wait, so a lock held by a running program fails at once.
    if (lock->tryLock(0))
        return lock;
    // The folder is made only after its lock was written whole, so a lock that names no program
    // was cut short by a power cut; no program holds it.
    qint64 pid = 0;
    QString host;
    QString program;
    // A forced removal happens only when the journal folder exists and the lock names no program.
    // The orphan-lock pass calls this with folderExists false, so a lock with no folder is never
    // removed this way.
    if (folderExists && lock->error() == QLockFile::LockFailedError && !lock->getLockInfo(&pid, &host, &program)
        && lock->removeStaleLockFile() && lock->tryLock(0))
        return lock;
    // Either a running program holds the lock, or it could not be taken.
    return nullptr;
}

// These texts are written to the state and compared in readState; any kind other than Pdf is
// written as "bitmap".
QString kindName(ScanJournal::Kind kind)
{
    return kind == ScanJournal::Kind::Pdf ? QStringLiteral("pdf") : QStringLiteral("bitmap");
}

// UTC with milliseconds, the same format that readState's isTime parses.
QString timeText(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

}

// The trailing slash lets callers append a journal name directly.
QString ScanJournal::journalsFolder()
{
    return AppDir::path() + QStringLiteral("journals/");
}

// The folder is stored with a trailing separator so that file names can be appended; remove()
// chops that separator off again. The journal owns the lock until remove() unlocks it or the
// journal is destroyed.
ScanJournal::ScanJournal(const QString& folder, std::unique_ptr<QLockFile> lock)
    : m_folder(AppDir::appendSeparator(folder))
    , m_lock(std::move(lock))
{
}

ScanJournal::~ScanJournal() = default;

std::unique_ptr<ScanJournal> ScanJournal::begin(const QString& orderNumber, int type, const QString& description)
{
    const QString base = journalsFolder();
    if (!QDir().mkpath(base))
        fail(QStringLiteral("Složku pro záznam skenování %1 nelze vytvořit, skenovat proto nelze.")
                 .arg(BesideFile::quoted(base)));
    // One timestamp serves every attempt; only the random 32-bit suffix, written as 8 zero-padded
    // hex digits, differs between tries.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Up to 16 names are tried; a name whose lock is already held or whose folder already exists
    // is skipped.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Named by the time it began, so that the oldest comes first.
        const QString name = now.toString(QStringLiteral("yyyyMMdd-HHmmsszzz-"))
            + QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        std::unique_ptr<QLockFile> lock = lockFor(base + name + kLockSuffix);
        // The lock comes first: a folder seen without a held lock belongs to no running program.
        if (!lock->tryLock(0) || QFileInfo::exists(base + name))
            continue;
        // Owner-only permissions: interrupted() skips folders the current user cannot read. If
        // mkdir fails, the lock is released when the local unique_ptr goes out of scope.
        if (!QDir().mkdir(base + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            fail(QStringLiteral("Složku pro záznam skenování %1 nelze vytvořit, skenovat proto nelze.")
                     .arg(BesideFile::quoted(base + name)));
        std::unique_ptr<ScanJournal> journal(new ScanJournal(base + name, std::move(lock)));
        journal->m_orderNumber = orderNumber;
        journal->m_type = type;
        journal->m_description = description;
        journal->m_started = now;
        // A journal whose first state cannot be written is deleted, so no folder without a state
        // is left behind; the lock goes with the destroyed journal.
        try {
            journal->writeState();
        } catch (const std::exception&) {
            QDir(journal->m_folder).removeRecursively();
            throw;
        }
        // Syncing the parent makes the new folder's entry durable.
        syncFolder(base);
        return journal;
    }
    // All 16 attempts failed.
    fail(QStringLiteral("Záznam skenování nelze založit ve složce %1.").arg(BesideFile::quoted(base)));
}

std::vector<std::unique_ptr<ScanJournal>> ScanJournal::interrupted()
{
    std::vector<std::unique_ptr<ScanJournal>> found;
    const QDir dir(journalsFolder());
    if (!dir.exists())
        return found;
    // Sorting by name returns the oldest journals first, because names begin with their start
    // time. Hidden is included so that ".<name>.removed" folders are listed.
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& name : folders) {
        // Another user's journal: not this user's to offer.
        if (!QFileInfo(dir.filePath(name)).isReadable())
            continue;
        const bool removed = name.startsWith(u'.') && name.endsWith(kRemovedSuffix);
        if (name.startsWith(u'.') && !removed)
            continue;
        // For ".N.removed" the owner is "N", so its lock is "N.lock", the same lock the live
        // folder used.
        const QString owner = removed ? name.mid(1).chopped(kRemovedSuffix.size()) : name;
        // Locks held by a running program yield nullptr, and that journal is left alone.
        std::unique_ptr<QLockFile> lock = takeLock(dir.filePath(owner + kLockSuffix), true);
        if (!lock)
            continue;
        // The folder is already hidden, so its content is no longer wanted; deleting it finishes
        // the removal.
        if (removed) {
            // A removal that was cut short; the lock goes when it is released.
            QDir(dir.filePath(name)).removeRecursively();
            continue;
        }
        // readState never throws: a damaged journal is still returned, with its problem recorded
        // in m_stateProblem.
        std::unique_ptr<ScanJournal> journal(new ScanJournal(dir.filePath(name), std::move(lock)));
        journal->readState();
        found.push_back(std::move(journal));
    }
    // Locks whose folder has gone: the program ended between the two steps of a removal.
    for (const QString& lockName : dir.entryList({u'*' + kLockSuffix}, QDir::Files | QDir::Hidden)) {
        const QString owner = lockName.chopped(kLockSuffix.size());
        // The taken lock is dropped at once, and QLockFile's destructor unlocks it, which deletes
        // the orphaned lock file.
        if (!folders.contains(owner) && !folders.contains(u'.' + owner + kRemovedSuffix))
            takeLock(dir.filePath(lockName), false);
    }
    return found;
}

// Page numbers are zero-padded to three digits: page 7 as a PDF is "page-007.pdf"; from page 1000
// on the names simply grow longer.
QString ScanJournal::pagePath(int page, Kind kind) const
{
    return m_folder
        + QStringLiteral("page-%1.%2")
              .arg(page, 3, 10, QChar(u'0'))
              .arg(kind == Kind::Pdf ? QStringLiteral("pdf") : QStringLiteral("bmp"));
}

// Counts any page file on disk, whether or not the state records it.
bool ScanJournal::holdsPageFiles() const
{
    return !QDir(m_folder)
                .entryList({QStringLiteral("page-*.bmp"), QStringLiteral("page-*.pdf")}, QDir::Files)
                .isEmpty();
}

QString ScanJournal::bitmapPath(int page) const
{
    return pagePath(page, Kind::Bitmap);
}

QString ScanJournal::pdfPath(int page) const
{
    return pagePath(page, Kind::Pdf);
}

// An empty hash means the file could not be opened or read, and that is thrown as an error.
QByteArray ScanJournal::sha256Of(const QString& path)
{
    QFile file(path);
    const QByteArray hash = file.open(QIODevice::ReadOnly) ? DocumentDigest::sha256Hex(file) : QByteArray();
    if (hash.isEmpty())
        fail(QStringLiteral("Soubor %1 nelze přečíst: %2").arg(BesideFile::quoted(path), file.errorString()));
    return hash;
}

// Expects the scanner to have written the bitmap already at the next page number; with 2 pages
// recorded, this reads page-003.bmp. If the state write fails, the record is dropped but the file
// stays, and check() can later offer it as an unrecorded page.
void ScanJournal::addBitmap()
{
    const QString path = bitmapPath(pageCount() + 1);
    const QByteArray sha256 = sha256Of(path);
    m_pages << Page {Kind::Bitmap, QFileInfo(path).size(), sha256, QDateTime::currentDateTimeUtc()};
    try {
        writeState();
    } catch (const std::exception&) {
        m_pages.removeLast();
        throw;
    }
}

// Expects the last recorded page's PDF to exist at pdfPath. The page keeps its bitmap's received
// time. The state is written before the bitmap is deleted, so a crash in between leaves an extra
// file, never a state that names a missing one.
void ScanJournal::settleLastPage()
{
    const int number = pageCount();
    const QString path = pdfPath(number);
    const Page bitmap = m_pages.last();
    m_pages.last() = Page {Kind::Pdf, QFileInfo(path).size(), sha256Of(path), bitmap.received};
    try {
        writeState();
    } catch (const std::exception&) {
        m_pages.last() = bitmap;
        throw;
    }
    // Named by no state any more; left over it would only take room until the journal goes.
    QFile::remove(bitmapPath(number));
}

// The target is removed first because both link() and QFile::copy fail on an existing target. On
// Unix a hard link avoids copying the data; when it fails, for example across file systems, the
// file is copied instead.
void ScanJournal::copyPdf(int page, const QString& target) const
{
    QFile::remove(target);
    const QString source = pdfPath(page);
#if defined(Q_OS_UNIX)
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return;
#endif
    if (!QFile::copy(source, target))
        fail(QStringLiteral("Stranu %1 nelze zkopírovat do %2.")
                 .arg(BesideFile::quoted(source), BesideFile::quoted(target)));
}

// The state is written first, then the files are removed. Both kinds are removed because the last
// page may be either a bitmap or a PDF.
void ScanJournal::dropLastPage()
{
    const int number = pageCount();
    const Page last = m_pages.takeLast();
    try {
        writeState();
    } catch (const std::exception&) {
        m_pages << last;
        throw;
    }
    QFile::remove(bitmapPath(number));
    QFile::remove(pdfPath(number));
}

// Records the hash of the document being stored; an empty value clears the record, and writeState
// then omits the key.
void ScanJournal::markStoring(const QByteArray& sha256)
{
    const QByteArray before = m_storing;
    m_storing = sha256;
    try {
        writeState();
    } catch (const std::exception&) {
        m_storing = before;
        throw;
    }
}

void ScanJournal::remove()
{
    // Out of sight in one step, so that a removal cut short never looks like a damaged journal.
    const QString folder = m_folder.chopped(1);
    const QFileInfo info(folder);
    const QString hidden = info.absolutePath() + QStringLiteral("/.") + info.fileName() + kRemovedSuffix;
    // If the rename fails, the journal stays whole and locked.
    if (!QDir().rename(folder, hidden))
        fail(QStringLiteral("Záznam skenování %1 nelze odstranit.").arg(BesideFile::quoted(folder)));
    // The rename must reach the disk before deleting starts.
    syncFolder(info.absolutePath());
    // Left over, it is cleared at the next start.
    QDir(hidden).removeRecursively();
    // Unlocking last keeps the lock in place while the hidden folder is cleared; QLockFile's
    // unlock deletes the lock file.
    m_lock->unlock();
}

void ScanJournal::writeState()
{
    // Sizes are stored as JSON doubles; readState accepts only whole, non-negative values.
    QJsonArray pages;
    for (const Page& page : m_pages)
        pages.append(QJsonObject {{QStringLiteral("kind"), kindName(page.kind)},
            {QStringLiteral("size"), double(page.size)}, {QStringLiteral("sha256"), QString::fromLatin1(page.sha256)},
            {QStringLiteral("received"), timeText(page.received)}});
    QJsonObject state {{QStringLiteral("format"), kFormat}, {QStringLiteral("order"), m_orderNumber},
        {QStringLiteral("type"), m_type}, {QStringLiteral("description"), m_description},
        {QStringLiteral("started"), timeText(m_started)}, {QStringLiteral("pages"), pages}};
    // Leaving the key out when empty makes readState read back an empty m_storing.
    if (!m_storing.isEmpty())
        state.insert(QStringLiteral("storing"), QString::fromLatin1(m_storing));
    const QByteArray content = QJsonDocument(state).toJson();

    // Written beside, synced and renamed over the old one: either state, never half of one.
    QSaveFile file(m_folder + kStateName);
    // QSaveFile writes a temporary file and renames it over the old one on commit; a short write
    // is caught by comparing byte counts.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        fail(QStringLiteral("Záznam skenování %1 nelze zapsat: %2")
                 .arg(BesideFile::quoted(file.fileName()), file.errorString()));
    // Syncs the folder so that the rename survives a power cut.
    syncFolder(m_folder);
}

// Checks the whole state before applying any of it: on any problem, m_stateProblem is set and the
// fields keep their previous values.
void ScanJournal::readState()
{
    QFile file(m_folder + kStateName);
    if (!file.exists()) {
        m_stateProblem = QStringLiteral("stavový soubor %1 chybí").arg(kStateName);
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_stateProblem = QStringLiteral("stavový soubor %1 nelze přečíst: %2").arg(kStateName, file.errorString());
        return;
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    const QJsonObject state = document.object();
    const auto isTime
        = [](const QJsonValue& value) { return QDateTime::fromString(value.toString(), Qt::ISODateWithMs).isValid(); };
    const auto isSha256 = [](const QJsonValue& value) {
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
        return hex.match(value.toString()).hasMatch();
    };
    QString wrong;
    // The else-if chain reports only the first problem found.
    if (error.error != QJsonParseError::NoError)
        wrong = error.errorString();
    else if (state.value(QStringLiteral("format")).toInt() != kFormat)
        wrong = QStringLiteral("neznámý formát");
    else if (!state.value(QStringLiteral("order")).isString() || !state.value(QStringLiteral("description")).isString()
        || !isDocumentType(state.value(QStringLiteral("type")).toInt())
        || !isTime(state.value(QStringLiteral("started"))) || !state.value(QStringLiteral("pages")).isArray()
        || (state.contains(QStringLiteral("storing")) && !isSha256(state.value(QStringLiteral("storing")))))
        wrong = QStringLiteral("chybí údaje o zakázce nebo dokladu");
    QList<Page> pages;
    const QJsonArray pageArray = state.value(QStringLiteral("pages")).toArray();
    // The loop stops at the first bad page, and its number (counting from 1) goes into the problem
    // text.
    for (qsizetype i = 0; wrong.isEmpty() && i < pageArray.size(); ++i) {
        const QJsonObject page = pageArray.at(i).toObject();
        const QString kind = page.value(QStringLiteral("kind")).toString();
        // A missing or non-numeric size becomes -1, which fails size < 0; a fraction such as 12.5
        // fails the whole-number test.
        const double size = page.value(QStringLiteral("size")).toDouble(-1);
        if ((kind != kindName(Kind::Pdf) && kind != kindName(Kind::Bitmap)) || size < 0 || size != qint64(size)
            || !isSha256(page.value(QStringLiteral("sha256"))) || !isTime(page.value(QStringLiteral("received"))))
            wrong = QStringLiteral("údaje o straně %1 nejsou celé").arg(i + 1);
        else
            pages << Page {kind == kindName(Kind::Pdf) ? Kind::Pdf : Kind::Bitmap, qint64(size),
                page.value(QStringLiteral("sha256")).toString().toLatin1(),
                QDateTime::fromString(page.value(QStringLiteral("received")).toString(), Qt::ISODateWithMs)};
    }
    if (!wrong.isEmpty()) {
        m_stateProblem = QStringLiteral("stavový soubor %1 je poškozený (%2)").arg(kStateName, wrong);
        return;
    }
    m_orderNumber = state.value(QStringLiteral("order")).toString();
    m_type = state.value(QStringLiteral("type")).toInt();
    m_description = state.value(QStringLiteral("description")).toString();
    m_started = QDateTime::fromString(state.value(QStringLiteral("started")).toString(), Qt::ISODateWithMs);
    // A missing "storing" key reads as an empty value.
    m_storing = state.value(QStringLiteral("storing")).toString().toLatin1();
    m_pages = pages;
}

// Gives one entry per recorded page, flagged as recorded. The checks run in order of cost
// (existence, size, then hash), and each entry's problem text is empty when its file matches the
// record.
QList<ScanJournal::PageFile> ScanJournal::check() const
{
    QList<PageFile> files;
    for (int number = 1; number <= pageCount(); ++number) {
        const Page& page = m_pages[number - 1];
        const QString path = pagePath(number, page.kind);
        const QString name = QFileInfo(path).fileName();
        QString problem;
        QFile file(path);
        QByteArray hash;
        if (!file.exists())
            problem = QStringLiteral("strana %1 chybí (soubor %2)").arg(number).arg(name);
        else if (file.size() != page.size)
            problem = QStringLiteral("strana %1 má %2 bajtů místo zapsaných %3 (soubor %4)")
                          .arg(number)
                          .arg(file.size())
                          .arg(page.size)
                          .arg(name);
        else if (!file.open(QIODevice::ReadOnly) || (hash = DocumentDigest::sha256Hex(file)).isEmpty())
            problem
                = QStringLiteral("stranu %1 nelze přečíst: %2 (soubor %3)").arg(number).arg(file.errorString(), name);
        else if (hash != page.sha256)
            problem = QStringLiteral("strana %1 je poškozená, její obsah se liší od zapsaného (soubor %2)")
                          .arg(number)
                          .arg(name);
        files << PageFile {number, page.kind, path, problem, true};
    }
    // Its hand-over and its record are two steps; the file itself is renamed into place whole.
    const QString next = bitmapPath(pageCount() + 1);
    if (m_stateProblem.isEmpty() && QFileInfo::exists(next) && PageBitmap::open(next))
        files << PageFile {pageCount() + 1, Kind::Bitmap, next, QString(), false};
    return files;
}
