/*
 * Drives DocumentAcquisition without a window. QueuedScanner delivers queued pages, and User
 * supplies the callbacks through which the acquisition asks what to do next, shows each page,
 * reports errors and marks busy states. scanPages builds the slot PDF in the work folder and a
 * ScanJournal page by page. The test then compares the questions asked, the page widths in the
 * slot file and the journal, and whether every scripted answer was used. takeFile is checked with
 * a PDF copied as it is, a JPEG turned into a one-page PDF, and content it refuses; init gives
 * each test a fresh TempAppDir, and cleanup removes the work folder before dropping it.
 */
#include "PdfFacts.h"
#include "QueuedScanner.h"
#include "TempAppDir.h"
#include "TestFiles.h"

#include "common/WorkFolder.h"
#include "documents/DocumentAcquisition.h"
#include "documents/ScanJournal.h"

#include <QDir>
#include <QImage>
#include <QtTest>

// The pages of one document without the window: the user's answers are scripted, what is asked
// is recorded.
class DocumentAcquisitionTest : public QObject {
    Q_OBJECT

private:
    // Every question takes the next scripted answer and records its own key in asked; messages
    // meant for the user go to told.
    struct User {
        QStringList answers; // taken in order: page/done/cancel, retry/storno, keep/drop
        QStringList asked;
        QStringList told;
        int busy = 0; // how many busy states are open
        // Counts only the turn-ons, so it can stay positive after busy has returned to zero.
        int busyTimes = 0;

        QString answer(const QString& question)
        {
            asked << question;
            // When the answers run out, an empty string comes back: Done for the next question,
            // and false for retry and keep.
            return answers.isEmpty() ? QString() : answers.takeFirst();
        }
        DocumentAcquisition::Questions questions()
        {
            // The callbacks follow the order in which Questions takes them: next, retry, keep,
            // show page, tell, busy.
            return {
                [this] {
                    const QString a = answer(QStringLiteral("next"));
                    // Any other answer, including an empty one, means Done.
                    return a == u"page"  ? DocumentAcquisition::Next::Page
                        : a == u"cancel" ? DocumentAcquisition::Next::Cancel
                                         : DocumentAcquisition::Next::Done;
                },
                [this] { return answer(QStringLiteral("retry")) == u"retry"; },
                [this](int pages) { return answer(QStringLiteral("keep %1").arg(pages)) == u"keep"; },
                [this](const QString& pagePdf) { asked << QStringLiteral("show ") + QFileInfo(pagePdf).fileName(); },
                [this](const QString& text) { told << text; },
                [this](bool on) {
                    busy += on ? 1 : -1;
                    busyTimes += on ? 1 : 0;
                },
            };
        }
    };

    // The image width of each page in page order; the queued widths come back as these, so they
    // identify which pages ended up where.
    static QList<int> pageWidths(const QString& path)
    {
        QList<int> widths;
        for (const PdfFacts::Page& page : PdfFacts::read(path).pages)
            widths << page.imageWidth;
        return widths;
    }

    std::unique_ptr<TempAppDir> m_appDir;

private slots:
    void init() { m_appDir = std::make_unique<TempAppDir>(); }

    void cleanup()
    {
        WorkFolder::remove();
        m_appDir.reset();
    }

    void pagesAndAnswers_data()
    {
        QTest::addColumn<QList<int>>("widths"); // queued pages: 0 none delivered, -1 no image
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("toStore");
        QTest::addColumn<QList<int>>("slotPages");
        QTest::addColumn<QStringList>("asked");
        // A page is shown by the file name only, so every shown page PDF appears as this string
        // whatever its folder.
        const QString show = QStringLiteral("show _str.pdf");
        QTest::newRow("one page, hotovo") << QList<int> {120} << QStringList {u"done"_qs} << true << QList<int> {120}
                                          << QStringList {show, u"next"_qs};
        QTest::newRow("three pages in order")
            << QList<int> {100, 200, 300} << QStringList {u"page"_qs, u"page"_qs, u"done"_qs} << true
            << QList<int> {100, 200, 300} << QStringList {show, u"next"_qs, show, u"next"_qs, show, u"next"_qs};
        QTest::newRow("storno after two pages")
            << QList<int> {100, 200} << QStringList {u"page"_qs, u"cancel"_qs} << false << QList<int> {100, 200}
            << QStringList {show, u"next"_qs, show, u"next"_qs};
        // The scanner's window closed after a slip onto "další strana".
        QTest::newRow("no second page, pages kept")
            << QList<int> {100, 0} << QStringList {u"page"_qs, u"storno"_qs, u"keep"_qs} << true << QList<int> {100}
            << QStringList {show, u"next"_qs, u"retry"_qs, u"keep 1"_qs};
        QTest::newRow("no second page, pages dropped")
            << QList<int> {100, 0} << QStringList {u"page"_qs, u"storno"_qs, u"drop"_qs} << false << QList<int> {100}
            << QStringList {show, u"next"_qs, u"retry"_qs, u"keep 1"_qs};
        // With no pages at all, the "storno" answer to retry ends the scan, and keep is never
        // asked because there is nothing to keep.
        QTest::newRow("no page at all") << QList<int> {0} << QStringList {u"storno"_qs} << false << QList<int> {}
                                        << QStringList {u"retry"_qs};
        // -1 delivers something that is no image: retry is asked first, then the 150-wide page is
        // shown and finished with done.
        QTest::newRow("no image, then a page") << QList<int> {-1, 150} << QStringList {u"retry"_qs, u"done"_qs} << true
                                               << QList<int> {150} << QStringList {u"retry"_qs, show, u"next"_qs};
    }

    void pagesAndAnswers()
    {
        QFETCH(QList<int>, widths);
        QFETCH(QStringList, answers);
        QFETCH(bool, toStore);
        QFETCH(QList<int>, slotPages);
        QFETCH(QStringList, asked);
        QueuedScanner scanner;
        scanner.widths = widths;
        User user;
        user.answers = answers;
        DocumentAcquisition acquisition(scanner, nullptr, user.questions());
        // The slot file lies in the work folder, which cleanup removes after each test.
        const QString slotFile = WorkFolder::file(QStringLiteral("84.pdf"));
        const std::unique_ptr<ScanJournal> journal
            = ScanJournal::begin(QStringLiteral("Z1"), 84, QStringLiteral("Scan"));

        QCOMPARE(acquisition.scanPages(slotFile, *journal), toStore);
        QCOMPARE(user.asked, asked);
        // Every scripted answer must be used up; a leftover means an expected question was not
        // asked.
        QCOMPARE(user.answers, QStringList());
        QCOMPARE(pageWidths(slotFile), slotPages);
        // The journal holds what the slot file holds, each page as its own PDF; the caller decides
        // when it goes.
        QList<int> journalWidths;
        for (int page = 1; page <= journal->pageCount(); ++page) {
            // pages() is indexed from 0 while pdfPath counts from 1, hence page - 1.
            QCOMPARE(journal->pages()[page - 1].kind, ScanJournal::Kind::Pdf);
            journalWidths << pageWidths(journal->pdfPath(page));
        }
        QCOMPARE(journalWidths, slotPages);
        // No bitmaps stay in the journal folder: each page is kept only as a PDF.
        QCOMPARE(QDir(journal->folder()).entryList({QStringLiteral("*.bmp")}, QDir::Files), QStringList());
        // The scanner must be ended exactly once, whichever way the scan finished.
        QCOMPARE(scanner.ended, 1);
        QCOMPARE(user.busy, 0);
        // busy back at zero means every turn-on had its turn-off; there is at least one turn-on
        // per page in the slot.
        QVERIFY(user.busyTimes >= slotPages.size());
        QCOMPARE(user.told, QStringList());
        // Nothing of it in the application directory.
        QCOMPARE(QDir(m_appDir->path()).entryList(QDir::Files), QStringList());
    }

    void aChosenFileBecomesThePdfOfTheSlot()
    {
        QueuedScanner scanner;
        User user;
        DocumentAcquisition acquisition(scanner, nullptr, user.questions());
        const QString slotFile = WorkFolder::file(QStringLiteral("85.pdf"));

        // The CR LF and the 0x1A byte after the header would show any line-ending or text-mode
        // change in the byte comparison.
        const QByteArray pdf = "%PDF-1.4 taken as it is\r\n\x1A";
        QVERIFY(acquisition.takeFile(TestFiles::write(m_appDir->filePath(QStringLiteral("a.pdf")), pdf), slotFile));
        QCOMPARE(TestFiles::read(slotFile), pdf);

        // A photographed delivery note: one page, as a scanned page would be.
        QImage photo(640, 480, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        const QString jpg = m_appDir->filePath(QStringLiteral("dodaci.jpg"));
        QVERIFY(photo.save(jpg, "JPG"));
        QVERIFY(acquisition.takeFile(jpg, slotFile));
        // The JPEG becomes a PDF that PdfFacts reads as valid, with one page whose image keeps the
        // photo's width of 640.
        const PdfFacts facts = PdfFacts::read(slotFile);
        QVERIFY2(facts.valid, qPrintable(facts.error));
        QCOMPARE(pageWidths(slotFile), QList<int> {640});
        QCOMPARE(user.busy, 0);

        // Two refusals follow: text with neither a PDF nor an image form, and an empty file; each
        // must produce exactly one message, with its own wording.
        for (const QByteArray& content : {QByteArray("plain text, no document"), QByteArray()}) {
            user.told.clear();
            QVERIFY(!acquisition.takeFile(
                TestFiles::write(m_appDir->filePath(QStringLiteral("x.pdf")), content), slotFile));
            QCOMPARE(user.told.size(), 1);
            QVERIFY2(user.told.first().contains(content.isEmpty() ? u"prázdný" : u"není dokument PDF ani obrázek"),
                qPrintable(user.told.first()));
        }
        // takeFile never asks the scanner for a page.
        QCOMPARE(scanner.acquired, 0);
    }
};

QTEST_MAIN(DocumentAcquisitionTest)
#include "DocumentAcquisitionTest.moc"
