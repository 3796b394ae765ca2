// Scans pages from SANE's test device through DocumentAcquisition into a scan journal, as the
// documents window does, and answers every question itself: "další strana" until the last page,
// then "hotovo". It prints "received N" as soon as the scanner has handed page N over, so that the
// crash test, which kills it at random moments, knows which pages must survive. Each page is made
// a little wider than the one before, so that their order can be checked.
//   ScanCrashDriver <application folder> <pages>

#include "common/AppDir.h"
#include "common/MessageHook.h"
#include "common/WorkFolder.h"
#include "documents/DocumentAcquisition.h"
#include "documents/SaneScanner.h"
#include "documents/ScanJournal.h"
#include "documents/scan/ScanDialog.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {
// SANE's scanner, telling the world of each page it handed over.
class ReportingScanner : public Scanner {
public:
    void chooseDevice(QWidget* owner) override { m_sane.chooseDevice(owner); }
    bool acquirePage(const QString& bitmapPath, QWidget* owner) override
    {
        if (!m_sane.acquirePage(bitmapPath, owner))
            return false;
        std::printf("received %d\n", ++m_handedOver);
        std::fflush(stdout);
        return true;
    }
    void endAcquisition() override { m_sane.endAcquisition(); }

private:
    SaneScanner m_sane;
    int m_handedOver = 0;
};

// Presses "Skenovat" in each scan dialog once it is there, with the scan area of that page.
void scanWhenAsked(QObject* parent, const int& page)
{
    auto* user = new QTimer(parent);
    user->setInterval(5);
    QObject::connect(user, &QTimer::timeout, parent, [&page] {
        static QPointer<ScanDialog> pressed;
        auto* dialog = qobject_cast<ScanDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == pressed)
            return;
        pressed = dialog;
        dialog->findChild<QDoubleSpinBox*>(QStringLiteral("areaRightSpin"))->setValue(110 + 20 * page);
        dialog->findChild<QPushButton*>(QStringLiteral("scanButton"))->click();
    });
    user->start();
}
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (app.arguments().size() != 3) {
        std::fprintf(stderr, "usage: ScanCrashDriver <application folder> <pages>\n");
        return 2;
    }
    AppDir::setOverride(app.arguments().at(1));
    const int pages = app.arguments().at(2).toInt();
    // Warnings are written out instead of waiting for a click.
    MessageHook hook;

    int page = 1;
    scanWhenAsked(&app, page);
    ReportingScanner scanner;
    DocumentAcquisition::Questions questions {
        [&page, pages] { return ++page <= pages ? DocumentAcquisition::Next::Page : DocumentAcquisition::Next::Done; },
        [retries = 0]() mutable { return ++retries <= 3; },
        [](int) { return true; },
        [](const QString&) {},
        [](const QString& text) { std::fprintf(stderr, "told: %s\n", qPrintable(text)); },
        [](bool) {},
    };
    int result = 1;
    try {
        const std::unique_ptr<ScanJournal> journal
            = ScanJournal::begin(QStringLiteral("K-7"), 84, QStringLiteral("Scan"));
        DocumentAcquisition acquisition(scanner, nullptr, questions);
        if (acquisition.scanPages(WorkFolder::file(QStringLiteral("84.pdf")), *journal))
            result = 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
    }
    for (const QString& text : hook.texts())
        std::fprintf(stderr, "shown: %s\n", qPrintable(text));
    std::printf("done\n");
    WorkFolder::remove();
    return result;
}
