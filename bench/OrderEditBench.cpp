// "Zapsat" of a correction on 100,000 orders and 20,000 partners (scratch write, replace, list
// refresh with the order current again) against the list's own refresh alone, in the same run.
// Then "Zapsat" and the write alone with their change record (the triggers present, their table
// holding a record of every order) against the same in a database without the triggers, and how
// long the history of one order takes to read.

#include "BenchSupport.h"
#include "TestDb.h"

#include "db/ChangeHistoryStore.h"
#include "db/Dataset.h"
#include "orders/OrderEditPanel.h"
#include "orders/OrderEditor.h"
#include "orders/OrderList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

using namespace BenchSupport;

namespace {
constexpr int kOrders = 100000;
constexpr int kPartners = 20000;
constexpr int kRuns = 9;
constexpr int kWriteRuns = 100;

// One workstation's order list and edit panel on a database of its own.
struct Station {
    explicit Station(TestDb& db, const QString& baseFolder)
        : list(db.connection())
        , editor(db.connection(), QStringLiteral("00"))
    {
        fillOrders(db, kOrders);
        fillPartners(db, kPartners);
        list.open();
        list.dataset().sortBy(QStringLiteral("NAZEVPODNI"));
        panel.setUp(db.connection(), QStringLiteral("00"), {});
        panel.setBaseFolder(baseFolder);
        QObject::connect(&panel, &OrderEditPanel::orderSaved, [this](qint64 id) {
            written.push_back(double(saving.nsecsElapsed()) / 1e9);
            list.refresh();
            list.makeCurrent(id);
        });
    }

    // "Zapsat" of a correction of the order, with the list's refresh.
    void save(qint64 id, int run)
    {
        list.makeCurrent(id);
        panel.correctOrder(list.currentId());
        panel.findChild<QLineEdit*>(QStringLiteral("DBEdit7"))->setText(QStringLiteral("Oprava %1").arg(run));
        saving.start();
        saved.push_back(seconds([&] { panel.saveOrder(); }));
        if (list.currentId() != id || list.dataset().rowCount() != kOrders)
            qFatal("the saved order %lld is not current", id);
    }

    // The write alone: scratch row, replace, commit.
    void write(qint64 id, int run, const QString& baseFolder)
    {
        editor.beginCopy(id);
        Record row = editor.row();
        row.setValue(u"POPIS", QStringLiteral("Záznam %1").arg(run));
        writes.push_back(seconds([&] { editor.save(row, baseFolder); }));
    }

    OrderList list;
    OrderEditPanel panel;
    OrderEditor editor;
    QElapsedTimer saving;
    std::vector<double> written, saved, writes;
};
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    prepare(app);
    QTemporaryDir base;
    TestDb db;
    requireReady(db);
    Station recorded(db, base.path());
    TestDb plain;
    requireReady(plain);
    plain.dropChangeHistoryTriggers();
    Station unrecorded(plain, base.path());

    // Alternating, so that both meet the same load of the machine, each right after a refresh of
    // its own list, and each first in every other run.
    std::vector<double> refresh;
    for (int run = 0; run < kRuns; ++run) {
        const qint64 id = 1000 + run * 7919 % kOrders;
        Station* order[] = {&recorded, &unrecorded};
        if (run % 2 != 0)
            std::swap(order[0], order[1]);
        for (Station* station : order) {
            const double seconds = BenchSupport::seconds([&] { station->list.refresh(); });
            if (station == &recorded)
                refresh.push_back(seconds);
            station->save(id, run);
        }
    }
    for (int run = 0; run < kWriteRuns; ++run) {
        const qint64 id = 1 + (2000 + run * 7919) % kOrders;
        Station* order[] = {&recorded, &unrecorded};
        if (run % 2 != 0)
            std::swap(order[0], order[1]);
        for (Station* station : order)
            station->write(id, run, base.path());
    }
    ChangeHistoryStore history(db.connection(), QStringLiteral("vorlany"));
    std::vector<double> lookup;
    for (int run = 0; run < kWriteRuns; ++run)
        lookup.push_back(seconds([&] { history.ofRecord(1 + (2000 + run * 7919) % kOrders); }));

    std::printf("list refresh alone: %.3f s median\n", median(refresh));
    std::printf("of which writing the order (scratch row, replace, commit): %.3f s median\n", median(recorded.written));
    std::printf("\"Zapsat\" of a correction with refresh: %.3f s median, ratio %.2f (limit 1.50)\n",
        median(recorded.saved), median(recorded.saved) / median(refresh));
    std::printf("\"Zapsat\" with its change record against without: %.3f s / %.3f s median, ratio %.2f (limit 1.20)\n",
        median(recorded.saved), median(unrecorded.saved), median(recorded.saved) / median(unrecorded.saved));
    std::printf("the write alone with its change record against without (%s records): %.4f s / %.4f s median, "
                "ratio %.2f\n",
        qPrintable(db.scalar(QStringLiteral("select count(*) from historie"))), median(recorded.writes),
        median(unrecorded.writes), median(recorded.writes) / median(unrecorded.writes));
    std::printf("history of one order: %.4f s median\n", median(lookup));
    return 0;
}
