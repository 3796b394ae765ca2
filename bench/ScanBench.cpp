// The user-interface thread while SANE's test device reads a 300 dpi colour A4 page through the
// scan dialog: the longest pause between the ticks of a 10 ms timer, against the same timer with
// nothing to do for as long, in the same run. The pause must stay under 50 ms.

#include "BenchSupport.h"
#include "SaneTestConfig.h"

#include "documents/scan/SaneSession.h"
#include "documents/scan/ScanDevice.h"
#include "documents/scan/ScanDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
using BenchSupport::median;

constexpr int kRuns = 3;
constexpr int kTickMs = 10;
constexpr double kLimitMs = 50;

// The longest gap between two ticks of a 10 ms timer while it lives, in milliseconds.
class PauseMeter {
public:
    PauseMeter()
    {
        m_timer.setInterval(kTickMs);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double longestMs() const { return m_longest / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

void runEventLoopFor(qint64 ms)
{
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    loop.exec();
}
}

int main(int argc, char** argv)
{
    SaneTestConfig config;
    QApplication app(argc, argv);
    BenchSupport::prepare(app);
    const auto session = SaneSession::open();
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("_str.bmp"));

    std::vector<double> scanning, idle, seconds;
    for (int run = 0; run < kRuns; ++run) {
        auto device = std::make_unique<ScanDevice>(session, QStringLiteral("test:0"));
        for (const auto& [name, value] : QList<std::pair<QString, QVariant>> {{"mode", "Color"}, {"resolution", 300},
                 {"tl-x", 0}, {"tl-y", 0}, {"br-x", 210}, {"br-y", 297}, {"test-picture", "Color pattern"}})
            device->setOption(name, value);
        ScanDialog dialog(std::move(device), page);
        dialog.show();
        QEventLoop written;
        QObject::connect(&dialog, &QDialog::finished, &written, &QEventLoop::quit);
        QElapsedTimer took;
        double longest = 0;
        {
            PauseMeter meter;
            took.start();
            dialog.findChild<QPushButton*>(QStringLiteral("scanButton"))->click();
            written.exec();
            longest = meter.longestMs();
        }
        const qint64 ms = took.elapsed();
        if (dialog.result() != QDialog::Accepted || !QFileInfo::exists(page))
            qFatal("the page was not written");
        scanning.push_back(longest);
        seconds.push_back(ms / 1000.0);

        PauseMeter meter;
        runEventLoopFor(ms);
        idle.push_back(meter.longestMs());
        std::printf("run %d: page %.1f MB in %.2f s; longest pause %.1f ms while reading, %.1f ms idle\n", run + 1,
            QFileInfo(page).size() / 1e6, ms / 1000.0, longest, idle.back());
    }
    const double worst = *std::max_element(scanning.begin(), scanning.end());
    std::printf("longest pause of the user-interface thread: %.1f ms while reading (median %.1f ms), %.1f ms idle "
                "(median %.1f ms); ratio %.2f; page read in %.2f s median (limit %.0f ms)\n",
        worst, median(scanning), *std::max_element(idle.begin(), idle.end()), median(idle),
        median(scanning) / median(idle), median(seconds), kLimitMs);
    return worst < kLimitMs ? 0 : 1;
}
