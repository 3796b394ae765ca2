/*
 * Turns one interrupted journal into what the start-up offers. The constructor either takes the
 * state file's problem or checks every page file, and the problems it gathers decide damaged().
 * pagePdfs() collects one PDF per intact page, making those of bitmaps in the working folder, and
 * merged() appends them one by one into a slot-named file there, so no journal file is ever
 * written to. store() refuses a damaged journal, builds the merged file, asks before overwriting a
 * filled slot, replaces the document and only then removes the journal; each failure is rethrown
 * with a Czech sentence telling where the pages are.
 */
#include "documents/ScanRecovery.h"

#include "common/BackgroundJob.h"
#include "common/BesideFile.h"
#include "common/WorkFolder.h"
#include "documents/DocumentSlot.h"
#include "documents/DocumentStore.h"
#include "documents/pagepdf/PagePdf.h"
#include "documents/pagepdf/PdfAppend.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>

#include <algorithm>
#include <stdexcept>

namespace {
[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// Czech plural of "page": 1 gives "1 strana", 2 to 4 give e.g. "3 strany", and every other count,
// 0 and 5 upward included, gives e.g. "12 stran".
QString pagesText(qsizetype count)
{
    const QString word = count == 1 ? QStringLiteral("strana")
        : count >= 2 && count <= 4  ? QStringLiteral("strany")
                                    : QStringLiteral("stran");
    return QStringLiteral("%1 %2").arg(count).arg(word);
}

// A type that matches no slot in kDocumentSlots shows as its number, so the summary can still be
// built.
QString slotName(int type)
{
    const auto slot = std::find_if(
        kDocumentSlots.begin(), kDocumentSlots.end(), [type](const DocumentSlot& s) { return s.type == type; });
    return slot == kDocumentSlots.end() ? QString::number(type) : QString::fromUtf8(slot->name);
}
}

// When the state file could not be read, its problem is the only one and no page is checked, so
// m_files stays empty and intactPages() and pagePdfs() see no page.
ScanRecovery::ScanRecovery(std::unique_ptr<ScanJournal> journal)
    : m_journal(std::move(journal))
{
    if (!m_journal->stateProblem().isEmpty()) {
        m_problems << m_journal->stateProblem();
        return;
    }
    m_files = m_journal->check();
    for (const ScanJournal::PageFile& file : m_files) {
        if (!file.problem.isEmpty())
            m_problems << file.problem;
    }
}

ScanRecovery::~ScanRecovery() = default;

// The time shown is the latest of the start and every page's receipt; the page count comes from
// m_files, so it includes a whole bitmap check() found that the state file does not name yet.
QString ScanRecovery::summary() const
{
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(m_journal->folder()));
    if (!m_journal->stateProblem().isEmpty())
        return QStringLiteral("Nedokončené skenování: poškozený záznam %1").arg(folder);
    QDateTime when = m_journal->started();
    for (const ScanJournal::Page& page : m_journal->pages())
        when = std::max(when, page.received);
    return QStringLiteral("Nedokončené skenování: zakázka %1, %2, %3, %4")
        .arg(m_journal->orderNumber(), slotName(m_journal->type()), pagesText(m_files.size()),
            QLocale().toString(when.toLocalTime(), QStringLiteral("d. M. yyyy H:mm")));
}

// With the state file read, the journal is empty only when check() found neither a recorded page
// nor an unrecorded bitmap.
bool ScanRecovery::empty() const
{
    // Without its state file only a journal cut short while it was being made holds no page file.
    return m_journal->stateProblem().isEmpty() ? m_files.isEmpty() : !m_journal->holdsPageFiles();
}

int ScanRecovery::intactPages() const
{
    return int(std::count_if(
        m_files.begin(), m_files.end(), [](const ScanJournal::PageFile& file) { return file.problem.isEmpty(); }));
}

// Pages with a problem are skipped, so the result holds only intact pages, still in page order.
QStringList ScanRecovery::pagePdfs() const
{
    QStringList pdfs;
    for (const ScanJournal::PageFile& file : m_files) {
        if (!file.problem.isEmpty())
            continue;
        if (file.kind == ScanJournal::Kind::Pdf) {
            pdfs << file.path;
            continue;
        }
        // Made where the working files are: the journal stays as it was until it goes.
        const QString pdf = WorkFolder::file(QStringLiteral("_obnova-%1.pdf").arg(file.number));
        if (!PagePdf::write(file.path, pdf))
            fail(QStringLiteral("Strana %1 uschovaná v %2 není čitelný obrázek.")
                     .arg(file.number)
                     .arg(BesideFile::quoted(file.path)));
        pdfs << pdf;
    }
    // No intact page is an error, so merged() never yields an empty document.
    if (pdfs.isEmpty())
        fail(QStringLiteral("V záznamu %1 není žádná celá strana.")
                 .arg(BesideFile::quoted(QDir::cleanPath(m_journal->folder()))));
    return pdfs;
}

QString ScanRecovery::merged() const
{
    // Named by the slot's type, e.g. type 3 gives "3.pdf"; it is removed first so the appends
    // start from nothing rather than extending an older document.
    const QString slotFile = WorkFolder::file(QString::number(m_journal->type()) + QStringLiteral(".pdf"));
    const QString pagePdf = WorkFolder::file(QStringLiteral("_str.pdf"));
    if (QFile::exists(slotFile) && !QFile::remove(slotFile))
        fail(QStringLiteral("Starý soubor dokladu %1 nelze smazat.").arg(BesideFile::quoted(slotFile)));
    for (const QString& page : pagePdfs()) {
        // The append takes the page PDF over; the journal keeps its own.
        QFile::remove(pagePdf);
        if (!QFile::copy(page, pagePdf))
            fail(QStringLiteral("Stranu %1 nelze zkopírovat do %2.")
                     .arg(BesideFile::quoted(page), BesideFile::quoted(pagePdf)));
        PdfAppend::append(slotFile, pagePdf);
    }
    return slotFile;
}

// False before markStoring(); otherwise the slot's current document is read into memory and its
// SHA-256 compared with the recorded one, so a slot that holds an older document or cannot be read
// counts as not stored.
bool ScanRecovery::storedAlready(DocumentStore& store) const
{
    if (m_journal->storing().isEmpty())
        return false;
    QBuffer stored;
    stored.open(QIODevice::WriteOnly);
    return store.read(m_journal->orderNumber(), m_journal->type(), stored)
        && QCryptographicHash::hash(stored.data(), QCryptographicHash::Sha256).toHex() == m_journal->storing();
}

bool ScanRecovery::store(DocumentStore& store, const Questions& questions)
{
    if (damaged())
        fail(QStringLiteral("Záznam skenování je poškozený, strany z něj nelze uložit: %1.")
                 .arg(m_problems.join(QStringLiteral("; "))));
    QString document;
    // The merged file is built before anything touches the store, so a page that cannot be made
    // into a PDF leaves the slot and the journal unchanged.
    runBusy(questions, [&] { document = merged(); });
    try {
        // The overwrite question is asked only when the slot already holds a document; declining
        // returns false and keeps the journal.
        if (store.storedTypes(m_journal->orderNumber()).contains(m_journal->type()) && !questions.overwrite())
            return false;
        QFile file(document);
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("Soubor dokladu %1 nelze otevřít: %2")
                     .arg(BesideFile::quoted(document), file.errorString()));
        runBusy(questions,
            [&] { store.replace(m_journal->orderNumber(), m_journal->type(), m_journal->description(), file); });
    } catch (const std::exception& e) {
        fail(QStringLiteral("Strany nebyly uloženy do dokladu, zůstávají uschované. %1")
                 .arg(QString::fromUtf8(e.what())));
    }
    // Removal has its own handler so that its failure says the pages are stored and only the
    // journal is left over.
    try {
        m_journal->remove();
    } catch (const std::exception& e) {
        fail(QStringLiteral("Strany jsou uloženy v dokladu, jen jejich záznam se nepodařilo odstranit: %1")
                 .arg(QString::fromUtf8(e.what())));
    }
    return true;
}

void ScanRecovery::discard()
{
    m_journal->remove();
}

// busy may be unset; the scope guard calls busy(false) even when the job throws, so the caller
// never stays in the busy state.
void ScanRecovery::runBusy(const Questions& questions, const std::function<void()>& job) const
{
    if (questions.busy)
        questions.busy(true);
    const auto idle = qScopeGuard([&questions] {
        if (questions.busy)
            questions.busy(false);
    });
    BackgroundJob::run(job);
}
