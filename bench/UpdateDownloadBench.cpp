// Downloading a 20 MB installer from a loopback server while the busy window is shown: how long
// the user-interface thread goes without running its timers (the busy bar's steps), against the
// same window on an idle event loop, and the transfer time against a plain socket read of the
// same bytes.

#include "BenchSupport.h"
#include "LoopbackHttpServer.h"

#include "update/BusyWindow.h"
#include "update/Download.h"
#include "update/VersionCheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
using BenchSupport::median;
using BenchSupport::seconds;

constexpr qint64 kInstallerBytes = 20 * 1024 * 1024;
constexpr int kRuns = 5;
constexpr int kTickMs = 10;
constexpr double kGapLimitMs = 50;

// The longest time between two ticks of a 10 ms timer while the work runs, in milliseconds.
double longestGap(const std::function<void()>& work)
{
    QElapsedTimer clock;
    double longest = 0;
    QTimer tick;
    tick.setInterval(kTickMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
    });
    tick.start();
    clock.start();
    work();
    longest = std::max(longest, double(clock.nsecsElapsed()) / 1e6);
    return longest;
}

void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The baseline transfer: the raw response read from a socket into memory.
void plainSocketRead(const LoopbackHttpServer& server)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(QUrl(server.url()).port()));
    socket.waitForConnected();
    socket.write("GET /soubory/obnovtar.exe HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    qint64 received = 0;
    while (socket.waitForReadyRead(5000))
        received += socket.readAll().size();
    if (received < kInstallerBytes)
        qFatal("plain read got %lld bytes", received);
}
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BenchSupport::prepare(app);
    LoopbackHttpServer server;
    QByteArray installer(kInstallerBytes, '\0');
    for (qint64 i = 0; i < installer.size(); ++i)
        installer[i] = char((i * 7919) >> 8);
    server.set(QStringLiteral("/soubory/obnovtar.exe"), LoopbackHttpServer::Response::ok(installer));
    const QUrl url(server.url(QStringLiteral("/soubory/obnovtar.exe")));
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("obnovtar.exe"));

    BusyWindow busy;
    busy.setText(QStringLiteral("Vorlany - kontrola nové verze"));
    busy.show();

    std::vector<double> idleGap, downloadGap, downloadTime, plainTime;
    for (int run = 0; run < kRuns; ++run) {
        double took = 0;
        downloadGap.push_back(longestGap([&] {
            took = seconds([&] {
                if (Download::fetch(url, destination, VersionCheck::Limits().installer) != Download::Status::Stored)
                    qFatal("download failed");
            });
        }));
        downloadTime.push_back(took);
        std::printf("run %d: longest gap %.1f ms, %.3f s\n", run + 1, downloadGap.back(), took);
        if (QFile(destination).size() != kInstallerBytes)
            qFatal("downloaded %lld bytes", QFile(destination).size());
        idleGap.push_back(longestGap([&] { idleFor(int(took * 1000)); }));
        plainTime.push_back(seconds([&] { plainSocketRead(server); }));
    }
    const double worst = *std::max_element(downloadGap.begin(), downloadGap.end());
    std::printf("longest UI-thread gap with a %d ms timer: idle %.1f ms median, during the 20 MB download %.1f ms "
                "median, %.1f ms worst of %d (limit %.0f ms), ratio %.2f\n",
        kTickMs, median(idleGap), median(downloadGap), worst, kRuns, kGapLimitMs,
        median(downloadGap) / median(idleGap));
    std::printf("20 MB download to file: %.3f s median, plain socket read into memory %.3f s median, ratio %.2f\n",
        median(downloadTime), median(plainTime), median(downloadTime) / median(plainTime));
    return worst <= kGapLimitMs ? 0 : 1;
}
