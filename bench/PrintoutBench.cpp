// "Tisk" on 10,000 orders with the shipped template: from the press to the first page drawn in
// the preview, against opening the same list (the wait the user already knows).

#include "BenchSupport.h"
#include "TestDb.h"

#include "common/AppDir.h"
#include "orders/OrderList.h"
#include "orders/OrderPrintout.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <vector>

using namespace BenchSupport;

namespace {
constexpr int kOrders = 10000;
constexpr int kRuns = 5;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    prepare(app);
    // The build installs the template beside the program, one folder up from the benchmarks.
    AppDir::setOverride(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    if (!QFileInfo::exists(OrderPrintout::templatePath()))
        qFatal("no template at %s", qPrintable(OrderPrintout::templatePath()));
    TestDb db;
    requireReady(db);
    fillOrders(db, kOrders);
    OrderList list(db.connection());

    std::vector<double> open, firstPage;
    for (int run = 0; run < kRuns; ++run) {
        open.push_back(seconds([&] { list.open(); }));
        QElapsedTimer clock;
        double shown = -1;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* preview = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!preview || !preview->isVisible())
                return;
            poll.stop();
            // Drawing the window draws its page.
            preview->grab();
            shown = double(clock.nsecsElapsed()) / 1e9;
            preview->reject();
        });
        poll.start();
        clock.start();
        OrderPrintout(list, nullptr).run({QStringLiteral("vorlany")});
        if (shown < 0)
            qFatal("the preview did not open");
        firstPage.push_back(shown);
    }
    std::printf("first page on screen: %.3f s median (limit 0.300), opening the list %.3f s, ratio %.2f\n",
        median(firstPage), median(open), median(firstPage) / median(open));
    return 0;
}
