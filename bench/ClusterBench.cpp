// What a cluster costs against one server, measured in the same run: opening 100,000 orders,
// saving a correction, storing a 20 MB document; and three workstations saving one order at the
// same moment through three nodes (how many saves lost a round and ran again, how many gave up).
// Needs the single private server (VORLANY_TEST_DB_*) and the private cluster
// (VORLANY_TEST_CLUSTER_PORTS), e.g. scripts/localdb start && scripts/localdb start --cluster 3.

#include "BenchSupport.h"
#include "TestDb.h"

#include "db/ConflictRetry.h"
#include "db/ScratchTable.h"
#include "documents/DocumentStore.h"
#include "orders/OrderEditor.h"
#include "orders/OrderList.h"

#include <QApplication>
#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace BenchSupport;

namespace {
// Orders are filled anew inside each measure call, once on the single server and once on the
// cluster.
constexpr int kOrders = 100000;
constexpr int kRuns = 5;
constexpr int kConflictRounds = 30;

// Written from the message handler on any station thread, hence atomic; measure resets it, so main
// reads it right after each measure call.
std::atomic<int> g_lostRounds {0};

// Every conflict the data layer meets is logged once before it is run again.
void countConflicts(QtMsgType, const QMessageLogContext&, const QString& text)
{
    // MySQL reports deadlocks as error 1213 and lock wait timeouts as error 1205; any other
    // message is ignored and is not shown either.
    if (text.contains(u"error 1213") || text.contains(u"error 1205"))
        ++g_lostRounds;
}

// Each time is a median in seconds; the two counts are totals over all stations and rounds.
struct Figures {
    double open = 0;
    double correction = 0;
    double document = 0;
    int questions = 0; // saves told that another workstation changed the order meanwhile
    int failed = 0; // saves that gave up after their retries
};

Figures measure(TestDb& db, const QList<Connection::Settings>& workstations)
{
    Figures f;
    fillOrders(db, kOrders);
    OrderList list(db.connection());
    std::vector<double> open;
    // Each of the five opens reads all orders; the first may run colder than the rest, and the
    // median damps that.
    for (int run = 0; run < kRuns; ++run)
        open.push_back(seconds([&] { list.open(); }));
    f.open = median(open);

    // The lowest order id is used by every correction and by all three stations, so they all
    // contend for the same row.
    const qint64 id = db.scalar(QStringLiteral("select min(id) from vorlany")).toLongLong();
    QTemporaryDir base;
    OrderEditor editor(db.connection(), QStringLiteral("00"));
    std::vector<double> save;
    // Twenty saves; each run writes a different POPIS, so every save really changes the row.
    for (int run = 0; run < kRuns * 4; ++run) {
        editor.beginCopy(id);
        Record row = editor.row();
        row.setValue(u"POPIS", QStringLiteral("Oprava %1").arg(run));
        save.push_back(seconds([&] { editor.save(row, base.path()); }));
    }
    f.correction = median(save);

    // The random bytes do not compress, so the connection's compression cannot make the 20 MB
    // transfer smaller than it is.
    QByteArray bytes(20 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); i += 4)
        *reinterpret_cast<quint32*>(bytes.data() + i) = QRandomGenerator::global()->generate();
    DocumentStore documents(db.connection());
    std::vector<double> store;
    for (int run = 0; run < 3; ++run) {
        // A fresh buffer for each run starts reading at position 0; the same number and type are
        // replaced each time.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        store.push_back(seconds([&] { documents.replace(QStringLiteral("2026/000001"), 81, u"Scan"_qs, buffer); }));
    }
    f.document = median(store);

    g_lostRounds = 0;
    std::atomic<int> questions {0};
    std::atomic<int> failed {0};
    // Installed only for the concurrent part, so earlier conflicts are not counted; the previous
    // handler is put back after the threads are joined.
    const QtMessageHandler previous = qInstallMessageHandler(countConflicts);
    std::vector<std::thread> stations;
    for (int s = 0; s < workstations.size(); ++s) {
        // s is captured by value so each thread keeps its own index; everything else is shared by
        // reference.
        stations.emplace_back([&, s] {
            Connection connection(workstations.at(s));
            ScratchTable scratch(
                connection, QStringLiteral("vorlany"), QStringLiteral("tmp%1vor").arg(s + 1, 2, 10, QChar(u'0')));
            for (int round = 0; round < kConflictRounds; ++round) {
                try {
                    scratch.beginCopy(id);
                    Record row = scratch.read();
                    row.setValue(u"POPIS", QStringLiteral("stanice %1 kolo %2").arg(s).arg(round));
                    ScratchTable::Result result = scratch.save(row);
                    // The user answers the question with "přepsat".
                    if (result.outcome == ScratchTable::Outcome::ChangedMeanwhile) {
                        ++questions;
                        scratch.acceptStored(result.stored);
                        scratch.copyBack();
                    }
                } catch (const ConflictError&) {
                    ++failed;
                } catch (const std::exception& e) {
                    qFatal("station %d: %s", s, e.what());
                }
            }
        });
    }
    // Joining before reading the counters makes their totals final.
    for (std::thread& t : stations)
        t.join();
    qInstallMessageHandler(previous);
    f.questions = questions;
    f.failed = failed;
    return f;
}
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    prepare(app);
    // Ports are comma separated; empty entries are skipped, and fewer than three aborts.
    const QStringList ports = qEnvironmentVariable("VORLANY_TEST_CLUSTER_PORTS").split(u',', Qt::SkipEmptyParts);
    if (ports.size() < 3)
        qFatal("no cluster: start one (scripts/localdb start --cluster 3) and export scripts/localdb env --cluster");

    TestDb single;
    requireReady(single);
    // Three workstations on the single server all use the same settings, so the conflict test runs
    // there too, with the same three threads.
    const Figures one = measure(single, {single.settings(), single.settings(), single.settings()});
    const int lostOnOne = g_lostRounds;

    // Set before the second TestDb is made, so that it, and clusterNodes, start from the first
    // cluster node's port.
    qputenv("VORLANY_TEST_DB_PORT", ports.first().toUtf8());
    TestDb cluster;
    requireReady(cluster);
    const Figures three = measure(cluster, cluster.clusterNodes());
    const int lostOnThree = g_lostRounds;

    std::printf("%-52s %10s %10s %7s\n", "", "1 server", "cluster", "ratio");
    std::printf("%-52s %8.3f s %8.3f s %7.2f\n", "opening 100,000 orders", one.open, three.open, three.open / one.open);
    std::printf("%-52s %8.4f s %8.4f s %7.2f\n", "saving a correction", one.correction, three.correction,
        three.correction / one.correction);
    std::printf("%-52s %8.3f s %8.3f s %7.2f\n", "storing a 20 MB document", one.document, three.document,
        three.document / one.document);
    std::printf("three workstations, %d saves each of one order at once:\n", kConflictRounds);
    std::printf("%-52s %10d %10d\n", "  rounds lost to another and run again", lostOnOne, lostOnThree);
    std::printf("%-52s %10d %10d\n", "  saves that asked (changed meanwhile)", one.questions, three.questions);
    std::printf("%-52s %10d %10d\n", "  saves that failed after their retries", one.failed, three.failed);
    return 0;
}
