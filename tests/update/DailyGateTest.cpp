/*
 * Tests DailyGate::ranToday, which keeps the day it last ran in a "<name>.ini" marker in the
 * current directory: the first call of a day returns false and records the day, and later calls
 * that day return true. Each test runs with m_dir as the current directory and starts with no
 * files in it.
 */
#include "TestFiles.h"

#include "common/IniFile.h"
#include "update/DailyGate.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

class DailyGateTest : public QObject {
    Q_OBJECT

private:
    // The recorded day as text in yyyyMMdd form, e.g. 20240301.
    static QString storedDay(const QString& path)
    {
        return IniFile(path).readString(QStringLiteral("Dnes"), QStringLiteral("Datum"));
    }

    QTemporaryDir m_dir;
    QString m_previousDir;
    const QDate m_today {2024, 3, 1};

private slots:
    void init()
    {
        m_previousDir = QDir::currentPath();
        // DailyGate writes into the current directory, so each test is pointed at the shared
        // temporary one.
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    void cleanup()
    {
        QDir::setCurrent(m_previousDir);
        // Only files are removed, so a folder left here would stay; unwritableMarkerIsAnError
        // removes its own.
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
    }

    void firstCallOfTheDayRecordsIt_data()
    {
        QTest::addColumn<QByteArray>("marker");
        QTest::addRow("no marker file") << QByteArray();
        QTest::addRow("yesterday") << QByteArray("[Dnes]\r\nDatum=20240229\r\n");
        // Any recorded day other than today counts as not run, even a later one.
        QTest::addRow("tomorrow, as after a clock set back") << QByteArray("[Dnes]\r\nDatum=20240302\r\n");
    }
    void firstCallOfTheDayRecordsIt()
    {
        QFETCH(QByteArray, marker);
        const QString path = m_dir.filePath(QStringLiteral("vorlany.ini"));
        if (!marker.isEmpty())
            TestFiles::write(path, marker);
        QVERIFY(!DailyGate::ranToday(QStringLiteral("vorlany"), m_today));
        QCOMPARE(storedDay(path), QStringLiteral("20240301"));
        QVERIFY(DailyGate::ranToday(QStringLiteral("vorlany"), m_today));
        // On the next day the recorded 20240301 no longer matches.
        QVERIFY(!DailyGate::ranToday(QStringLiteral("vorlany"), m_today.addDays(1)));
    }

    // A marker whose name differs only in case is written to instead of creating a second file,
    // and its other section and keys stay as they were.
    void sharesTheFormStateFileWhateverTheCaseOfItsName()
    {
        const QString formState = TestFiles::write(
            m_dir.filePath(QStringLiteral("Vorlany.INI")), "[TForm1]\r\nFormVersion=0\r\nDirectoryEdit1_Text=/srv\r\n");
        QVERIFY(!DailyGate::ranToday(QStringLiteral("vorlany"), m_today));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("Vorlany.INI")}));
        QCOMPARE(storedDay(formState), QStringLiteral("20240301"));
        QCOMPARE(IniFile(formState).readString(QStringLiteral("TForm1"), QStringLiteral("DirectoryEdit1_Text")),
            QStringLiteral("/srv"));
    }

    void anotherCurrentDirectoryHasItsOwnMarker()
    {
        QVERIFY(!DailyGate::ranToday(QStringLiteral("vorlany"), m_today));
        QTemporaryDir other;
        QVERIFY(QDir::setCurrent(other.path()));
        QVERIFY(!DailyGate::ranToday(QStringLiteral("vorlany"), m_today));
        QVERIFY(QFile::exists(other.filePath(QStringLiteral("vorlany.ini"))));
        // Returns to m_dir before other is removed at the end of the function.
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

    void unwritableMarkerIsAnError()
    {
        const QString path = m_dir.filePath(QStringLiteral("vorlany.ini"));
        QVERIFY(QDir().mkdir(path)); // a folder where the file would be
        // The guard removes the folder even when a check below ends the test early, since cleanup
        // removes only files.
        const auto removeFolder = qScopeGuard([&] { QDir().rmdir(path); });
        try {
            DailyGate::ranToday(QStringLiteral("vorlany"), m_today);
            QFAIL("no error");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Unable to write to ") + path);
        }
    }
};

QTEST_GUILESS_MAIN(DailyGateTest)
#include "DailyGateTest.moc"
