/*
 * Runs the given work on a thread-pool thread through QtConcurrent while the calling thread turns
 * a local event loop, so the window-modal progress dialog stays live. The work gets an
 * ExportProgress callback that posts page counts to the dialog and returns whether to go on. A
 * std::exception thrown by the work becomes the returned text.
 */
#include "report/preview/ProgressRun.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <exception>

namespace ProgressRun {

QString run(QWidget* parent, const QString& label, const std::function<QString(const ExportProgress&)>& work)
{
    QProgressDialog dialog(label, QStringLiteral("Zrušit"), 0, 0, parent);
    dialog.setWindowTitle(label);
    dialog.setWindowModality(Qt::WindowModal);
    // Short work finishes before the dialog ever appears.
    dialog.setMinimumDuration(400);
    // Without these, reaching the maximum would reset or hide the dialog between pages.
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    // Atomic because the dialog's thread sets it and the worker reads it.
    std::atomic_bool cancelled = false;
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&cancelled] { cancelled = true; });

    const ExportProgress progress = [&](int done, int count) {
        // Queued: the dialog belongs to this thread, the call comes from the worker.
        QMetaObject::invokeMethod(
            &dialog,
            [&dialog, done, count] {
                dialog.setMaximum(count);
                dialog.setValue(done);
                dialog.setLabelText(QStringLiteral("Stránka %1 z %2").arg(done).arg(count));
            },
            Qt::QueuedConnection);
        // Once cancelled, the worker sees false and stops after its current page.
        return !cancelled;
    };

    QFutureWatcher<QString> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<QString>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([&work, &progress]() -> QString {
        try {
            return work(progress);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }));
    // A quit that comes before exec() would be lost, so work already done is not waited for.
    if (!watcher.isFinished())
        loop.exec();
    // Makes the result readable even when the loop was skipped.
    watcher.waitForFinished();
    return watcher.result();
}

}
