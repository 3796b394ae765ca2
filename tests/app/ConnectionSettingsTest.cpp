/*
 * Checks ConnectionSettings::read() on ini files written to a temporary directory, each under a
 * [LogON] section. The cases cover ports, the workstation number, further servers and the file
 * name reported. Refusals are compared as the complete Czech message, value and file path
 * included, so changed wording fails these tests. Each _data table feeds a test that writes one
 * key and then either reads the value back or expects the refusal.
 */
#include "TestFiles.h"

#include "app/ConnectionSettings.h"
#include "common/IniFile.h"

#include <QTemporaryDir>
#include <QtTest>

class ConnectionSettingsTest : public QObject {
    Q_OBJECT

private:
    QString write(const QString& lines)
    {
        // Every test rewrites the same velnor.ini, so each row sees only its own lines.
        return TestFiles::write(m_dir.filePath(QStringLiteral("velnor.ini")), ("[LogON]\n" + lines).toUtf8());
    }

    // The error text, or "" when the settings are taken.
    static QString refusal(const QString& path)
    {
        // Any std::exception counts; its what() is read as UTF-8 to keep the Czech letters.
        try {
            ConnectionSettings::read(IniFile(path));
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }

    QTemporaryDir m_dir;

private slots:
    void readsThePort_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("refused");
        QTest::addRow("lowest") << "1" << 1 << false;
        QTest::addRow("highest") << "65535" << 65535 << false;
        // 0 is accepted and read as 0, while a text that is no number is not refused and yields
        // 3306.
        QTest::addRow("zero, the default") << "0" << 0 << false;
        QTest::addRow("not a number") << "abc" << 3306 << false;
        // 100067 minus 65536 is 34531, a valid port, so a 16-bit cut would quietly pick another
        // port; the test expects a refusal.
        QTest::addRow("would wrap to another port") << "100067" << 0 << true;
        QTest::addRow("just above") << "65536" << 0 << true;
        // Unlike "abc", "0x10000" is expected to be refused, as it is 65536 in hexadecimal.
        QTest::addRow("hexadecimal above") << "0x10000" << 0 << true;
        // Larger than every 32-bit value; a 32-bit wrap would leave 2906.
        QTest::addRow("beyond int") << "4294970202" << 0 << true;
        QTest::addRow("negative") << "-1" << 0 << true;
    }
    void readsThePort()
    {
        QFETCH(QString, value);
        QFETCH(int, port);
        QFETCH(bool, refused);
        const QString path = write(QStringLiteral("SQLport=") + value + u'\n');
        if (refused) {
            QCOMPARE(refusal(path),
                QStringLiteral("Neplatný port %1 v souboru %2, klíč SQLport (povoleno 1–65535).").arg(value, path));
        } else {
            QCOMPARE(ConnectionSettings::read(IniFile(path)).server.port, port);
        }
    }

    void refusesAWorkstationNumberThatCannotNameItsTables_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("reason");
        QTest::addRow("digits") << "7"
                                << "";
        QTest::addRow("Czech letters") << u"Účtárna"_qs << "";
        // 58 characters pass and 59 fail, so the helper table's name adds six characters to the
        // number before the 64-character limit.
        QTest::addRow("longest table name") << QString(58, u'x') << "";
        // A character Windows-1250 cannot encode is refused, while Czech letters it can encode
        // pass.
        QTest::addRow("outside Windows-1250") << u"五"_qs << "obsahuje znak mimo kódování Windows-1250";
        QTest::addRow("empty") << "" << u"nesmí být prázdné"_qs;
        QTest::addRow("control character") << "7\x01" << u"obsahuje řídicí znak"_qs;
        QTest::addRow("table name too long")
            << QString(59, u'x') << u"název pomocné tabulky by byl delší než 64 znaků"_qs;
    }
    void refusesAWorkstationNumberThatCannotNameItsTables()
    {
        QFETCH(QString, value);
        QFETCH(QString, reason);
        const QString path = write(QStringLiteral("CisloPC=") + value + u'\n');
        if (reason.isEmpty()) {
            // An accepted number is read back exactly as written.
            QCOMPARE(ConnectionSettings::read(IniFile(path)).workstation, value);
        } else {
            QCOMPARE(refusal(path),
                u"Neplatné číslo stanice „%1“ v souboru %2, klíč CisloPC (%3)."_qs.arg(value, path, reason));
        }
    }

    void readsFurtherServers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("servers"); // "host:port|…" as read
        QTest::addColumn<QString>("refused"); // the entry named, and why
        QTest::addRow("none") << ""
                              << ""
                              << "";
        QTest::addRow("names and addresses, either separator, port defaulting to SQLport")
            << " 10.0.0.12:3306; db2.firma.cz ,10.0.0.13 "
            << "10.0.0.12:3306|db2.firma.cz:3307|10.0.0.13:3307"
            << "";
        QTest::addRow("IPv6 in brackets") << "[fd00::12]:3310;[::1]"
                                          << "fd00::12:3310|::1:3307"
                                          << "";
        QTest::addRow("the first server and repeats once only") << "10.0.0.11;10.0.0.12;;DB3:3307;10.0.0.12:3307;db3"
                                                                << "10.0.0.12:3307|DB3:3307"
                                                                << "";
        QTest::addRow("port with a letter, after a good entry")
            << "10.0.0.12; 10.0.0.13:33O6"
            << "" << u"10.0.0.13:33O6|port musí být číslo 1–65535"_qs;
        QTest::addRow("port too high") << "10.0.0.12:65536"
                                       << "" << u"10.0.0.12:65536|port musí být číslo 1–65535"_qs;
        QTest::addRow("port zero") << "10.0.0.12:0"
                                   << "" << u"10.0.0.12:0|port musí být číslo 1–65535"_qs;
        QTest::addRow("port missing") << "10.0.0.12:"
                                      << "" << u"10.0.0.12:|port musí být číslo 1–65535"_qs;
        QTest::addRow("signed port") << "10.0.0.12:+3306"
                                     << "" << u"10.0.0.12:+3306|port musí být číslo 1–65535"_qs;
        QTest::addRow("no host") << ":3306"
                                 << "" << u":3306|chybí název nebo adresa serveru"_qs;
        QTest::addRow("blank instead of colon")
            << "10.0.0.12 3306"
            << ""
            << u"10.0.0.12 3306|název serveru smí obsahovat jen písmena bez diakritiky, číslice, tečku, pomlčku a "
               u"podtržítko"_qs;
        QTest::addRow("IPv6 without brackets")
            << "fd00::12"
            << "" << u"fd00::12|adresu IPv6 uzavřete do hranatých závorek, např. [fd00::12]:3306"_qs;
        QTest::addRow("bracket not closed") << "[fd00::12"
                                            << "" << u"[fd00::12|neplatná adresa IPv6"_qs;
        QTest::addRow("name in brackets") << "[server]"
                                          << "" << u"[server]|neplatná adresa IPv6"_qs;
        QTest::addRow("port without colon") << "[fd00::12]3306"
                                            << "" << u"[fd00::12]3306|za adresou IPv6 smí být jen dvojtečka a port"_qs;
    }
    void readsFurtherServers()
    {
        QFETCH(QString, value);
        QFETCH(QString, servers);
        QFETCH(QString, refused);
        // 3307 is not 3306, so the expected ports show which default a server got.
        const QString path = write(u"IP=10.0.0.11\nSQLport=3307\nDalsiIP="_qs + value + u'\n');
        if (!refused.isEmpty()) {
            // The refused column holds the entry and the reason, split at "|".
            const QStringList entryAndReason = refused.split(u'|');
            QCOMPARE(refusal(path),
                u"Neplatný server „%1“ v souboru %2, klíč DalsiIP (%3)."_qs.arg(
                    entryAndReason.at(0), path, entryAndReason.at(1)));
            return;
        }
        QStringList read;
        for (const Connection::Server& server : ConnectionSettings::read(IniFile(path)).server.moreServers)
            read << server.host + u':' + QString::number(server.port);
        QCOMPARE(read.join(u'|'), servers);
    }

    void namesTheFileItRead()
    {
        const QString path = write(QStringLiteral("IP=10.0.0.5\n"));
        QCOMPARE(ConnectionSettings::read(IniFile(path)).file, path);
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(ConnectionSettingsTest)
#include "ConnectionSettingsTest.moc"
