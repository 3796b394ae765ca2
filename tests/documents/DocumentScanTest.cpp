/*
 * Exercises scanning through DocumentsWindow with real widgets. QueuedScanner or SaneScanner
 * supplies the pages, MessageHook answers question dialogs from a queue and records what was
 * shown, and a timer closes page previews as a user would. After each scan the test reads the
 * stored content back from dokladya into a file, checks its pages with PdfFacts, and checks what
 * ScanJournal keeps for the next start. init gives each test a fresh TempAppDir and MessageHook,
 * and cleanup drops the hook, then the work folder, then the app dir. The SaneTestConfig member is
 * built before any test starts SANE, and initTestCase keeps one SANE session open until the
 * process ends.
 */
#include "PdfFacts.h"
#include "QueuedScanner.h"
#include "SaneTestConfig.h"
#include "TempAppDir.h"
#include "TestDb.h"
#include "TestFiles.h"

#include "common/AppDir.h"
#include "common/MessageHook.h"
#include "common/WorkFolder.h"
#include "documents/DocumentsWindow.h"
#include "documents/SaneScanner.h"
#include "documents/ScanJournal.h"
#include "documents/pagepdf/PagePreview.h"
#include "documents/scan/SaneSession.h"
#include "documents/scan/ScanDialog.h"
#include "widgets/QuestionDialog.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// Scanning pages into a slot through the documents window: the questions between pages, the
// slot file built page by page, and what is stored at the end.
class DocumentScanTest : public QObject {
    Q_OBJECT

private:
    // Members are built in declaration order, so scanner exists before window is given it.
    struct Window {
        explicit Window(TestDb& db)
            : window(db.connection(), QStringLiteral("Z1"), scanner)
        {
            window.show();
            // Every page is shown before it goes on; the user looks and closes the preview.
            m_closePreviews.setInterval(5);
            QObject::connect(&m_closePreviews, &QTimer::timeout, &m_closePreviews, [this] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (auto* preview = qobject_cast<PagePreview*>(w); preview && preview->isVisible()) {
                        ++previews;
                        preview->reject();
                    }
                }
            });
            m_closePreviews.start();
        }
        // In these tests suiButton9 fills slot 84 and suiButton3 fills slot 81.
        void scanInto(const char* button) { window.findChild<QPushButton*>(QLatin1String(button))->click(); }

        QueuedScanner scanner;
        DocumentsWindow window;
        int previews = 0;

    private:
        QTimer m_closePreviews;
    };

    // obsah is read as hex so the binary content survives the text scalar; it is written to
    // stored.pdf and its page widths are returned.
    static QList<int> storedWidths(TestDb& db)
    {
        const QString path = AppDir::file(QStringLiteral("stored.pdf"));
        TestFiles::write(
            path, QByteArray::fromHex(db.scalar(QStringLiteral("select hex(obsah) from dokladya")).toLatin1()));
        const PdfFacts pdf = PdfFacts::read(path);
        QList<int> widths;
        for (const PdfFacts::Page& page : pdf.pages)
            widths << page.imageWidth;
        return widths;
    }

    static QStringList journalsLeft()
    {
        // Hidden entries are listed too; an empty list means the next start offers no interrupted
        // scan.
        return QDir(ScanJournal::journalsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Before anything starts SANE in this process.
    SaneTestConfig m_sane;
    std::unique_ptr<TempAppDir> m_appDir;
    std::unique_ptr<MessageHook> m_hook;

private slots:
    void initTestCase()
    {
        // SANE stays up until the process has ended, so that the leak check can name what its
        // test backend loses (support/lsan.supp).
        static const auto* const kept = new std::shared_ptr<SaneSession>(SaneSession::open());
        Q_UNUSED(kept);
    }

    void init()
    {
        m_appDir = std::make_unique<TempAppDir>();
        m_hook = std::make_unique<MessageHook>();
    }

    void cleanup()
    {
        m_hook.reset();
        WorkFolder::remove();
        m_appDir.reset();
    }

    void pagesAreStoredInScanningOrder_data()
    {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<int>>("answers"); // at "Vyberte čím pokračovat:", after each page
        QTest::newRow("one page, hotovo") << QList<int> {120} << QList<int> {QuestionDialog::Cancel};
        QTest::newRow("three pages") << QList<int> {100, 200, 300}
                                     << QList<int> {QuestionDialog::Ok, QuestionDialog::Ok, QuestionDialog::Cancel};
    }

    void pagesAreStoredInScanningOrder()
    {
        QFETCH(QList<int>, widths);
        QFETCH(QList<int>, answers);
        TestDb db;
        REQUIRE_TEST_DB(db);
        Window w(db);
        w.scanner.widths = widths;
        // MessageHook hands the queued answers to the question dialogs in order: Ok for another
        // page, Cancel for done.
        for (int answer : answers)
            m_hook->queueAnswer(answer);
        w.scanInto("suiButton9");

        QCOMPARE(storedWidths(db), widths);
        QCOMPARE(w.previews, widths.size());
        // Exactly one row, with type 84 and description Scan.
        QCOMPARE(db.scalar(QStringLiteral("select concat_ws('/', count(*), typ, popis) from dokladya")), u"1/84/Scan");
        // Each page brings one question, so there are as many texts as answers.
        QCOMPARE(m_hook->texts(), QStringList(answers.size(), u"Vyberte čím pokračovat:"_qs));
        QCOMPARE(w.window.slotState(84), u"A");
        QVERIFY(w.window.findChild<QPushButton*>(QStringLiteral("suiButton9"))->isEnabled());
        QCOMPARE(w.scanner.ended, 1);
        // Stored: the pages are kept no longer.
        QCOMPARE(journalsLeft(), QStringList());
    }

    // The scanned pages outlive a store the server refuses: the next start offers them.
    void aRefusedStoreKeepsThePagesForTheNextStart()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        // The trigger fails every insert on dokladya with the message 'disk full', which the error
        // shown to the user must repeat.
        db.exec(QStringLiteral("create trigger refuse before insert on dokladya for each row "
                               "signal sqlstate '45000' set message_text = 'disk full'"));
        {
            Window w(db);
            w.scanner.widths = {100, 200};
            m_hook->queueAnswer(QuestionDialog::Ok); // další strana
            m_hook->queueAnswer(QuestionDialog::Cancel); // hotovo
            w.scanInto("suiButton9");
            QCOMPARE(m_hook->shown().last().kind, u"error");
            QVERIFY2(m_hook->texts().last().contains(u"disk full")
                    && m_hook->texts().last().contains(u"Naskenované strany zůstávají uschované"),
                qPrintable(m_hook->texts().last()));
        }
        // After the window is gone, interrupted finds the refused scan's journal with its order,
        // type, description and both pages.
        std::vector<std::unique_ptr<ScanJournal>> kept = ScanJournal::interrupted();
        QCOMPARE(kept.size(), std::size_t(1));
        const ScanJournal& journal = *kept.front();
        QCOMPARE(QStringLiteral("%1/%2/%3").arg(journal.orderNumber()).arg(journal.type()).arg(journal.description()),
            u"Z1/84/Scan");
        QList<int> widths;
        for (int page = 1; page <= journal.pageCount(); ++page)
            widths << PdfFacts::read(journal.pdfPath(page)).pages.value(0).imageWidth;
        QCOMPARE(widths, QList<int>({100, 200}));
    }

    void pagesFromSanesTestDeviceAreStored()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        SaneScanner scanner;
        DocumentsWindow window(db.connection(), QStringLiteral("Z1"), scanner);
        window.show();
        // The user presses "Skenovat" in each scan dialog and closes each page preview.
        QPointer<QWidget> scanned;
        int previews = 0;
        QTimer user;
        user.setInterval(5);
        // A ScanDialog not seen before gets its scanButton clicked once; scanned remembers the
        // last one so no dialog is clicked twice.
        connect(&user, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<ScanDialog*>(modal); dialog && dialog != scanned) {
                scanned = dialog;
                dialog->findChild<QPushButton*>(QStringLiteral("scanButton"))->click();
            } else if (auto* preview = qobject_cast<PagePreview*>(modal)) {
                ++previews;
                preview->reject();
            }
        });
        user.start();
        m_hook->queueAnswer(QuestionDialog::Ok); // další strana
        m_hook->queueAnswer(QuestionDialog::Cancel); // hotovo
        window.findChild<QPushButton*>(QStringLiteral("suiButton3"))->click();

        QCOMPARE(previews, 2);
        QCOMPARE(m_hook->texts(), QStringList(2, u"Vyberte čím pokračovat:"_qs));
        const QString stored = AppDir::file(QStringLiteral("stored.pdf"));
        TestFiles::write(
            stored, QByteArray::fromHex(db.scalar(QStringLiteral("select hex(obsah) from dokladya")).toLatin1()));
        const PdfFacts pdf = PdfFacts::read(stored);
        QVERIFY2(pdf.valid, qPrintable(pdf.error));
        // Both pages must have the size 595 by 842.
        QCOMPARE(pdf.pages.size(), 2);
        for (const PdfFacts::Page& page : pdf.pages)
            QCOMPARE(page.size, QSizeF(595, 842));
        QCOMPARE(pdf.info.value("/Creator"), u"zAvivure");
    }

    void stornoAfterAPageKeepsTheOldDocument()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        // The slot starts with "old", so the scan first asks whether to overwrite it.
        db.insertRows(
            QStringLiteral("dokladya"), {"typ", "popis", "cislodokladu", "obsah"}, {{84, "Scan", "Z1", "old"}});
        Window w(db);
        w.scanner.widths = {100, 200};
        for (int answer :
            {QuestionDialog::Ok /* overwrite */, QuestionDialog::Ok /* next page */, QuestionDialog::Yes /* storno */})
            m_hook->queueAnswer(answer);
        w.scanInto("suiButton9");
        // The Yes at the last question gives the scan up, so the old content stays.
        QCOMPARE(db.scalar(QStringLiteral("select obsah from dokladya")), u"old");
        // The pages so far stay in the working folder until the next scan into the slot; the user
        // gave them up, so the next start does not offer them.
        QCOMPARE(PdfFacts::read(WorkFolder::file(QStringLiteral("84.pdf"))).pages.size(), 2);
        QCOMPARE(journalsLeft(), QStringList());
    }

    void noPageThenStornoStoresNothing()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        Window w(db);
        // Both deliveries are empty: the first error is answered Ok to try again, the second
        // Cancel; acquired counts both attempts.
        w.scanner.widths = {0, 0};
        for (int answer : {QuestionDialog::Ok /* opakovat */, QuestionDialog::Cancel /* storno */})
            m_hook->queueAnswer(answer);
        w.scanInto("suiButton3");
        QCOMPARE(w.scanner.acquired, 2);
        QCOMPARE(m_hook->texts(), QStringList(2, u"Chyba skenování dokladu!"_qs));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from dokladya")), u"0");
        QCOMPARE(w.previews, 0);
    }

    void aBitmapThatIsNoImageAsksForThePageAgain()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        Window w(db);
        // -1 delivers a bitmap that is no image, which brings the scan error first and then the
        // usual question once 150 is delivered.
        w.scanner.widths = {-1, 150};
        m_hook->queueAnswer(QuestionDialog::Ok); // opakovat
        m_hook->queueAnswer(QuestionDialog::Cancel); // hotovo
        w.scanInto("suiButton3");
        QCOMPARE(m_hook->texts(), QStringList({u"Chyba skenování dokladu!"_qs, u"Vyberte čím pokračovat:"_qs}));
        QCOMPARE(storedWidths(db), QList<int> {150});
    }

    void aFailedAppendKeepsTheEarlierPages_data()
    {
        QTest::addColumn<int>("keep"); // the answer when asked whether to store the pages so far
        QTest::addColumn<QString>("stored");
        // Ok and Cancel both leave one stored row; only Yes drops the pages.
        QTest::newRow("uložit") << int(QuestionDialog::Ok) << u"1"_qs;
        QTest::newRow("Esc") << int(QuestionDialog::Cancel) << u"1"_qs;
        QTest::newRow("zahodit") << int(QuestionDialog::Yes) << u"0"_qs;
    }

    void aFailedAppendKeepsTheEarlierPages()
    {
        QFETCH(int, keep);
        QFETCH(QString, stored);
        TestDb db;
        REQUIRE_TEST_DB(db);
        Window w(db);
        w.scanner.widths = {100, 200};
        // The second page cannot be appended: its merged file cannot be made.
        w.scanner.beforePage = [&] {
            // acquired counts the pages asked for, so at 2 the second page is under way; the
            // directory is not removed, so every later append fails too.
            if (w.scanner.acquired == 2)
                QDir(WorkFolder::path()).mkdir(QStringLiteral("_oba.pdf"));
        };
        for (int answer :
            std::initializer_list<int> {QuestionDialog::Ok /* next page */, QuestionDialog::Ok /* the append's error */,
                QuestionDialog::Ok /* opakovat */, QuestionDialog::Ok, QuestionDialog::Cancel /* storno */, keep})
            m_hook->queueAnswer(answer);
        w.scanInto("suiButton3");
        const QStringList said = m_hook->texts();
        // Six dialogs in all, two of them the scan error; the last asks about the pages so far and
        // names their count, "(1)".
        QCOMPARE(said.count(u"Chyba skenování dokladu!"_qs), 2);
        QCOMPARE(said.size(), 6);
        QVERIFY(said.last().contains(u"(1)"));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from dokladya")), stored);
        // Whatever the answer, slot file 81.pdf holds only the first page, 100 wide.
        const PdfFacts slot = PdfFacts::read(WorkFolder::file(QStringLiteral("81.pdf")));
        QCOMPARE(slot.pages.size(), 1);
        QCOMPARE(slot.pages.first().imageWidth, 100);
        if (stored == u"1")
            QCOMPARE(storedWidths(db), QList<int> {100});
    }
};

QTEST_MAIN(DocumentScanTest)
#include "DocumentScanTest.moc"
