/*
 * Tests recovering a scan whose program ended part-way. `leaveScan` writes a journal through
 * `ScanJournal` the way an ended program would leave it. `onlyInterrupted` finds that journal
 * again through `ScanJournal::interrupted`, and `ScanRecovery::store` moves its pages into the
 * `DocumentStore` slot for that order and type. Each slot gets a fresh `TempAppDir` in `init`, and
 * `cleanup` removes the `WorkFolder` before dropping it, so journals from one slot never reach the
 * next. Results are checked by reading the stored PDF back through `PdfFacts` and comparing page
 * image widths, and by comparing folder snapshots taken before and after a refused or failed
 * store. The last slot drives `ScanRecoveryDialog::offer` from the keyboard through `ModalAnswer`
 * and `MessageHook`.
 */
#include "ModalAnswer.h"
#include "PdfFacts.h"
#include "TempAppDir.h"
#include "TestDb.h"
#include "TestFiles.h"

#include "common/MessageHook.h"
#include "common/WorkFolder.h"
#include "db/Connection.h"
#include "documents/DocumentStore.h"
#include "documents/ScanJournal.h"
#include "documents/ScanRecovery.h"
#include "documents/ScanRecoveryDialog.h"
#include "documents/pagepdf/PagePdf.h"
#include "widgets/QuestionDialog.h"

#include <QAccessible>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>

#include <memory>

// The pages of a scan that a program ended in the middle of, brought into their slot at the next
// start: stored only when the user says so, over an old document only after the question, and the
// journal gone only once the document is stored.
class ScanRecoveryTest : public QObject {
    Q_OBJECT

private:
    // Left by a program that ended: page 1 (100 wide) as its PDF, page 2 (200 wide) still a bitmap.
    static QString leaveScan(const QString& order, int type)
    {
        // The journal is opened for the given order, type and description. Page 1 is turned into
        // its PDF and settled; page 2 stays only a bitmap, so recovery has to make that page's PDF
        // itself.
        std::unique_ptr<ScanJournal> journal = ScanJournal::begin(order, type, QStringLiteral("Scan"));
        for (const int width : {100, 200}) {
            // The page number comes from the journal's own count, 1 and then 2, so `bitmapPath`,
            // `pdfPath` and the following `addBitmap` all refer to the same page.
            const int page = journal->pageCount() + 1;
            QImage bitmap(width, 150, QImage::Format_RGB32);
            bitmap.fill(Qt::darkCyan);
            // `qFatal` ends the whole run, not only this slot, because a journal without its
            // bitmap would make every later check meaningless.
            if (!bitmap.save(journal->bitmapPath(page), "BMP"))
                qFatal("cannot write the page bitmap");
            journal->addBitmap();
            // Only the first pass, width 100, gets a PDF and `settleLastPage`. That is why
            // `storedWidths` expects {100, 200}: the second width can only come from the bitmap.
            if (page == 1) {
                if (!PagePdf::write(journal->bitmapPath(page), journal->pdfPath(page)))
                    qFatal("cannot write the page PDF");
                journal->settleLastPage();
            }
        }
        // The folder is returned so callers can damage it, snapshot it or check that it still
        // exists.
        return journal->folder();
    }

    // Returns null unless exactly one interrupted journal is found. Callers that dereference the
    // result rely on the slot having left only one.
    static std::unique_ptr<ScanRecovery> onlyInterrupted()
    {
        std::vector<std::unique_ptr<ScanJournal>> found = ScanJournal::interrupted();
        return found.size() == 1 ? std::make_unique<ScanRecovery>(std::move(found.front())) : nullptr;
    }

    static QByteArray stored(DocumentStore& store, const QString& order, int type)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        return store.read(order, type, buffer) ? bytes : QByteArray("<none>");
    }

    static QList<int> storedWidths(DocumentStore& store, const QString& order, int type)
    {
        // The bytes go to a temporary file whose name carries the process id, so parallel test
        // runs do not overwrite each other's file. `PdfFacts` then lists each page's image width.
        const PdfFacts facts = PdfFacts::read(TestFiles::write(
            QDir::temp().filePath(QStringLiteral("vorlany-recovered-%1.pdf").arg(QCoreApplication::applicationPid())),
            stored(store, order, type)));
        QList<int> widths;
        for (const PdfFacts::Page& page : facts.pages)
            widths << page.imageWidth;
        // An unreadable PDF gives {-1}, which no expected width list equals.
        return facts.valid ? widths : QList<int> {-1};
    }

    static QMap<QString, QByteArray> snapshot(const QString& folder)
    {
        QMap<QString, QByteArray> files;
        // Hidden files are included so that the journal's dot-files count in the snapshot too.
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            files.insert(name, TestFiles::read(QDir(folder).filePath(name)));
        return files;
    }

    static QStringList journalsLeft()
    {
        // An empty listing means every journal folder, including pageless and damaged ones, has
        // been removed.
        return QDir(ScanJournal::journalsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    std::unique_ptr<TempAppDir> m_appDir;

private slots:
    void init() { m_appDir = std::make_unique<TempAppDir>(); }

    void cleanup()
    {
        WorkFolder::remove();
        m_appDir.reset();
    }

    void pagesGoIntoTheirSlot_data()
    {
        QTest::addColumn<QByteArray>("old"); // the slot's document before; empty: none
        QTest::addColumn<bool>("goOn"); // the answer to the overwrite question
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("toStore");
        // Empty slot: nothing is asked and the pages are stored. Filled slot: the question is
        // asked, and the answer alone decides whether the old document is replaced.
        QTest::newRow("empty slot") << QByteArray() << false << false << true;
        QTest::newRow("filled slot, pokračovat") << QByteArray("%PDF-old") << true << true << true;
        QTest::newRow("filled slot, storno") << QByteArray("%PDF-old") << false << true << false;
    }

    void pagesGoIntoTheirSlot()
    {
        QFETCH(QByteArray, old);
        QFETCH(bool, goOn);
        QFETCH(bool, asked);
        QFETCH(bool, toStore);
        TestDb db;
        REQUIRE_TEST_DB(db);
        DocumentStore store(db.connection());
        // Only the filled-slot rows put an old document into type 84 of order Z1.
        if (!old.isEmpty())
            db.insertRows(
                QStringLiteral("dokladya"), {"typ", "popis", "cislodokladu", "obsah"}, {{84, "Scan", "Z1", old}});
        const QString folder = leaveScan(QStringLiteral("Z1"), 84);
        std::unique_ptr<ScanRecovery> recovery = onlyInterrupted();
        QVERIFY(recovery);
        // The summary counts 2 pages even though page 2 exists only as a bitmap.
        QVERIFY(recovery->summary().startsWith(u"Nedokončené skenování: zakázka Z1, Faktura, 2 strany, "));

        bool questioned = false;
        int busy = 0;
        // `store` takes the overwrite question, which returns whether to go on, and a busy
        // callback. `busy` must end at 0, so every switch-on is matched by a switch-off, even when
        // the user refuses.
        const bool done = recovery->store(store,
            {[&] {
                 questioned = true;
                 return goOn;
             },
                [&busy](bool on) { busy += on ? 1 : -1; }});
        QCOMPARE(done, toStore);
        QCOMPARE(questioned, asked);
        QCOMPARE(busy, 0);
        if (toStore) {
            QCOMPARE(storedWidths(store, QStringLiteral("Z1"), 84), QList<int>({100, 200}));
            // A group_concat of just "Scan" shows that the old row was replaced rather than joined
            // by a second one.
            QCOMPARE(db.scalar(QStringLiteral("select group_concat(popis) from dokladya where cislodokladu = 'Z1'")),
                u"Scan");
            QCOMPARE(journalsLeft(), QStringList());
        } else {
            // On refusal the old bytes stay, the journal folder stays, and once this recovery is
            // released the journal is found again with both pages intact.
            QCOMPARE(stored(store, QStringLiteral("Z1"), 84), old);
            recovery.reset();
            QVERIFY(QDir(folder).exists());
            QCOMPARE(onlyInterrupted()->intactPages(), 2);
        }
    }

    void aFailedStoreKeepsThePages_data()
    {
        QTest::addColumn<bool>("serverDown"); // else the server refuses the new row
        QTest::addColumn<QString>("reason");
        // Each row's reason must appear in the exception text after the fixed leading sentence.
        QTest::newRow("connection refused") << true << "Can't connect";
        QTest::newRow("insert refused") << false << "disk full";
    }

    void aFailedStoreKeepsThePages()
    {
        QFETCH(bool, serverDown);
        QFETCH(QString, reason);
        TestDb db;
        REQUIRE_TEST_DB(db);
        db.insertRows(
            QStringLiteral("dokladya"), {"typ", "popis", "cislodokladu", "obsah"}, {{84, "Scan", "Z1", "old"}});
        // This trigger makes every insert into `dokladya` fail with the message the second row
        // looks for. The old row was inserted before the trigger existed.
        db.exec(QStringLiteral("create trigger refuse before insert on dokladya for each row "
                               "signal sqlstate '45000' set message_text = 'disk full'"));
        Connection::Settings settings = db.settings();
        // The port belongs to a server that closes when this block ends, so connecting to it is
        // refused.
        if (serverDown) {
            // A port nobody listens on any more.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            settings.host = QStringLiteral("127.0.0.1");
            settings.port = closed.serverPort();
        }
        // This connection is made only after the closed server is gone, so a server-down row never
        // reaches the database.
        Connection connection(settings);
        DocumentStore store(connection);
        const QString folder = leaveScan(QStringLiteral("Z1"), 84);
        // Taken before the store, so that the comparison afterwards proves not one journal file
        // was changed or removed.
        const QMap<QString, QByteArray> before = snapshot(folder);
        std::unique_ptr<ScanRecovery> recovery = onlyInterrupted();
        try {
            // The overwrite question answers yes, so the store goes as far as writing, and no busy
            // callback is given.
            recovery->store(store, {[] { return true; }, {}});
            QFAIL("the store did not fail");
        } catch (const std::runtime_error& e) {
            const QString text = QString::fromUtf8(e.what());
            QVERIFY2(
                text.startsWith(u"Strany nebyly uloženy do dokladu, zůstávají uschované.") && text.contains(reason),
                e.what());
        }
        QCOMPARE(snapshot(folder), before);
        // Read through a separate working connection, because in the server-down row `store`
        // cannot read at all.
        DocumentStore direct(db.connection());
        QCOMPARE(stored(direct, QStringLiteral("Z1"), 84), QByteArray("old"));
        recovery.reset();
        // After the failure the journal is still found as interrupted, with both pages usable.
        QCOMPARE(onlyInterrupted()->intactPages(), 2);
    }

    // The program ended after the commit went out and before its journal was removed.
    void aStoreCutShortIsRecognised()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        DocumentStore store(db.connection());
        db.insertRows(QStringLiteral("dokladya"), {"typ", "popis", "cislodokladu", "obsah"},
            {{84, "Scan", "Z1", "%PDF-stored"}, {85, "Scan", "Z1", "%PDF-other"}});
        for (const int type : {84, 85}) {
            std::unique_ptr<ScanJournal> journal
                = ScanJournal::begin(QStringLiteral("Z1"), type, QStringLiteral("Scan"));
            // Both journals claim the hash of "%PDF-stored". `storedAlready` gives 1 only for type
            // 84, whose slot holds exactly those bytes; type 85 holds other bytes and gives 0.
            journal->markStoring(QCryptographicHash::hash("%PDF-stored", QCryptographicHash::Sha256).toHex());
        }
        std::vector<std::unique_ptr<ScanJournal>> found = ScanJournal::interrupted();
        QCOMPARE(found.size(), std::size_t(2));
        QStringList storedAlready;
        for (std::unique_ptr<ScanJournal>& journal : found) {
            const ScanRecovery recovery(std::move(journal));
            storedAlready << QStringLiteral("%1 %2").arg(recovery.journal().type()).arg(recovery.storedAlready(store));
        }
        // Sorted so that the comparison does not depend on the order in which `interrupted`
        // returns the journals.
        storedAlready.sort();
        QCOMPARE(storedAlready, QStringList({"84 1", "85 0"}));
    }

    // At start-up: one scan whole, one damaged, one that never got a page. The keyboard stores the
    // whole one and throws the damaged one away after asking.
    void theOfferWorksFromTheKeyboard()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        leaveScan(QStringLiteral("Z1"), 84);
        const QString damaged = leaveScan(QStringLiteral("Z2"), 82);
        // Removing page 1's PDF damages Z2. Z3 begins without any page and must not be listed,
        // which is why the count below is 2.
        QVERIFY(QFile::remove(damaged + "page-001.pdf"));
        ScanJournal::begin(QStringLiteral("Z3"), 81, QStringLiteral("Scan"));
        MessageHook hook;

        // `ModalAnswer` runs this on the modal dialog that `offer` opens further down; `offer`
        // returns only after the dialog closes.
        const ModalAnswer answer([&](QWidget* modal) {
            auto* dialog = qobject_cast<ScanRecoveryDialog*>(modal);
            QVERIFY(dialog);
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("journalList"));
            QCOMPARE(list->count(), 2);
            QVERIFY(list->item(0)->text().startsWith(u"Nedokončené skenování: zakázka Z1, Faktura, 2 strany, "));
            QVERIFY(list->item(1)->text().startsWith(u"Nedokončené skenování: zakázka Z2, Objednávka, 2 strany, "));
            QCOMPARE(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name), u"Nedokončená skenování");
            QVERIFY(list->hasFocus());
            auto* store = dialog->findChild<QPushButton*>(QStringLiteral("storeButton"));
            auto* details = dialog->findChild<QLabel*>(QStringLiteral("detailsLabel"));

            // Down selects Z2. Its damage disables storing, and the details name the missing file
            // and the journal folder in native separators.
            QTest::keyClick(list, Qt::Key_Down);
            QVERIFY(!store->isEnabled());
            QVERIFY2(details->text().contains(u"strana 1 chybí (soubor page-001.pdf)")
                    && details->text().contains(QDir::toNativeSeparators(QDir::cleanPath(damaged))),
                qPrintable(details->text()));

            // Back on Z1, which is whole, so storing is enabled.
            QTest::keyClick(list, Qt::Key_Up);
            QVERIFY(store->isEnabled());
            // A mnemonic presses its button the way a click does, a moment later.
            QTest::keyClick(dialog, Qt::Key_U, Qt::AltModifier);
            // Storing Z1 removes it from the list and asks nothing, because its slot is empty.
            QTRY_COMPARE(list->count(), 1);
            QCOMPARE(hook.texts(), QStringList());

            // Anything but "Ano" keeps it.
            hook.queueAnswer(QuestionDialog::No);
            // Discarding Z2 asks first; the queued No keeps it in the list.
            QTest::keyClick(dialog, Qt::Key_H, Qt::AltModifier);
            QTRY_COMPARE(hook.texts().size(), 1);
            QCOMPARE(list->count(), 1);
            hook.queueAnswer(QuestionDialog::Yes);
            QTest::keyClick(dialog, Qt::Key_H, Qt::AltModifier);
            // The queued Yes discards Z2, and with the list empty the dialog closes.
            QTRY_VERIFY(!dialog->isVisible());
        });
        ScanRecoveryDialog::offer(db.connection(), nullptr);
        QVERIFY(answer.succeeded());
        // Both questions were about discarding, and the last one names Z2.
        QCOMPARE(hook.texts().size(), 2);
        QVERIFY2(hook.texts().last().contains(u"Naskenované strany zakázky Z2 budou zahozeny"),
            qPrintable(hook.texts().last()));

        DocumentStore store(db.connection());
        QCOMPARE(storedWidths(store, QStringLiteral("Z1"), 84), QList<int>({100, 200}));
        // Z3, which never got a page, is gone too, so `offer` cleared all three journals.
        QCOMPARE(journalsLeft(), QStringList());
    }
};

QTEST_MAIN(ScanRecoveryTest)
#include "ScanRecoveryTest.moc"
