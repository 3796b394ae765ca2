/*
 * Tests Download::fetch against a loopback HTTP server whose paths each answer one way: a body, an
 * error, a redirect, a stalled or trickled body, or a body at or just over the size limit. The
 * main test prefills the destination, then checks the returned status, that the old content is
 * replaced only on success, and that no other file is left beside it. Further tests cover
 * cancellation, the request headers and a destination whose folder does not exist.
 */
#include "LoopbackHttpServer.h"
#include "TestFiles.h"

#include "update/Cancellation.h"
#include "update/Download.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;

using Response = LoopbackHttpServer::Response;
using Status = Download::Status;

// Lets Status be used as a QTest data column.
Q_DECLARE_METATYPE(Download::Status)

namespace {
const QByteArray kBody = QByteArrayLiteral("line 1\r\nline 2\r\n");
// The size limit of both Limits sets; the routes below sit exactly at it or one byte over.
constexpr qint64 kMaxBytes = 64;
// Short, for the transfers that must end at a limit, so that they do so quickly.
const Download::Limits kShort {300ms, 3s, kMaxBytes};
// For the transfers that must not: a loaded machine may pause them for longer than kShort.
const Download::Limits kPatient {30s, 60s, kMaxBytes};
}

class DownloadTest : public QObject {
    Q_OBJECT

private:
    static QStringList filesIn(const QTemporaryDir& dir)
    {
        // Hidden files are listed too, so a dot-named partial file would also show up.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    }

    LoopbackHttpServer m_server;

private slots:
    void initTestCase()
    {
        // Routes are set once for all tests; /neni is never set, which gives the 404 row.
        m_server.set(QStringLiteral("/soubor"), Response::ok(kBody));
        m_server.set(QStringLiteral("/chyba"), Response::error(500, "<html>Internal Server Error</html>"));
        m_server.set(QStringLiteral("/stoji"), Response::stalled(QByteArray(40, 'x'), 10));
        // 60 bytes at one every 100 ms last about 6 s, twice kShort's 3 s deadline, so the
        // deadline ends the transfer; under kPatient only cancellation can stop it early.
        m_server.set(QStringLiteral("/kape"), Response::trickled(QByteArray(60, 'x'), 100));
        // Exactly kMaxBytes with no length announced: reaching the limit is still allowed.
        m_server.set(QStringLiteral("/presne"), Response::unannounced(QByteArray(kMaxBytes, 'x')));
        // One byte over the limit with the length announced, so it can be refused before the body.
        m_server.set(QStringLiteral("/ohlaseny"), Response::stalled(QByteArray(kMaxBytes + 1, 'x'), 10));
        m_server.set(QStringLiteral("/neohlaseny"), Response::unannounced(QByteArray(kMaxBytes + 1, 'x')));
        m_server.set(
            QStringLiteral("/presmerovano"), Response::redirect(m_server.url(QStringLiteral("/soubor")).toLatin1()));
    }

    void storesTheWholeBodyOfASuccessOnly_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QByteArray>("stored");
        QTest::addRow("200") << m_server.url(QStringLiteral("/soubor")) << Status::Stored << kBody;
        QTest::addRow("exactly the limit, no length announced")
            << m_server.url(QStringLiteral("/presne")) << Status::Stored << QByteArray(kMaxBytes, 'x');
        QTest::addRow("404") << m_server.url(QStringLiteral("/neni")) << Status::Failed << QByteArray("old");
        QTest::addRow("500") << m_server.url(QStringLiteral("/chyba")) << Status::Failed << QByteArray("old");
        QTest::addRow("redirect to http://")
            << m_server.url(QStringLiteral("/presmerovano")) << Status::Failed << QByteArray("old");
        // Nothing is expected to listen on port 1 of the loopback address.
        QTest::addRow("nobody listening")
            << QStringLiteral("http://127.0.0.1:1/soubor") << Status::Failed << QByteArray("old");
        QTest::addRow("stalled body") << m_server.url(QStringLiteral("/stoji")) << Status::TimedOut
                                      << QByteArray("old");
        // A byte every 100 ms never lets the stall limit run out; the deadline ends it.
        QTest::addRow("trickled body") << m_server.url(QStringLiteral("/kape")) << Status::TimedOut
                                       << QByteArray("old");
        // Refused on the announcement: the body never comes, so it would otherwise stall.
        QTest::addRow("too large, announced")
            << m_server.url(QStringLiteral("/ohlaseny")) << Status::TooLarge << QByteArray("old");
        QTest::addRow("too large, not announced")
            << m_server.url(QStringLiteral("/neohlaseny")) << Status::TooLarge << QByteArray("old");
    }
    void storesTheWholeBodyOfASuccessOnly()
    {
        QFETCH(QString, url);
        QFETCH(Status, status);
        QFETCH(QByteArray, stored);
        QTemporaryDir dir;
        // Prefilled with "old", so every failed transfer must leave the earlier content untouched.
        const QString destination = TestFiles::write(dir.filePath(QStringLiteral("obnovtar.ver")), "old");
        // Only the rows that must time out get kShort; the others get kPatient so that a loaded
        // machine does not turn them into timeouts.
        QCOMPARE(Download::fetch(QUrl(url), destination, status == Status::TimedOut ? kShort : kPatient), status);
        QCOMPARE(TestFiles::read(destination), stored);
        // No partial file is left beside it.
        QCOMPARE(filesIn(dir), QStringList({QStringLiteral("obnovtar.ver")}));
    }

    void cancelStopsTheTransfer()
    {
        QTemporaryDir dir;
        const QString destination = dir.filePath(QStringLiteral("obnovtar.exe"));
        Cancellation cancel;
        // Cancels 100 ms into the trickled transfer, long before kPatient's limits could end it.
        QTimer::singleShot(100, &cancel, &Cancellation::cancel);
        QCOMPARE(Download::fetch(QUrl(m_server.url(QStringLiteral("/kape"))), destination, kPatient, &cancel),
            Status::Cancelled);
        // The destination did not exist before, and the cancelled transfer creates no file.
        QCOMPARE(filesIn(dir), QStringList());
        // Once cancelled, a further transfer does not start.
        QCOMPARE(Download::fetch(QUrl(m_server.url(QStringLiteral("/soubor"))), destination, kPatient, &cancel),
            Status::Cancelled);
        QCOMPARE(filesIn(dir), QStringList());
    }

    void asksForAFreshCopyAsKolbrin()
    {
        QTemporaryDir dir;
        QCOMPARE(
            Download::fetch(QUrl(m_server.url(QStringLiteral("/soubor"))), dir.filePath(QStringLiteral("f")), kPatient),
            Status::Stored);
        // The server records each request it gets; the last one is this transfer's.
        const LoopbackHttpServer::Request request = m_server.requests().constLast();
        QCOMPARE(request.path, QStringLiteral("/soubor"));
        QCOMPARE(request.headers.value("user-agent"), QByteArray("Kolbrin"));
        QCOMPARE(request.headers.value("cache-control"), QByteArray("no-cache"));
    }

    void unwritableDestinationFails()
    {
        QTemporaryDir dir;
        // The folder chybi does not exist in the temporary directory, so the file cannot be
        // created there.
        QCOMPARE(Download::fetch(QUrl(m_server.url(QStringLiteral("/soubor"))),
                     dir.filePath(QStringLiteral("chybi/obnovtar.ver")), kPatient),
            Status::NotWritable);
    }
};

QTEST_GUILESS_MAIN(DownloadTest)
#include "DownloadTest.moc"
