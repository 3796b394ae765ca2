/*
 * Tests the on-disk journal of one scan acquisition through ScanJournal's own calls. Most tests
 * start a journal with begin, write bitmap or PDF files at the paths it names, record them with
 * addBitmap or settleLastPage, then destroy the object and reopen it through interrupted(), as a
 * later program would. Each slot runs inside a TempAppDir made in init and destroyed in cleanup.
 * The damage cases alter files after writing and compare a snapshot of the folder taken before
 * reading with one taken after, so reading must change nothing.
 */
#include "TempAppDir.h"
#include "TestFiles.h"

#include "documents/ScanJournal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QSysInfo>
#include <QtTest>

#include <memory>

// The journal of one acquisition on disk: what it records, what a later program reads back, what
// it finds damaged, and which journals it may take over.
class ScanJournalTest : public QObject {
    Q_OBJECT

private:
    // The width is the only thing that tells the written bitmaps apart; the height is fixed at 40.
    static void writeBitmap(const QString& path, int width)
    {
        QImage page(width, 40, QImage::Format_RGB32);
        page.fill(Qt::darkCyan);
        QVERIFY(page.save(path, "BMP"));
    }

    // A journal of two pages, the first as its PDF, the second still a bitmap, left by a program
    // that has ended.
    static QString leaveTwoPages()
    {
        // The order number holds quotes, an apostrophe and a non-ASCII letter, so the later
        // comparison shows they survive the state file unchanged.
        std::unique_ptr<ScanJournal> journal
            = ScanJournal::begin(QStringLiteral("Z'1 \"Č\""), 84, QStringLiteral("Scan"));
        writeBitmap(journal->bitmapPath(1), 60);
        journal->addBitmap();
        // Writing the PDF at pdfPath(1) and then settling turns page 1 from its bitmap into that
        // PDF; the folder listing afterwards holds no page-001.bmp.
        TestFiles::write(journal->pdfPath(1), "%PDF-1.4 page one");
        journal->settleLastPage();
        writeBitmap(journal->bitmapPath(2), 70);
        journal->addBitmap();
        // The returned folder ends with a separator, since callers append file names to it
        // directly; the journal object is destroyed on return, leaving the folder as an ended
        // program would.
        return journal->folder();
    }

    // Every file of the folder with its content, to see that nothing changed.
    static QMap<QString, QByteArray> snapshot(const QString& folder)
    {
        QMap<QString, QByteArray> files;
        // Hidden files are included, so a marker or lock file appearing inside the folder would
        // also show up as a change.
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            files.insert(name, TestFiles::read(QDir(folder).filePath(name)));
        return files;
    }

    static std::unique_ptr<ScanJournal> onlyInterrupted()
    {
        std::vector<std::unique_ptr<ScanJournal>> found = ScanJournal::interrupted();
        // Null unless exactly one journal is offered; callers check it with QVERIFY before use.
        return found.size() == 1 ? std::move(found.front()) : nullptr;
    }

    // Held by pointer so init can make a fresh application folder for every slot and cleanup can
    // destroy it.
    std::unique_ptr<TempAppDir> m_appDir;

private slots:
    void init() { m_appDir = std::make_unique<TempAppDir>(); }
    void cleanup() { m_appDir.reset(); }

    void aLaterProgramReadsWhatWasRecorded()
    {
        const QString folder = leaveTwoPages();
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"journal.json", "page-001.pdf", "page-002.bmp"}));

        std::unique_ptr<ScanJournal> journal = onlyInterrupted();
        QVERIFY(journal);
        QCOMPARE(journal->stateProblem(), QString());
        QCOMPARE(journal->orderNumber(), QStringLiteral("Z'1 \"Č\""));
        QCOMPARE(journal->type(), 84);
        QCOMPARE(journal->description(), QStringLiteral("Scan"));
        QCOMPARE(journal->pageCount(), 2);
        QCOMPARE(journal->pages()[0].kind, ScanJournal::Kind::Pdf);
        // The recorded hash is the hex SHA-256 of exactly the bytes written as page 1.
        QCOMPARE(journal->pages()[0].sha256,
            QCryptographicHash::hash("%PDF-1.4 page one", QCryptographicHash::Sha256).toHex());
        QCOMPARE(journal->pages()[1].kind, ScanJournal::Kind::Bitmap);
        QCOMPARE(journal->pages()[1].size, QFileInfo(journal->bitmapPath(2)).size());
        // Receipt times of recorded pages never go backwards.
        QVERIFY(journal->pages()[1].received >= journal->pages()[0].received);

        // The scanner handed the third page over and the program ended before recording it.
        writeBitmap(journal->bitmapPath(3), 80);
        QStringList found;
        // check lists the recorded pages and also a whole bitmap found after them that the state
        // does not yet name.
        for (const ScanJournal::PageFile& file : journal->check())
            found << QStringLiteral("%1 %2 %3|%4")
                         .arg(file.number)
                         .arg(QFileInfo(file.path).fileName())
                         .arg(file.recorded ? "recorded" : "handed over")
                         .arg(file.problem);
        QCOMPARE(found,
            QStringList({"1 page-001.pdf recorded|", "2 page-002.bmp recorded|", "3 page-003.bmp handed over|"}));

        // The storing mark must be written to disk at once, since it is read back by a new journal
        // object after this one is gone.
        journal->markStoring(QByteArray(64, 'a'));
        journal.reset();
        QCOMPARE(onlyInterrupted()->storing(), QByteArray(64, 'a'));
    }

    void droppedPageLeavesNoTrace()
    {
        std::unique_ptr<ScanJournal> journal = ScanJournal::begin(QStringLiteral("Z1"), 81, QStringLiteral("Scan"));
        // The content is not a real bitmap; addBitmap still records it, and dropLastPage must
        // remove both the entry and the file.
        TestFiles::write(journal->bitmapPath(1), "BM but no bitmap");
        journal->addBitmap();
        journal->dropLastPage();
        QCOMPARE(journal->pageCount(), 0);
        QCOMPARE(QDir(journal->folder()).entryList(QDir::Files), QStringList({"journal.json"}));
        journal.reset();
        QCOMPARE(onlyInterrupted()->pageCount(), 0);
    }

    void damageIsReportedAndNothingChanged_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("problem"); // found in the state or a page; empty: none
        QTest::newRow("state file cut short") << "state cut"
                                              << "stavový soubor journal.json je poškozený";
        QTest::newRow("state file gone") << "state gone"
                                         << "stavový soubor journal.json chybí";
        // Replacing the type value makes the state itself count as damaged, not any page.
        QTest::newRow("state names a slot that is none") << "state type"
                                                         << "je poškozený";
        QTest::newRow("page missing") << "pdf gone"
                                      << "strana 1 chybí (soubor page-001.pdf)";
        // 17 is the length of "%PDF-1.4 page one" as written by leaveTwoPages; cutting it to its
        // first 10 bytes gives the 10 in the message.
        QTest::newRow("page shorter") << "pdf cut"
                                      << "strana 1 má 10 bajtů místo zapsaných 17";
        QTest::newRow("page changed, same size") << "pdf changed"
                                                 << "strana 1 je poškozená";
        QTest::newRow("pending bitmap changed") << "bitmap changed"
                                                << "strana 2 je poškozená";
        QTest::newRow("pending bitmap missing") << "bitmap gone"
                                                << "strana 2 chybí (soubor page-002.bmp)";
        // Only a whole bitmap counts as handed over; a part of one is no page.
        QTest::newRow("unrecorded bitmap cut short") << "next cut"
                                                     << "";
    }

    void damageIsReportedAndNothingChanged()
    {
        QFETCH(QString, damage);
        QFETCH(QString, problem);
        const QString folder = leaveTwoPages();
        // Plain concatenation works because the journal folder path ends with a separator.
        const QString state = folder + "journal.json";
        const QString pdf = folder + "page-001.pdf";
        const QString bitmap = folder + "page-002.bmp";
        const auto flipLastByte = [](const QString& path) {
            QByteArray bytes = TestFiles::read(path);
            // XOR with 0x20 flips one bit of the last byte and keeps the size, so only the stored
            // hash can reveal the change.
            bytes.back() = char(bytes.back() ^ 0x20);
            TestFiles::write(path, bytes);
        };
        if (damage == "state cut")
            TestFiles::write(state, TestFiles::read(state).left(40));
        else if (damage == "state gone")
            QFile::remove(state);
        else if (damage == "state type")
            TestFiles::write(state, TestFiles::read(state).replace("\"type\": 84", "\"type\": 12"));
        else if (damage == "pdf gone")
            QFile::remove(pdf);
        else if (damage == "pdf cut")
            TestFiles::write(pdf, TestFiles::read(pdf).left(10));
        else if (damage == "pdf changed")
            flipLastByte(pdf);
        else if (damage == "bitmap changed")
            flipLastByte(bitmap);
        else if (damage == "bitmap gone")
            QFile::remove(bitmap);
        else if (damage == "next cut") {
            writeBitmap(folder + "page-003.bmp", 90);
            // Chopping 7 bytes leaves a partial bitmap, which must be neither reported nor listed,
            // so check still returns 2 files.
            TestFiles::write(folder + "page-003.bmp", TestFiles::read(folder + "page-003.bmp").chopped(7));
        }
        const QMap<QString, QByteArray> before = snapshot(folder);

        std::unique_ptr<ScanJournal> journal = onlyInterrupted();
        QVERIFY(journal);
        QStringList problems;
        // A state problem stops the page checks, since the pages cannot be judged without a
        // readable state.
        if (!journal->stateProblem().isEmpty())
            problems << journal->stateProblem();
        else {
            for (const ScanJournal::PageFile& file : journal->check()) {
                if (!file.problem.isEmpty())
                    problems << file.problem;
            }
        }
        if (problem.isEmpty()) {
            QCOMPARE(problems, QStringList());
            QCOMPARE(journal->check().size(), 2);
        } else {
            QCOMPARE(problems.size(), 1);
            QVERIFY2(problems.first().contains(problem), qPrintable(problems.first()));
        }
        journal.reset();
        // Opening and checking a damaged journal must leave every file byte for byte as it was.
        QCOMPARE(snapshot(folder), before);
    }

    void onlyJournalsOfEndedProgramsAreTaken()
    {
        std::unique_ptr<ScanJournal> running = ScanJournal::begin(QStringLiteral("Z1"), 81, QStringLiteral("Scan"));
        writeBitmap(running->bitmapPath(1), 50);
        running->addBitmap();
        // A journal whose object is still alive in this program is not offered.
        QVERIFY(ScanJournal::interrupted().empty());

        // Taken while it is offered: a third program does not offer it at the same time.
        const QString folder = running->folder();
        running.reset();
        std::unique_ptr<ScanJournal> taken = onlyInterrupted();
        QVERIFY(taken);
        QCOMPARE(taken->folder(), folder);
        // While one object holds the taken journal, a second search offers nothing.
        QVERIFY(ScanJournal::interrupted().empty());
        taken.reset();

        // A power cut can leave the lock without the name of its program: no program holds it.
        const QString lock = QDir::cleanPath(folder) + ".lock";
        TestFiles::write(lock, "");
        QVERIFY(onlyInterrupted());
    }

    void removalLeavesNothingBehind()
    {
        std::unique_ptr<ScanJournal> journal = ScanJournal::begin(QStringLiteral("Z1"), 81, QStringLiteral("Scan"));
        writeBitmap(journal->bitmapPath(1), 50);
        journal->addBitmap();
        journal->remove();
        const QDir journals(ScanJournal::journalsFolder());
        // Removal takes away the folder and its lock, leaving the journals folder empty, hidden
        // entries included.
        QCOMPARE(journals.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

        // What a removal cut short leaves is cleared at the next look, never offered.
        const QString name = QStringLiteral("20240101-000000-0badcafe");
        // A dot-prefixed folder ending in ".removed" stands for a removal that stopped partway.
        QVERIFY(journals.mkdir("." + name + ".removed"));
        TestFiles::write(journals.filePath("." + name + ".removed/page-001.pdf"), "%PDF-");
        // The lock of a program that ended between removing its folder and its lock, in QLockFile's
        // own layout: process id, program, host.
        TestFiles::write(journals.filePath("20240101-000000-00000001.lock"),
            "999999999\nvorlany\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        // The search offers neither leftover and deletes both, leaving the journals folder empty
        // again.
        QVERIFY(ScanJournal::interrupted().empty());
        QCOMPARE(journals.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
};

QTEST_MAIN(ScanJournalTest)
#include "ScanJournalTest.moc"
