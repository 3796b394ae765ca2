/*
 * Runs the work on a QtConcurrent thread and waits for it in a local event loop. For windowDelayMs
 * the loop runs without user input; after that it runs behind a window-modal QProgressDialog that
 * polls the shared Progress atomics. The watcher's finished signal quits both loops, and the delay
 * timer also quits the first one.
 */
#include "widgets/ProgressJob.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

bool ProgressJob::run(QWidget* owner, const QString& label, const std::function<void(Progress&)>& work)
{
    Progress progress;
    std::exception_ptr failure;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    // The lambda holds references to locals, so waitForFinished() below keeps run() from returning
    // while it still runs. Any exception is caught on the worker and kept for rethrowing here.
    watcher.setFuture(QtConcurrent::run([&work, &progress, &failure] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
    }));

    // A short job ends before anyone could click: no window flashes by.
    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, &loop, &QEventLoop::quit);
    delay.start(windowDelayMs);
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!watcher.isFinished()) {
        // Range 0–0 shows a busy bar until a total is reported; autoReset and autoClose are off so
        // the window stays up until the work ends, even after a cancel.
        QProgressDialog window(label, QStringLiteral("Zrušit"), 0, 0, owner);
        window.setWindowTitle(label);
        window.setWindowModality(Qt::WindowModal);
        window.setMinimumDuration(0);
        window.setAutoReset(false);
        window.setAutoClose(false);
        QObject::connect(&window, &QProgressDialog::canceled, &window, [&progress, &window] {
            progress.cancel();
            window.setLabelText(QStringLiteral("Ruší se…"));
            window.setCancelButton(nullptr);
        });
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &window, [&progress, &window] {
            if (progress.total() > 0 && window.maximum() != progress.total())
                window.setMaximum(progress.total());
            // With total 200 and done 50 the bar reads 50 of 200; min keeps a done above the
            // maximum from overrunning the bar.
            window.setValue(std::min(progress.done(), window.maximum()));
        });
        tick.start(50);
        window.show();
        if (!watcher.isFinished())
            loop.exec();
    }
    watcher.waitForFinished();
    if (failure)
        std::rethrow_exception(failure);
    return !progress.cancelled();
}
