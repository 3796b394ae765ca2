// Storing and viewing a 20 MB document against the client library's own prepared insert and
// select of the same bytes in the same run, and the peak memory each adds to the process.

#include "BenchSupport.h"
#include "TestDb.h"

#include "documents/DocumentStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <mysql.h>

#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {
using BenchSupport::median;
using BenchSupport::seconds;

// 20 MB, a multiple of 4, so the file can be filled in quint32 words.
constexpr qsizetype kDocument = 20 * 1024 * 1024;
constexpr int kRuns = 5;
const QString kNumber = QStringLiteral("B-1");
// The plain insert writes the same type with number 'P-1', so its rows never collide with the
// store's 'B-1'.
constexpr int kType = 84;

// Parses lines such as "VmRSS:   12345 kB" to 12345; returns 0 when the file cannot be read or the
// key is absent.
long statusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// The most the work added to the resident memory at any moment, in bytes.
qint64 peakExtra(const std::function<void()>& work)
{
    // Freed memory the allocator kept would hide what the work needs again.
    malloc_trim(0);
    // Writing to clear_refs resets the peak resident size the kernel keeps, so the VmHWM read
    // after the work covers only that work. If the write fails, the result is -1, and the std::max
    // calls in main then keep whatever was recorded before.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    clear.close();
    const long before = statusKiB("VmRSS:");
    work();
    // The peak during the work minus the resident size before it, converted from KiB to bytes.
    return qint64(statusKiB("VmHWM:") - before) * 1024;
}

void check(MYSQL_STMT* stmt, int rc)
{
    if (rc != 0)
        qFatal("statement: %s", mysql_stmt_error(stmt));
}

// The whole file read and sent as one bound parameter, as a program without streaming would.
void plainInsert(MYSQL* mysql, const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    MYSQL_STMT* stmt = mysql_stmt_init(mysql);
    const char* sql = "insert into dokladya (id, typ, popis, cislodokladu, obsah) values (0, 84, 'Scan', 'P-1', ?)";
    check(stmt, mysql_stmt_prepare(stmt, sql, qstrlen(sql)));
    // The whole 20 MB sits in one buffer, bound by a pointer to its length, and goes out in the
    // single execute.
    MYSQL_BIND bind {};
    unsigned long length = static_cast<unsigned long>(bytes.size());
    bind.buffer_type = MYSQL_TYPE_LONG_BLOB;
    bind.buffer = bytes.data();
    bind.buffer_length = length;
    bind.length = &length;
    check(stmt, mysql_stmt_bind_param(stmt, &bind));
    check(stmt, mysql_stmt_execute(stmt));
    mysql_stmt_close(stmt);
}

void plainSelect(MYSQL* mysql, const QString& path)
{
    MYSQL_STMT* stmt = mysql_stmt_init(mysql);
    const char* sql = "select obsah from dokladya where cislodokladu = 'P-1' and typ = 84";
    check(stmt, mysql_stmt_prepare(stmt, sql, qstrlen(sql)));
    check(stmt, mysql_stmt_execute(stmt));
    // The buffer holds exactly one document; the check after the fetch demands that the returned
    // length is exactly kDocument too.
    QByteArray bytes(kDocument, Qt::Uninitialized);
    MYSQL_BIND bind {};
    unsigned long length = 0;
    bind.buffer_type = MYSQL_TYPE_BLOB;
    bind.buffer = bytes.data();
    bind.buffer_length = static_cast<unsigned long>(bytes.size());
    bind.length = &length;
    check(stmt, mysql_stmt_bind_result(stmt, &bind));
    // The whole row is stored on the client before the fetch copies it into the bound buffer.
    check(stmt, mysql_stmt_store_result(stmt));
    if (mysql_stmt_fetch(stmt) != 0 || length != static_cast<unsigned long>(kDocument))
        qFatal("plain select: no whole row");
    mysql_stmt_close(stmt);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestDb db;
    BenchSupport::requireReady(db);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("doc.pdf"));
    {
        // Kept in its own scope, so the 20 MB buffer is freed before any memory is measured.
        QByteArray bytes(kDocument, Qt::Uninitialized);
        // A fixed seed writes the same bytes every time the program runs; random bytes also keep
        // the compressed connection from shrinking the transfer.
        QRandomGenerator generator(7);
        generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), kDocument / 4);
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    const QString viewed = dir.filePath(QStringLiteral("__pr.pdf"));
    const QString plainViewed = dir.filePath(QStringLiteral("plain.pdf"));

    MYSQL* mysql = BenchSupport::plainConnect(db.settings());
    DocumentStore documents(db.connection());
    std::vector<double> plainStore, ourStore, plainView, ourView;
    qint64 storeMemory = 0, viewMemory = 0, plainStoreMemory = 0, plainViewMemory = 0;
    // The file is reopened on each call, so replace always reads the document from its start.
    auto store = [&] {
        QFile file(source);
        file.open(QIODevice::ReadOnly);
        documents.replace(kNumber, kType, QStringLiteral("Scan"), file);
    };
    auto view = [&] {
        // QSaveFile writes the viewed file only when commit succeeds, so a failed read leaves no
        // partial file.
        QSaveFile file(viewed);
        file.open(QIODevice::WriteOnly);
        if (!documents.read(kNumber, kType, file) || !file.commit())
            qFatal("view failed");
    };
    for (int run = 0; run < kRuns; ++run) {
        // The table is emptied at the start of each run, so the rows left by earlier runs do not
        // pile up.
        db.exec(QStringLiteral("delete from dokladya"));
        plainStore.push_back(seconds([&] { plainInsert(mysql, source); }));
        ourStore.push_back(seconds(store));
        plainView.push_back(seconds([&] { plainSelect(mysql, plainViewed); }));
        ourView.push_back(seconds(view));
        // Memory is measured in separate calls after the timed ones, so reading /proc does not
        // slow the timings.
        plainStoreMemory = std::max(plainStoreMemory, peakExtra([&] { plainInsert(mysql, source); }));
        storeMemory = std::max(storeMemory, peakExtra(store));
        plainViewMemory = std::max(plainViewMemory, peakExtra([&] { plainSelect(mysql, plainViewed); }));
        viewMemory = std::max(viewMemory, peakExtra(view));
    }
    mysql_close(mysql);
    QFile a(viewed), b(source);
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    // Compares the last viewed file with the source byte for byte.
    if (a.readAll() != b.readAll())
        qFatal("the viewed document differs from the stored file");

    const double mb = double(kDocument) / (1024 * 1024);
    std::printf("store of a %.0f MB document: %.3f s median, plain prepared insert %.3f s, ratio %.2f (limit 1.30)\n",
        mb, median(ourStore), median(plainStore), median(ourStore) / median(plainStore));
    std::printf("view of a %.0f MB document: %.3f s median, plain prepared select %.3f s, ratio %.2f (limit 1.30)\n",
        mb, median(ourView), median(plainView), median(ourView) / median(plainView));
    std::printf("peak extra memory: store %.1f MB (%.2f x the document; plain %.1f MB), view %.1f MB (%.2f x; plain "
                "%.1f MB) (limit 2 x)\n",
        double(storeMemory) / (1024 * 1024), double(storeMemory) / kDocument, double(plainStoreMemory) / (1024 * 1024),
        double(viewMemory) / (1024 * 1024), double(viewMemory) / kDocument, double(plainViewMemory) / (1024 * 1024));
    // Printed next to max_allowed_packet, the server setting the largest document can be set
    // against.
    std::printf("largest document this server takes: %.1f MB (max_allowed_packet %s)\n",
        double(documents.largestDocument()) / (1024 * 1024),
        qPrintable(db.scalar(QStringLiteral("select @@max_allowed_packet"))));
    return 0;
}
