#include "common/BackgroundJob.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

void BackgroundJob::run(const std::function<void()>& job)
{
    std::exception_ptr failure;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([&job, &failure] {
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // A quit that comes before exec() would be lost, so a job already done is not waited for.
    if (!watcher.isFinished())
        loop.exec();
    watcher.waitForFinished();
    if (failure)
        std::rethrow_exception(failure);
}
