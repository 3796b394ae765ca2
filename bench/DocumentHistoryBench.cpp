// What keeping documents safe costs, measured in one run: a checked store of a 20 MB document and
// a replacement that keeps the old version, each against the store as it was before (the same
// statements without the check, on a database without the history), and how long the history of
// a slot with 100 versions takes to open.

#include "BenchSupport.h"
#include "TestDb.h"

#include "db/Statement.h"
#include "db/Transaction.h"
#include "documents/DocumentHistoryDialog.h"
#include "documents/DocumentStore.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {
using BenchSupport::median;
using BenchSupport::seconds;

constexpr qsizetype kDocument = 20 * 1024 * 1024;
constexpr int kRuns = 5;
constexpr int kVersions = 100;
const QString kNumber = QStringLiteral("H-1");
constexpr int kType = 84;

// The store before documents were checked and kept: the same transaction, unchecked.
void uncheckedReplace(Connection& connection, QIODevice& content)
{
    // Every timed call streams the same open file, so it is rewound first; without this the second
    // call would find no bytes left to read.
    content.seek(0);
    Transaction transaction(connection);
    // Claims the slot: the first call for this cislodokladu and typ inserts verze 1, and every
    // later call raises verze by one instead of failing on the duplicate key.
    Statement claim(connection,
        QStringLiteral("insert into dokladysloty (cislodokladu, typ, verze) values (?, ?, 1) on duplicate key update "
                       "verze = verze + 1"));
    claim.bind(0, kNumber);
    claim.bind(1, kType);
    claim.execute();
    // The slot's current row is deleted before the new one is inserted, inside the same
    // transaction, so dokladya holds one row for the slot after each call.
    Statement remove(connection, QStringLiteral("delete from dokladya where typ = ?\nand cislodokladu = ?"));
    remove.bind(0, kType);
    remove.bind(1, kNumber);
    remove.execute();
    Statement insert(connection,
        QStringLiteral("insert into dokladya (id, typ, popis, cislodokladu, obsah) values (0, ?, ?, ?, ?)"));
    insert.bind(0, kType);
    insert.bind(1, QStringLiteral("Scan"));
    insert.bind(2, kNumber);
    // The content goes to the statement as a stream from the device, not as a byte array built
    // first.
    insert.bindStream(3, &content);
    insert.execute();
    transaction.commit();
}

void withoutHistory(TestDb& db)
{
    // Only the before database loses these three triggers, so its stores write no history while
    // kept still has them.
    for (const char* trigger : {"dokladya_smazani", "dokladya_vlozeni", "dokladya_zmena"})
        db.exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(trigger)));
}
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BenchSupport::prepare(app);
    TestDb kept;
    TestDb before;
    BenchSupport::requireReady(kept);
    BenchSupport::requireReady(before);
    withoutHistory(before);

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("doc.pdf"));
    {
        // The buffer lives in its own block, so the 20 MB array is freed and the write handle
        // closed before the file is opened again for reading.
        QByteArray bytes(kDocument, Qt::Uninitialized);
        // The fixed seed 7 gives the same content on every run. fillRange counts 32-bit words,
        // hence kDocument / 4: 20,971,520 bytes are 5,242,880 words.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), kDocument / 4);
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    QFile file(source);
    file.open(QIODevice::ReadOnly);
    DocumentStore checked(kept.connection());
    // Every checked store replaces the same slot, kNumber with kType, through the one
    // DocumentStore on kept.
    const auto store = [&] { checked.replace(kNumber, kType, QStringLiteral("Scan"), file); };

    std::vector<double> oldStore, newStore, oldReplace, newReplace;
    for (int run = 0; run < kRuns; ++run) {
        // Both databases start each run with an empty dokladya, so the first store of a run fills
        // an empty slot and the second replaces it. On kept, dokladya is emptied before
        // dokladyhistorie, so the history is empty whatever the deletion leaves in it.
        before.exec(QStringLiteral("delete from dokladya"));
        kept.exec(QStringLiteral("delete from dokladya"));
        kept.exec(QStringLiteral("delete from dokladyhistorie"));
        oldStore.push_back(seconds([&] { uncheckedReplace(before.connection(), file); }));
        newStore.push_back(seconds(store));
        oldReplace.push_back(seconds([&] { uncheckedReplace(before.connection(), file); }));
        newReplace.push_back(seconds(store));
    }
    // After the last run the history holds only the version that run's replacement displaced, so
    // exactly one row is expected.
    if (kept.scalar(QStringLiteral("select count(*) from dokladyhistorie")) != u"1")
        qFatal("the replaced version was not kept");

    // A long history of small documents.
    kept.exec(QStringLiteral("delete from dokladyhistorie"));
    // Each replace puts a new version of about 100 KiB into the slot, told apart by its number,
    // and moves the slot's current version into the history.
    for (int i = 0; i < kVersions; ++i) {
        QByteArray bytes = QByteArray("%PDF-1.4 version ") + QByteArray::number(i) + QByteArray(100 * 1024, 'x');
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        checked.replace(kNumber, kType, QStringLiteral("Scan"), buffer);
    }
    // Gives every history row strany 1 before the dialog reads the rows.
    kept.exec(QStringLiteral("update dokladyhistorie set strany = 1"));
    std::vector<double> open;
    for (int run = 0; run < kRuns; ++run) {
        // Each run builds, loads and shows a new dialog. processEvents lets the pending show and
        // paint events run inside the timed span.
        open.push_back(seconds([&] {
            DocumentHistoryDialog dialog(kept.connection(), kNumber, kType, QStringLiteral("Faktura"), {});
            dialog.reload();
            dialog.show();
            QApplication::processEvents();
        }));
    }

    // 20 MiB divided by 1 MiB prints as 20.
    const double mb = double(kDocument) / (1024 * 1024);
    std::printf("checked store of a %.0f MB document: %.3f s median, unchecked store %.3f s, ratio %.2f (limit 1.20)\n",
        mb, median(newStore), median(oldStore), median(newStore) / median(oldStore));
    std::printf("replacement keeping the old version: %.3f s median, replacement without history %.3f s, ratio %.2f "
                "(limit 1.50)\n",
        median(newReplace), median(oldReplace), median(newReplace) / median(oldReplace));
    std::printf(
        "history of a slot with %d versions opens in %.0f ms median (limit 200 ms)\n", kVersions, median(open) * 1000);
    return 0;
}
