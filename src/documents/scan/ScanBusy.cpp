#include "documents/scan/ScanBusy.h"

#include "widgets/BusyCursor.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace {
// A call that ends sooner shows no window, only the hourglass.
constexpr int kShowAfterMs = 400;

// Swallows the user's input to every window while it lives; painting and timers go on.
class InputBlocker : public QObject {
public:
    InputBlocker() { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }
};
}

void ScanBusy::run(const QString& text, QWidget* owner, const std::function<void()>& work)
{
    BusyCursor busy;
    const InputBlocker blocker;
    QProgressDialog window(text, QString(), 0, 0, owner);
    window.setWindowModality(Qt::ApplicationModal);
    window.setMinimumDuration(kShowAfterMs);

    std::exception_ptr error;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    // The watcher reports through this thread's event loop, so a quick end is not missed.
    watcher.setFuture(QtConcurrent::run([&work, &error] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
    }));
    loop.exec();
    if (error)
        std::rethrow_exception(error);
}
