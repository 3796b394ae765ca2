// What keeping every scanned page in the scan journal costs: one colour A4 page at 300 dpi from
// SANE's test device through the scan dialog to its page PDF appended to the slot file, with the
// journal (the acquisition as the documents window runs it) against the same steps without it,
// in the same run, turn about. The journal must add under 10 %.

#include "BenchSupport.h"
#include "SaneTestConfig.h"
#include "TempAppDir.h"

#include "common/BackgroundJob.h"
#include "common/WorkFolder.h"
#include "documents/DocumentAcquisition.h"
#include "documents/ScanJournal.h"
#include "documents/Scanner.h"
#include "documents/pagepdf/PagePdf.h"
#include "documents/pagepdf/PdfAppend.h"
#include "documents/scan/SaneSession.h"
#include "documents/scan/ScanDevice.h"
#include "documents/scan/ScanDialog.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {
using BenchSupport::median;
using BenchSupport::seconds;

constexpr int kRuns = 31;
constexpr double kLimit = 1.10;

// The test device's pages through the scan dialog, "Skenovat" pressed as soon as it shows.
class DeviceScanner : public Scanner {
public:
    explicit DeviceScanner(ScanDevice& device)
        : m_device(device)
    {
    }
    void chooseDevice(QWidget*) override { }
    bool acquirePage(const QString& bitmapPath, QWidget* owner) override
    {
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<ScanDialog*>(QApplication::activeModalWidget()))
                dialog->findChild<QPushButton*>(QStringLiteral("scanButton"))->click();
        });
        return ScanDialog::acquirePage(m_device, bitmapPath, owner) == ScanDialog::Page::Written;
    }

private:
    ScanDevice& m_device;
};

DocumentAcquisition::Questions onePage()
{
    return {
        [] { return DocumentAcquisition::Next::Done; },
        [] { return false; },
        [](int) { return false; },
        [](const QString&) {},
        [](const QString& text) { qFatal("%s", qPrintable(text)); },
        [](bool) {},
    };
}

// The page as the acquisition made it before the journal: bitmap and page PDF in the working
// folder, the PDF written off the user-interface thread, then appended.
void withoutJournal(Scanner& scanner, const QString& slotFile)
{
    const QString bitmap = WorkFolder::file(QStringLiteral("_str.bmp"));
    const QString pagePdf = WorkFolder::file(QStringLiteral("_str.pdf"));
    bool written = false;
    if (!scanner.acquirePage(bitmap, nullptr))
        qFatal("the page was not scanned");
    BackgroundJob::run([&] { written = PagePdf::write(bitmap, pagePdf); });
    if (!written)
        qFatal("the page PDF was not written");
    BackgroundJob::run([&] { PdfAppend::append(slotFile, pagePdf); });
}

void withJournal(Scanner& scanner, const QString& slotFile)
{
    const std::unique_ptr<ScanJournal> journal = ScanJournal::begin(QStringLiteral("B1"), 84, QStringLiteral("Scan"));
    if (!DocumentAcquisition(scanner, nullptr, onePage()).scanPages(slotFile, *journal))
        qFatal("the page was not acquired");
    journal->remove();
}
}

int main(int argc, char** argv)
{
    SaneTestConfig config(1, "resolution 300\nmode \"Color\"\ntest-picture \"Color pattern\"\n");
    QApplication app(argc, argv);
    BenchSupport::prepare(app);
    TempAppDir appDir;
    const auto session = SaneSession::open();
    ScanDevice device(session, QStringLiteral("test:0"));
    DeviceScanner scanner(device);
    const QString slotFile = WorkFolder::file(QStringLiteral("84.pdf"));

    std::vector<double> plain, journalled;
    qint64 pageBytes = 0;
    const auto without = [&] {
        QFile::remove(slotFile);
        plain.push_back(seconds([&] { withoutJournal(scanner, slotFile); }));
        pageBytes = QFileInfo(slotFile).size();
    };
    const auto with = [&] {
        QFile::remove(slotFile);
        journalled.push_back(seconds([&] { withJournal(scanner, slotFile); }));
    };
    for (int run = 0; run < kRuns; ++run) {
        // Turn about, so that neither always runs on what the other left in the caches.
        if (run % 2 == 0) {
            without();
            with();
        } else {
            with();
            without();
        }
        std::printf("run %d: without the journal %.3f s, with it %.3f s (page PDF %.1f MB)\n", run + 1, plain.back(),
            journalled.back(), pageBytes / 1e6);
    }
    // Each pair ran back to back, under whatever else the machine was doing at the time.
    std::vector<double> pairs;
    for (std::size_t i = 0; i < plain.size(); ++i)
        pairs.push_back(journalled[i] / plain[i]);
    const double ratio = median(pairs);
    std::printf("one colour A4 page at 300 dpi, median of %d: without the journal %.3f s, with it %.3f s; ratio %.3f "
                "(median of the pairs; limit %.2f); journal in %s\n",
        kRuns, median(plain), median(journalled), ratio, kLimit, qPrintable(ScanJournal::journalsFolder()));
    WorkFolder::remove();
    return ratio < kLimit ? 0 : 1;
}
