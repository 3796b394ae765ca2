// The user-interface thread while SANE's test device reads a 300 dpi colour A4 page through the
// scan dialog: the longest pause between the ticks of a 10 ms timer, against the same timer with
// nothing to do for as long, in the same run. The pause must stay under 50 ms.
// Then the memory and time a colour A4 page at 300 and 600 dpi takes from the device to its page
// PDF: the peak above what the process held before, against the page's raw pixels, and the
// time, against the device's own reading of the page with the data thrown away.

#include "BenchSupport.h"
#include "SaneTestConfig.h"

#include "documents/pagepdf/PagePdf.h"
#include "documents/scan/SaneSession.h"
#include "documents/scan/ScanDevice.h"
#include "documents/scan/ScanDialog.h"

#include <sane/sane.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {
using BenchSupport::median;
using BenchSupport::seconds;
using Options = QList<std::pair<QString, QVariant>>;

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

// The process's resident memory in bytes: now, or its peak since the last reset.
qint64 residentKb(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/status");
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    qFatal("no %s in /proc/self/status", field.constData());
}

// The most memory the work took above what the process held before it, in bytes.
qint64 peakOf(const std::function<void()>& work)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // "5" resets the peak to what is resident now.
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        qFatal("cannot reset the peak of resident memory");
    clear.close();
    const qint64 before = residentKb("VmRSS");
    work();
    return (residentKb("VmHWM") - before) * 1024;
}

std::unique_ptr<ScanDevice> colourA4(const std::shared_ptr<SaneSession>& session, int dpi)
{
    auto device = std::make_unique<ScanDevice>(session, QStringLiteral("test:0"));
    for (const auto& [name, value] : Options {{"mode", "Color"}, {"resolution", dpi}, {"tl-x", 0}, {"tl-y", 0},
             {"br-x", 210}, {"br-y", 297}, {"test-picture", "Color pattern"}})
        device->setOption(name, value);
    return device;
}

// The device's own reading of the page, the data thrown away.
void readOnly(ScanDevice& device)
{
    std::vector<SANE_Byte> buffer(64 * 1024);
    if (sane_start(device.handle()) != SANE_STATUS_GOOD)
        qFatal("the device did not start");
    SANE_Int length = 0;
    while (sane_read(device.handle(), buffer.data(), SANE_Int(buffer.size()), &length) == SANE_STATUS_GOOD) { }
    sane_cancel(device.handle());
}

bool scan(ScanDevice& device, const QString& page)
{
    ScanDialog dialog(device, page);
    dialog.show();
    QEventLoop written;
    QObject::connect(&dialog, &QDialog::finished, &written, &QEventLoop::quit);
    dialog.findChild<QPushButton*>(QStringLiteral("scanButton"))->click();
    written.exec();
    return dialog.result() == QDialog::Accepted;
}

void largePages(const std::shared_ptr<SaneSession>& session, const QString& page, const QString& pdf)
{
    std::printf("\nColour A4 page from the device to its page PDF (median of %d runs; peak memory above the "
                "process before, against the raw pixels)\n",
        kRuns);
    std::printf("%4s %9s %10s %7s %9s %9s %7s %10s %7s %9s %7s\n", "dpi", "raw MB", "scan MB", "ratio", "scan s",
        "read s", "ratio", "PDF MB", "ratio", "PDF s", "ratio");
    for (const int dpi : {300, 600}) {
        std::vector<double> scanPeak, scanTime, readTime, pdfPeak, pdfTime, fileTime;
        double raw = 0;
        for (int run = 0; run < kRuns; ++run) {
            readTime.push_back(seconds([&] { readOnly(*colourA4(session, dpi)); }));
            auto device = colourA4(session, dpi);
            SANE_Parameters parameters {};
            sane_get_parameters(device->handle(), &parameters);
            raw = double(parameters.bytes_per_line) * parameters.lines;
            bool written = false;
            double took = 0;
            scanPeak.push_back(double(peakOf([&] { took = seconds([&] { written = scan(*device, page); }); })));
            if (!written)
                qFatal("the %d dpi page was not scanned", dpi);
            scanTime.push_back(took);
            bool converted = false;
            pdfPeak.push_back(double(peakOf([&] { took = seconds([&] { converted = PagePdf::write(page, pdf); }); })));
            pdfTime.push_back(converted ? took : -1);
        }
        const auto mb = [](double bytes) { return bytes / 1e6; };
        std::printf("%4d %9.1f %10.1f %7.2f %9.2f %9.2f %7.2f %10.1f %7.2f %9.2f %7.2f\n", dpi, mb(raw),
            mb(median(scanPeak)), median(scanPeak) / raw, median(scanTime), median(readTime),
            median(scanTime) / median(readTime), mb(median(pdfPeak)), median(pdfPeak) / raw, median(pdfTime),
            median(pdfTime) / median(readTime));
    }
    std::printf("(PDF s -1: the page PDF was not written)\n");
}

void runEventLoopFor(qint64 ms)
{
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    loop.exec();
}
}

int main(int argc, char** argv)
{
    // Large buffers straight from the system and back, so that the peaks measure what each step holds.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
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
        ScanDialog dialog(*device, page);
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
    largePages(session, page, dir.filePath(QStringLiteral("_str.pdf")));
    const double worst = *std::max_element(scanning.begin(), scanning.end());
    std::printf("longest pause of the user-interface thread: %.1f ms while reading (median %.1f ms), %.1f ms idle "
                "(median %.1f ms); ratio %.2f; page read in %.2f s median (limit %.0f ms)\n",
        worst, median(scanning), *std::max_element(idle.begin(), idle.end()), median(idle),
        median(scanning) / median(idle), median(seconds), kLimitMs);
    return worst < kLimitMs ? 0 : 1;
}
