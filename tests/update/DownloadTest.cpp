#include "LoopbackHttpServer.h"
#include "TestFiles.h"

#include "update/Download.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

using Response = LoopbackHttpServer::Response;

class DownloadTest : public QObject {
    Q_OBJECT

private:
    LoopbackHttpServer m_server;

private slots:
    void initTestCase()
    {
        m_server.set(QStringLiteral("/soubor"), Response::ok("line 1\r\nline 2\r\n"));
        m_server.set(QStringLiteral("/chyba"), Response::error(500, "<html>Internal Server Error</html>"));
        m_server.set(QStringLiteral("/stoji"), Response::stalled(QByteArray(4096, 'x'), 1000));
        m_server.set(
            QStringLiteral("/presmerovano"), Response::redirect(m_server.url(QStringLiteral("/soubor")).toLatin1()));
    }

    void storesTheBodyOfASuccessOnly_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("stored");
        QTest::addRow("200") << m_server.url(QStringLiteral("/soubor")) << true;
        QTest::addRow("404") << m_server.url(QStringLiteral("/neni")) << false;
        QTest::addRow("500") << m_server.url(QStringLiteral("/chyba")) << false;
        QTest::addRow("stalled body") << m_server.url(QStringLiteral("/stoji")) << false;
        QTest::addRow("redirect to http://") << m_server.url(QStringLiteral("/presmerovano")) << false;
        QTest::addRow("nobody listening") << QStringLiteral("http://127.0.0.1:1/soubor") << false;
    }
    void storesTheBodyOfASuccessOnly()
    {
        QFETCH(QString, url);
        QFETCH(bool, stored);
        QTemporaryDir dir;
        const QString destination = TestFiles::write(dir.filePath(QStringLiteral("obnovtar.ver")), "old");
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(Download::fetch(QUrl(url), destination, 300ms), stored);
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(TestFiles::read(destination), stored ? QByteArray("line 1\r\nline 2\r\n") : QByteArray("old"));
        // No partial file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("obnovtar.ver")}));
    }

    void asksForAFreshCopyAsKolbrin()
    {
        QTemporaryDir dir;
        QVERIFY(Download::fetch(QUrl(m_server.url(QStringLiteral("/soubor"))), dir.filePath(QStringLiteral("f"))));
        const LoopbackHttpServer::Request request = m_server.requests().constLast();
        QCOMPARE(request.path, QStringLiteral("/soubor"));
        QCOMPARE(request.headers.value("user-agent"), QByteArray("Kolbrin"));
        QCOMPARE(request.headers.value("cache-control"), QByteArray("no-cache"));
    }

    void unwritableDestinationFails()
    {
        QTemporaryDir dir;
        QVERIFY(!Download::fetch(
            QUrl(m_server.url(QStringLiteral("/soubor"))), dir.filePath(QStringLiteral("chybi/obnovtar.ver"))));
    }
};

QTEST_GUILESS_MAIN(DownloadTest)
#include "DownloadTest.moc"
