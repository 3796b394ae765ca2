/*
 * Tests ProgressJob::run, which runs a job function that reports through a Progress object and
 * returns whether the job finished. A quick job shows no modal window. A long one shows a
 * QProgressDialog whose cancel button makes the next report return false. An exception thrown by
 * the job comes out of run to its caller.
 */
#include "widgets/ProgressJob.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <stdexcept>
#include <thread>

class ProgressJobTest : public QObject {
    Q_OBJECT

private slots:
    void aShortJobShowsNoWindow()
    {
        bool windowSeen = false;
        QTimer poll;
        // Polling every millisecond while run is busy catches any modal window, however briefly it
        // was shown.
        connect(&poll, &QTimer::timeout, this, [&] { windowSeen |= QApplication::activeModalWidget() != nullptr; });
        poll.start(1);
        QVERIFY(ProgressJob::run(nullptr, QStringLiteral("Práce"), [](ProgressJob::Progress&) {}));
        QVERIFY(!windowSeen);
    }

    void aLongJobShowsItsProgressAndEndsOnCancel()
    {
        int lastMaximum = -1;
        QTimer poll;
        // Waits until at least one step is shown, takes the maximum passed to report, then clicks
        // the dialog's only button to cancel.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* window = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!window || window->value() < 1)
                return;
            lastMaximum = window->maximum();
            poll.stop();
            window->findChild<QPushButton*>()->click();
        });
        poll.start(10);
        int stepsAfterCancel = 0;
        const bool finished = ProgressJob::run(nullptr, QStringLiteral("Práce"), [&](ProgressJob::Progress& progress) {
            for (int done = 0;; ++done) {
                // After the cancel, report returns false; one counted step shows the job returned
                // at the first false.
                if (!progress.report(done, 1000)) {
                    ++stepsAfterCancel;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        QVERIFY(!finished);
        QCOMPARE(lastMaximum, 1000);
        QCOMPARE(stepsAfterCancel, 1);
    }

    void whatTheJobThrewReachesTheCaller()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
            ProgressJob::run(
                nullptr, QStringLiteral("Práce"), [](ProgressJob::Progress&) { throw std::runtime_error("disk"); }));
    }
};

QTEST_MAIN(ProgressJobTest)
#include "ProgressJobTest.moc"
