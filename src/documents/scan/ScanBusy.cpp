#include "documents/scan/ScanBusy.h"

#include "common/BackgroundJob.h"
#include "widgets/BusyCursor.h"

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>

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

    BackgroundJob::run(work);
}
