#include "LoopbackHttpServer.h"
#include "ScopedEnv.h"
#include "TempAppDir.h"
#include "TestFiles.h"

#include "update/VersionCheck.h"

#include <QDateTime>
#include <QFile>
#include <QtTest>

Q_DECLARE_METATYPE(VersionCheck::Result)

namespace {
const QDateTime kInstalled(QDate(2015, 3, 27), QTime(8, 0, 56));

QByteArray versionFile(const QByteArray& secondLine)
{
    return "[obnovtar]\r\n" + secondLine + "\r\nobnovtar.exe 2015-03-27 08:10:00.000\r\n";
}

void setModified(const QString& path, const QDateTime& time)
{
    QFile file(TestFiles::write(path, "MZ"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}
}

using Response = LoopbackHttpServer::Response;

class VersionCheckTest : public QObject {
    Q_OBJECT

private:
    VersionCheck::Result check(bool fetchInstaller = false)
    {
        return VersionCheck::run(QStringLiteral("obnovtar"), QStringLiteral("sorbik.exe"), fetchInstaller);
    }
    void publish(const LoopbackHttpServer::Response& response)
    {
        m_server.set(QStringLiteral("/soubory/obnovtar.ver"), response);
    }

    LoopbackHttpServer m_server;
    std::unique_ptr<ScopedEnv> m_base;
    std::unique_ptr<TempAppDir> m_appDir;

private slots:
    void initTestCase()
    {
        m_base = std::make_unique<ScopedEnv>("VORLANY_UPDATE_URL", m_server.url("/soubory/").toUtf8());
    }
    void init() { m_appDir = std::make_unique<TempAppDir>(); }
    void cleanup() { m_appDir.reset(); }

    void serverTimestamp_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("timestamp");
        QTest::addRow("as published") << "sorbik.exe 2015-03-27 08:00:56.000"
                                      << "2015-03-27 08:00:56";
        QTest::addRow("name in capitals") << "SORBIK.EXE 2015-03-27 08:00:56.000"
                                          << "2015-03-27 08:00:56";
        QTest::addRow("no .000: to the end of the line") << "sorbik.exe 2015-03-27 08:00:56 "
                                                         << "2015-03-27 08:00:56";
        QTest::addRow("no name: the text after .000") << "2015-03-27 08:00:56.000 x"
                                                      << "x";
        QTest::addRow("neither mark") << "2015-03-27 08:00:56"
                                      << "";
        QTest::addRow("empty line") << ""
                                    << "";
        QTest::addRow("blanks, tabs and control characters") << "\t sorbik.exe \t 2015-03-27 08:00:56\x01 \t.000  "
                                                             << "2015-03-27 08:00:56";
    }
    void serverTimestamp()
    {
        QFETCH(QString, line);
        QFETCH(QString, timestamp);
        QCOMPARE(VersionCheck::serverTimestamp(line, QStringLiteral("sorbik.exe")), timestamp);
    }

    void baseAddressFromTheEnvironment_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::addRow("https") << "https://aktualizace.example.cz/soubory/" << true;
        QTest::addRow("http on loopback") << "http://127.0.0.1:8080/soubory/" << true;
        QTest::addRow("http on localhost") << "http://localhost/soubory/" << true;
        QTest::addRow("http elsewhere") << "http://aktualizace.example.cz/soubory/" << false;
        QTest::addRow("ftp") << "ftp://127.0.0.1/soubory/" << false;
    }
    void baseAddressFromTheEnvironment()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        const ScopedEnv env("VORLANY_UPDATE_URL", address.toUtf8());
        if (allowed)
            QCOMPARE(VersionCheck::baseAddress(), QUrl(address));
        else
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, VersionCheck::baseAddress());
    }

    void comparesWithTheInstalledProgram_data()
    {
        QTest::addColumn<QByteArray>("published");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<VersionCheck::Result>("result");
        QTest::addColumn<QString>("log");
        const QString sameLog = "Verze programu: 2015-03-27 08:00:56\r\nVerze internet: %1\r\n";
        QTest::addRow("same") << versionFile("sorbik.exe 2015-03-27 08:00:56.000") << true
                              << VersionCheck::Result::NoNewVersion << sameLog.arg("2015-03-27 08:00:56");
        QTest::addRow("two seconds later") << versionFile("sorbik.exe 2015-03-27 08:00:58.000") << true
                                           << VersionCheck::Result::NewVersion << sameLog.arg("2015-03-27 08:00:58");
        QTest::addRow("older") << versionFile("sorbik.exe 2014-12-31 23:59:59.000") << true
                               << VersionCheck::Result::NoNewVersion << sameLog.arg("2014-12-31 23:59:59");
        QTest::addRow("no sorbik.exe here")
            << versionFile("sorbik.exe 1900-01-01 00:00:00.000") << false << VersionCheck::Result::NewVersion
            << "Verze programu: 1899-12-30 00:00:00\r\nVerze internet: "
               "1900-01-01 00:00:00\r\n";
        QTest::addRow("one line only") << QByteArray("sorbik.exe 2099-01-01 00:00:00.000\n") << true
                                       << VersionCheck::Result::NoNewVersion << sameLog.arg("");
    }
    void comparesWithTheInstalledProgram()
    {
        QFETCH(QByteArray, published);
        QFETCH(bool, installed);
        QFETCH(VersionCheck::Result, result);
        QFETCH(QString, log);
        publish(Response::ok(published));
        if (installed)
            setModified(m_appDir->filePath(QStringLiteral("Sorbik.EXE")), kInstalled.addMSecs(1700));
        TestFiles::write(m_appDir->filePath(QStringLiteral("verze.log")), "from an earlier check");
        TestFiles::write(m_appDir->filePath(QStringLiteral("obnovtar.ver")), "stale");
        QCOMPARE(check(), result);
        QCOMPARE(QString::fromUtf8(TestFiles::read(m_appDir->filePath(QStringLiteral("verze.log")))), log);
        QCOMPARE(TestFiles::read(m_appDir->filePath(QStringLiteral("obnovtar.ver"))), published);
        QVERIFY(!QFile::exists(m_appDir->filePath(QStringLiteral("obnovtar.exe"))));
    }

    void noVersionFileMeansNoNewVersion_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addRow("server error page") << m_server.url("/soubory/");
        QTest::addRow("nobody listening") << QStringLiteral("http://127.0.0.1:1/soubory/");
    }
    void noVersionFileMeansNoNewVersion()
    {
        QFETCH(QString, base);
        publish(Response::error(404, versionFile("sorbik.exe 2099-01-01 00:00:00.000")));
        const ScopedEnv env("VORLANY_UPDATE_URL", base.toUtf8());
        TestFiles::write(m_appDir->filePath(QStringLiteral("obnovtar.ver")), versionFile("sorbik.exe 2099-01-01"));
        QCOMPARE(check(true), VersionCheck::Result::NoNewVersion);
        QCOMPARE(QDir(m_appDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void fetchesTheInstallerOfANewVersion_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<VersionCheck::Result>("result");
        QTest::addRow("installer there") << 200 << VersionCheck::Result::NewVersion;
        QTest::addRow("installer missing") << 404 << VersionCheck::Result::NoNewVersion;
    }
    void fetchesTheInstallerOfANewVersion()
    {
        QFETCH(int, status);
        QFETCH(VersionCheck::Result, result);
        publish(Response::ok(versionFile("sorbik.exe 2099-01-01 00:00:00.000")));
        m_server.set(QStringLiteral("/soubory/obnovtar.exe"), Response::error(status, "#!/bin/sh\n"));
        QCOMPARE(check(true), result);
        QCOMPARE(QFile::exists(m_appDir->filePath(QStringLiteral("obnovtar.exe"))), status == 200);
        if (status == 200)
            QCOMPARE(TestFiles::read(m_appDir->filePath(QStringLiteral("obnovtar.exe"))), QByteArray("#!/bin/sh\n"));
    }
};

QTEST_GUILESS_MAIN(VersionCheckTest)
#include "VersionCheckTest.moc"
