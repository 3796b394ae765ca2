#include "PdfFacts.h"
#include "SaneTestConfig.h"
#include "TempAppDir.h"
#include "TestFiles.h"

#include "common/WorkFolder.h"
#include "db/Connection.h"
#include "documents/DocumentStore.h"
#include "documents/ScanJournal.h"
#include "documents/ScanRecovery.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

// The program scanning five pages of SANE's test device is killed (SIGKILL) at random moments;
// whatever moment it was, the journal it leaves holds every page the scanner had handed over, in
// order, each a sound one-page PDF or a bitmap that becomes one. A damaged journal is reported,
// never stored.
class ScanJournalCrashTest : public QObject {
    Q_OBJECT

private:
    static constexpr int kPages = 5;
    static constexpr int kKills = 20;

    struct Run {
        int received = 0; // the last "received N"
        bool done = false;
        qint64 firstPageMs = -1;
        qint64 totalMs = 0;
    };

    static void take(QProcess& driver, Run& run, const QElapsedTimer& clock)
    {
        while (driver.canReadLine()) {
            const QByteArray line = driver.readLine().trimmed();
            if (line.startsWith("received ")) {
                run.received = line.mid(9).toInt();
                if (run.firstPageMs < 0)
                    run.firstPageMs = clock.elapsed();
            } else if (line == "done") {
                run.done = true;
            }
        }
    }

    // The driver in the application folder; killed after killAfterMs unless that is negative.
    // whileRunning runs once, right after the first page was handed over.
    static Run runDriver(const QString& appDir, qint64 killAfterMs, const std::function<void()>& whileRunning = {})
    {
        Run run;
        QProcess driver;
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        driver.start(QStringLiteral(SCAN_CRASH_DRIVER), {appDir, QString::number(kPages)});
        if (!driver.waitForStarted())
            qFatal("the driver did not start: %s", qPrintable(driver.errorString()));
        bool looked = false;
        while (driver.state() != QProcess::NotRunning) {
            const qint64 left = killAfterMs < 0 ? 30000 : killAfterMs - clock.elapsed();
            if (left <= 0) {
                driver.kill();
                break;
            }
            driver.waitForReadyRead(int(std::min<qint64>(left, 50)));
            take(driver, run, clock);
            if (whileRunning && !looked && run.received > 0 && driver.state() == QProcess::Running) {
                looked = true;
                whileRunning();
            }
        }
        driver.waitForFinished();
        take(driver, run, clock);
        run.totalMs = clock.elapsed();
        return run;
    }

    static QList<int> widthsOf(const QStringList& pdfs)
    {
        QList<int> widths;
        for (const QString& pdf : pdfs) {
            const PdfFacts facts = PdfFacts::read(pdf);
            if (!facts.valid || facts.pages.size() != 1)
                return {-1};
            widths << facts.pages.first().imageWidth;
        }
        return widths;
    }

    // Before anything starts SANE; the driver inherits it. Colour pages of some megabytes, so that
    // writing a page PDF takes long enough to be hit.
    SaneTestConfig m_sane {1, "resolution 200\nmode \"Color\"\ntest-picture \"Color pattern\"\n"};

private slots:
    void cleanup() { WorkFolder::remove(); }

    void aKillAtAnyMomentLosesNoReceivedPage()
    {
        const quint32 seed = qEnvironmentVariableIsSet("VORLANY_CRASH_SEED") ? qgetenv("VORLANY_CRASH_SEED").toUInt()
                                                                             : QRandomGenerator::system()->generate();
        qInfo("seed %u (VORLANY_CRASH_SEED=%u repeats this run)", seed, seed);
        QRandomGenerator random(seed);

        // Once through, to know the pages and how long they take. A journal whose program still
        // runs is not offered to another program.
        QList<int> widths;
        Run full;
        {
            TempAppDir appDir;
            bool offeredWhileRunning = true;
            full = runDriver(appDir.path(), -1, [&] { offeredWhileRunning = !ScanJournal::interrupted().empty(); });
            QVERIFY(!offeredWhileRunning);
            QVERIFY(full.done);
            QCOMPARE(full.received, kPages);
            std::vector<std::unique_ptr<ScanJournal>> journals = ScanJournal::interrupted();
            QCOMPARE(journals.size(), std::size_t(1));
            ScanRecovery recovery(std::move(journals.front()));
            QCOMPARE(recovery.problems(), QStringList());
            widths = widthsOf(recovery.pagePdfs());
            QCOMPARE(widths.size(), kPages);
            QVERIFY(std::is_sorted(widths.begin(), widths.end()) && widths.first() < widths.last());
        }

        // Between the start of the first page and the end of the last.
        const qint64 from = full.firstPageMs / 2;
        // Pages kept after each kill; "+b" when the last one was still a bitmap, "+h" when it was
        // handed over and not yet recorded.
        QStringList kept;
        for (int kill = 0; kill < kKills; ++kill) {
            TempAppDir appDir;
            const qint64 at = from + qint64(random.bounded(quint32(full.totalMs - from)));
            const Run run = runDriver(appDir.path(), at);
            std::vector<std::unique_ptr<ScanJournal>> journals = ScanJournal::interrupted();
            const QString where = QStringLiteral("killed at %1 ms after %2 pages").arg(at).arg(run.received);
            QVERIFY2(journals.size() <= 1, qPrintable(where));
            if (journals.empty()) {
                // Killed before the journal was made, so before any page.
                QVERIFY2(run.received == 0, qPrintable(where));
                kept << QStringLiteral("0");
                continue;
            }
            ScanRecovery recovery(std::move(journals.front()));
            if (recovery.empty()) {
                QVERIFY2(run.received == 0, qPrintable(where));
                kept << QStringLiteral("0");
                continue;
            }
            const QList<ScanJournal::PageFile> files = recovery.journal().check();
            QVERIFY2(recovery.problems().isEmpty(), qPrintable(where + ": " + recovery.problems().join(u'\n')));
            const QList<int> recovered = widthsOf(recovery.pagePdfs());
            QVERIFY2(recovered.size() >= run.received && recovered == widths.mid(0, recovered.size()),
                qPrintable(where + QStringLiteral(": %1 pages recovered").arg(recovered.size())));
            const PdfFacts merged = PdfFacts::read(recovery.merged());
            QVERIFY2(merged.valid, qPrintable(where + ": " + merged.error));
            QCOMPARE(merged.pages.size(), recovered.size());
            const ScanJournal::PageFile& last = files.last();
            kept << QString::number(recovered.size())
                    + (!last.recorded                                ? QStringLiteral("+h")
                            : last.kind == ScanJournal::Kind::Bitmap ? QStringLiteral("+b")
                                                                     : QString());
        }
        qInfo("pages kept after each kill: %s", qPrintable(kept.join(u' ')));
    }

    void aDamagedJournalIsReportedNotStored()
    {
        TempAppDir appDir;
        const Run run = runDriver(appDir.path(), -1);
        QCOMPARE(run.received, kPages);
        const QString journals = ScanJournal::journalsFolder();
        const QString folder = journals + QDir(journals).entryList(QDir::Dirs | QDir::NoDotAndDotDot).first();
        const QString page = folder + QStringLiteral("/page-003.pdf");
        TestFiles::write(page, TestFiles::read(page).chopped(100));
        const QByteArray state = TestFiles::read(folder + QStringLiteral("/journal.json"));

        std::vector<std::unique_ptr<ScanJournal>> found = ScanJournal::interrupted();
        QCOMPARE(found.size(), std::size_t(1));
        ScanRecovery recovery(std::move(found.front()));
        QCOMPARE(recovery.problems().size(), 1);
        QVERIFY2(recovery.problems().first().startsWith(u"strana 3 má"), qPrintable(recovery.problems().first()));
        QCOMPARE(recovery.intactPages(), kPages - 1);
        // Refused before any server is asked.
        Connection::Settings settings;
        settings.refusal = QStringLiteral("no server in this test");
        Connection refused(settings);
        DocumentStore store(refused);
        bool asked = false;
        try {
            recovery.store(store, {[&asked] { return asked = true; }, {}});
            QFAIL("a damaged journal was stored");
        } catch (const std::runtime_error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(u"poškozený"), e.what());
        }
        QVERIFY(!asked);
        QCOMPARE(TestFiles::read(folder + QStringLiteral("/journal.json")), state);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), kPages + 1);
    }
};

QTEST_MAIN(ScanJournalCrashTest)
#include "ScanJournalCrashTest.moc"
