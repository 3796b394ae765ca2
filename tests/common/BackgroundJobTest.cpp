#include "common/BackgroundJob.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

class BackgroundJobTest : public QObject {
    Q_OBJECT

private slots:
    void theCallerKeepsHandlingEventsWhileTheJobRuns()
    {
        // The job waits for a timer of the calling thread: it ends only if that thread's events run
        // meanwhile, and it does not run on the calling thread.
        QSemaphore answered;
        QTimer::singleShot(0, this, [&answered] { answered.release(); });
        bool offThread = false;
        bool sawTheTimer = false;
        BackgroundJob::run([&] {
            offThread = QThread::currentThread() != QCoreApplication::instance()->thread();
            sawTheTimer = answered.tryAcquire(1, 60000);
        });
        QVERIFY(offThread);
        QVERIFY(sawTheTimer);
    }

    void whatTheJobThrowsReachesTheCaller()
    {
        try {
            BackgroundJob::run([] { throw std::runtime_error("PDF strany nelze zapsat"); });
            QFAIL("nothing thrown");
        } catch (const std::runtime_error& e) {
            QCOMPARE(e.what(), "PDF strany nelze zapsat");
        }
    }
};

QTEST_MAIN(BackgroundJobTest)
#include "BackgroundJobTest.moc"
