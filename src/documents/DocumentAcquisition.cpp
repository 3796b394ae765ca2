#include "documents/DocumentAcquisition.h"

#include "common/BackgroundJob.h"
#include "common/FileCopy.h"
#include "common/WorkFolder.h"
#include "documents/ScanJournal.h"
#include "documents/Scanner.h"
#include "documents/pagepdf/PagePdf.h"
#include "documents/pagepdf/PdfAppend.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <future>
#include <stdexcept>

DocumentAcquisition::DocumentAcquisition(Scanner& scanner, QWidget* owner, Questions questions)
    : m_scanner(scanner)
    , m_owner(owner)
    , m_questions(std::move(questions))
{
}

bool DocumentAcquisition::scanPages(const QString& slotFile, ScanJournal& journal)
{
    const auto ended = qScopeGuard([this] { m_scanner.endAcquisition(); });
    const QString pagePdf = WorkFolder::file(QStringLiteral("_str.pdf"));
    for (int pages = 0;; ++pages) {
        // A slip (closing the scanner's window instead of scanning) must not cost the pages so far.
        if (!acquirePage(journal, pagePdf))
            return pages > 0 && m_questions.keepPages(pages);
        // What the user is shown is the page PDF as written, so what is stored.
        m_questions.showPage(pagePdf);
        if (!appendPage(slotFile, pagePdf))
            return pages > 0 && m_questions.keepPages(pages);
        switch (m_questions.next()) {
        case Next::Cancel:
            return false;
        case Next::Done:
            return true;
        case Next::Page:
            break;
        }
    }
}

bool DocumentAcquisition::acquirePage(ScanJournal& journal, const QString& pagePdf)
{
    for (;;) {
        const int page = journal.pageCount() + 1;
        const QString bitmap = journal.bitmapPath(page);
        QFile::remove(bitmap);
        bool written = false;
        if (m_scanner.acquirePage(bitmap, m_owner)) {
            // The scanner wrote the bitmap into the journal whole, so a crash from here on cannot
            // lose it. It is recorded, with its checksum, while its PDF is being made: one core
            // each, the page takes no longer than without the journal.
            bool settled = false;
            written = runBusy([&] {
                auto recorded = std::async(std::launch::async, [&journal] { journal.addBitmap(); });
                bool made = false;
                try {
                    made = PagePdf::write(bitmap, journal.pdfPath(page));
                } catch (const std::exception&) {
                    recorded.wait();
                    throw;
                }
                recorded.get();
                if (!made)
                    return;
                // Recorded before the copy is made: syncing the record then has no copy to write out.
                journal.settleLastPage();
                journal.copyPdf(page, pagePdf);
                settled = true;
            }) && settled;
            // A page that did not become a PDF is not one of the document's.
            if (!written && journal.pageCount() == page)
                runBusy([&] { journal.dropLastPage(); });
        }
        if (written)
            return true;
        if (!m_questions.retryPage())
            return false;
    }
}

bool DocumentAcquisition::appendPage(const QString& slotFile, const QString& pagePdf)
{
    // A failed append keeps the pages so far and the page, so it can be appended again.
    while (!runBusy([&] { PdfAppend::append(slotFile, pagePdf); })) {
        if (!m_questions.retryPage())
            return false;
    }
    return true;
}

bool DocumentAcquisition::takeFile(const QString& chosen, const QString& slotFile)
{
    QFile file(chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        m_questions.tell(QStringLiteral("Soubor „%1“ nelze přečíst: %2. Doklad nebyl uložen.")
                             .arg(QDir::toNativeSeparators(chosen), file.errorString()));
        return false;
    }
    if (file.size() == 0) {
        m_questions.tell(QStringLiteral("Dokument je prázdný (0 bajtů). Doklad nebyl uložen."));
        return false;
    }
    const bool pdf = file.peek(5) == "%PDF-";
    file.close();
    if (pdf) {
        if (const FileCopy::Result copied = FileCopy::copyKeepingDate(chosen, slotFile); !copied)
            throw std::runtime_error((copied.error + QStringLiteral(" Doklad nebyl uložen.")).toStdString());
        return true;
    }
    bool image = false;
    if (!runBusy([&] { image = PagePdf::write(chosen, slotFile); }))
        return false;
    if (!image)
        m_questions.tell(QStringLiteral("Soubor „%1“ není dokument PDF ani obrázek. Doklad nebyl uložen.")
                             .arg(QDir::toNativeSeparators(chosen)));
    return image;
}

bool DocumentAcquisition::runBusy(const std::function<void()>& job)
{
    m_questions.busy(true);
    const auto idle = qScopeGuard([this] { m_questions.busy(false); });
    try {
        BackgroundJob::run(job);
        return true;
    } catch (const std::exception& e) {
        m_questions.tell(QString::fromUtf8(e.what()));
        return false;
    }
}
