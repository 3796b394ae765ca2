/*
 * Tests VersionCheck's separate steps and VersionCheck::run against a LoopbackHttpServer. The
 * steps are: picking the server timestamp out of a version-file line, cutting timestamps down to
 * two-second steps, accepting a base address from VORLANY_UPDATE_URL, and comparing the published
 * time with the installed program's modification time. run stores the downloaded version file in
 * the application directory and writes verze.log with both times. When asked to, it also fetches
 * the installer. Limits bound each download's size and deadline, and the returned Outcome pairs
 * the result with the transfer status. Every test gets a fresh TempAppDir, while the environment
 * points at the server for the whole test case.
 */
#include "LoopbackHttpServer.h"
#include "ScopedEnv.h"
#include "TempAppDir.h"
#include "TestFiles.h"

#include "update/VersionCheck.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtTest>

// These types are used as QTest data columns, so QFETCH needs them registered.
Q_DECLARE_METATYPE(VersionCheck::Result)
Q_DECLARE_METATYPE(LoopbackHttpServer::Response)
Q_DECLARE_METATYPE(Download::Status)

namespace {
// Modification time the tests give the installed program, plus 1.7 s.
const QDateTime kInstalled(QDate(2015, 3, 27), QTime(8, 0, 56));

// Three CRLF lines: a section header, the given line, and an installer line; only the second line
// is checked against the program.
QByteArray versionFile(const QByteArray& secondLine)
{
    return "[obnovtar]\r\n" + secondLine + "\r\nobnovtar.exe 2015-03-27 08:10:00.000\r\n";
}

// Writes a two-byte program file and sets its modification time, since the check compares against
// that time.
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
    // Checks program sorbik.exe under the name obnovtar, whose files are obnovtar.ver and
    // obnovtar.exe; by default the installer is not fetched and default limits apply.
    VersionCheck::Outcome check(bool fetchInstaller = false, const VersionCheck::Limits& limits = {})
    {
        return VersionCheck::run(QStringLiteral("obnovtar"), QStringLiteral("sorbik.exe"), fetchInstaller, limits);
    }
    // Hidden is included so dot files, such as partial downloads, are counted as well.
    QStringList filesInAppDir() const { return QDir(m_appDir->path()).entryList(QDir::Files | QDir::Hidden); }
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

    // The program name matches in any case. Without ".000", the text up to the line end is taken.
    // Without the name, the text after ".000" is taken. Blanks, tabs and control characters are
    // dropped, so "08:00:56\x01" still yields "2015-03-27 08:00:56". With neither mark, the result
    // is empty.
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

    // Only an exact "yyyy-MM-dd HH:mm:ss" that names a real moment is accepted; odd seconds go
    // down by one, so 08:00:57 gives 08:00:56 and 23:59:59 gives 23:59:58. Anything else,
    // including year 0, Arabic-Indic digits and trailing text, gives no value.
    void comparableTimestamp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("comparable");
        QTest::addRow("even second") << "2015-03-27 08:00:56"
                                     << "2015-03-27 08:00:56";
        QTest::addRow("odd second: down to the two-second step") << "2015-03-27 08:00:57"
                                                                 << "2015-03-27 08:00:56";
        QTest::addRow("last second of a day") << "2015-12-31 23:59:59"
                                              << "2015-12-31 23:59:58";
        QTest::addRow("no such day") << "2015-02-29 08:00:56" << QString();
        QTest::addRow("no such hour") << "2015-03-27 24:00:00" << QString();
        QTest::addRow("one-digit month") << "2015-3-27 08:00:56" << QString();
        QTest::addRow("year 0") << "0000-01-01 00:00:00" << QString();
        QTest::addRow("other digits") << u"٢٠١٥-03-27 08:00:56"_qs << QString();
        QTest::addRow("text after it") << "2015-03-27 08:00:56 x" << QString();
        QTest::addRow("text of an error page") << "nebyl nalezen</p>" << QString();
        QTest::addRow("empty") << "" << QString();
    }
    void comparableTimestamp()
    {
        QFETCH(QString, text);
        QFETCH(QString, comparable);
        // value_or turns a rejected text into a null QString, so rejected rows can list QString().
        QCOMPARE(VersionCheck::comparableTimestamp(text).value_or(QString()), comparable);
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

    // The installed time 08:00:57.7 is logged cut down to 08:00:56, and only a strictly later
    // published step counts as new. So 08:00:58 is new, while 08:00:57 and equal times are not. A
    // missing program logs 1899-12-30 and loses to any real date. A file whose program line is not
    // the second line, an error page, or an impossible date never counts as new, and the log shows
    // whatever text was taken.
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
        // The installed file is 1.7 s past 08:00:56: within the same two-second step.
        QTest::addRow("odd second of the same step")
            << versionFile("sorbik.exe 2015-03-27 08:00:57.000") << true << VersionCheck::Result::NoNewVersion
            << sameLog.arg("2015-03-27 08:00:57");
        QTest::addRow("error page naming the program")
            << QByteArray("<html>\r\n<p>sorbik.exe nebyl nalezen</p>\r\n</html>\r\n") << true
            << VersionCheck::Result::NoNewVersion << sameLog.arg("nebyl nalezen</p>");
        QTest::addRow("no such date") << versionFile("sorbik.exe 9999-99-99 99:99:99.000") << true
                                      << VersionCheck::Result::NoNewVersion << sameLog.arg("9999-99-99 99:99:99");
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
        // Stale copies of the log and version file show that run replaces both rather than keeping
        // or appending to them.
        TestFiles::write(m_appDir->filePath(QStringLiteral("verze.log")), "from an earlier check");
        TestFiles::write(m_appDir->filePath(QStringLiteral("obnovtar.ver")), "stale");
        QCOMPARE(check().result, result);
        QCOMPARE(QString::fromUtf8(TestFiles::read(m_appDir->filePath(QStringLiteral("verze.log")))), log);
        QCOMPARE(TestFiles::read(m_appDir->filePath(QStringLiteral("obnovtar.ver"))), published);
        // check() does not ask for the installer, so none is stored even for a new version.
        QVERIFY(!QFile::exists(m_appDir->filePath(QStringLiteral("obnovtar.exe"))));
    }

    // Covers both a server answering 404 and a connection refused.
    void noVersionFileMeansNoNewVersion_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addRow("server error page") << m_server.url("/soubory/");
        QTest::addRow("nobody listening") << QStringLiteral("http://127.0.0.1:1/soubory/");
    }
    void noVersionFileMeansNoNewVersion()
    {
        QFETCH(QString, base);
        // The 404 body holds a newer version, which must not be used.
        publish(Response::error(404, versionFile("sorbik.exe 2099-01-01 00:00:00.000")));
        const ScopedEnv env("VORLANY_UPDATE_URL", base.toUtf8());
        // A version file left from before must be removed when the download fails, and no log is
        // written either, so the directory ends up empty.
        TestFiles::write(m_appDir->filePath(QStringLiteral("obnovtar.ver")), versionFile("sorbik.exe 2099-01-01"));
        QCOMPARE(check(true).result, VersionCheck::Result::VersionFileMissing);
        QCOMPARE(filesInAppDir(), QStringList());
    }

    // The padding pushes the body past the default limit for the version file.
    void versionFileWithinLimits_data()
    {
        QTest::addColumn<Response>("response");
        QTest::addColumn<Download::Status>("transfer");
        // A byte a second, never silent for long enough to stall; a short deadline ends it.
        QTest::addRow("trickled") << Response::trickled(versionFile("sorbik.exe 2099-01-01 00:00:00.000"), 1000)
                                  << Download::Status::TimedOut;
        QTest::addRow("larger than the limit")
            << Response::ok(versionFile("sorbik.exe 2099-01-01 00:00:00.000") + QByteArray(64 * 1024, ' '))
            << Download::Status::TooLarge;
    }
    void versionFileWithinLimits()
    {
        QFETCH(Response, response);
        QFETCH(Download::Status, transfer);
        publish(response);
        VersionCheck::Limits limits;
        // Only the trickled row gets a short deadline.
        if (transfer == Download::Status::TimedOut)
            limits.versionFile.deadline = std::chrono::milliseconds(500);
        const VersionCheck::Outcome outcome = check(true, limits);
        QCOMPARE(outcome.result, VersionCheck::Result::VersionFileMissing);
        QCOMPARE(outcome.transfer, transfer);
        // A download stopped by a limit leaves no partial file behind.
        QCOMPARE(filesInAppDir(), QStringList());
    }

    // With installer.maxBytes at 16, the 10-byte script fits and the 26-byte one does not. A 404
    // counts as Failed, and both failures report InstallerMissing.
    void fetchesTheInstallerOfANewVersion_data()
    {
        QTest::addColumn<Response>("installer");
        QTest::addColumn<VersionCheck::Result>("result");
        QTest::addColumn<Download::Status>("transfer");
        QTest::addRow("installer there") << Response::ok("#!/bin/sh\n") << VersionCheck::Result::NewVersion
                                         << Download::Status::Stored;
        QTest::addRow("installer missing") << Response::error(404, "#!/bin/sh\n")
                                           << VersionCheck::Result::InstallerMissing << Download::Status::Failed;
        QTest::addRow("installer over the limit")
            << Response::ok("#!/bin/sh\n" + QByteArray(16, '#')) << VersionCheck::Result::InstallerMissing
            << Download::Status::TooLarge;
    }
    void fetchesTheInstallerOfANewVersion()
    {
        QFETCH(Response, installer);
        QFETCH(VersionCheck::Result, result);
        QFETCH(Download::Status, transfer);
        publish(Response::ok(versionFile("sorbik.exe 2099-01-01 00:00:00.000")));
        m_server.set(QStringLiteral("/soubory/obnovtar.exe"), installer);
        VersionCheck::Limits limits;
        limits.installer.maxBytes = 16;
        const VersionCheck::Outcome outcome = check(true, limits);
        QCOMPARE(outcome.result, result);
        QCOMPARE(outcome.transfer, transfer);
        const QString stored = m_appDir->filePath(QStringLiteral("obnovtar.exe"));
        // The installer file is kept only when the result is NewVersion; both failures leave no
        // copy.
        QCOMPARE(QFile::exists(stored), result == VersionCheck::Result::NewVersion);
        if (QFile::exists(stored))
            QCOMPARE(TestFiles::read(stored), QByteArray("#!/bin/sh\n"));
    }
};

QTEST_GUILESS_MAIN(VersionCheckTest)
#include "VersionCheckTest.moc"
