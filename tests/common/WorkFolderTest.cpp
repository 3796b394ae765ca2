#include "TempAppDir.h"
#include "TestFiles.h"

#include "common/AppDir.h"
#include "common/WorkFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QtTest>

#include <unistd.h>

// The working files of one running program, apart from every other program and the application
// directory, and gone when the program ends.
class WorkFolderTest : public QObject {
    Q_OBJECT

private slots:
    void eachProgramHasAPrivateFolderThatGoes()
    {
        const TempAppDir appDir;
        const QString first = WorkFolder::path();
        QVERIFY(first.endsWith(u'/'));
        QVERIFY(QFileInfo(first).isDir());
        QVERIFY(!first.startsWith(AppDir::path()));
        QCOMPARE(QFileInfo(first).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(WorkFolder::file(QStringLiteral("_str.pdf")), first + u"_str.pdf"_qs);
        QCOMPARE(WorkFolder::path(), first);

        TestFiles::write(WorkFolder::file(QStringLiteral("__pr.pdf")), "%PDF-deleted meanwhile");
        QDir(first).mkdir(QStringLiteral("leftover"));
        WorkFolder::remove();
        QVERIFY(!QFileInfo::exists(first));

        // A new folder, never the name of an earlier one: each program start gets its own.
        const QString second = WorkFolder::path();
        QVERIFY(second != first);
        QVERIFY(QFileInfo(second).isDir());
        WorkFolder::remove();
    }

    // A crash or kill leaves the folder, with copies of documents in it: the next start removes
    // it, and only it.
    void foldersOfProgramsThatEndedAreRemovedAtTheNextStart()
    {
        const TempAppDir appDir;
        const QString base = QFileInfo(WorkFolder::path().chopped(1)).absolutePath();
        WorkFolder::remove();
        const QString prefix = AppDir::programName() + u'-' + QSysInfo::machineHostName() + u'-';
        // No process ever has the number pid_max.
        QFile pidMax(QStringLiteral("/proc/sys/kernel/pid_max"));
        QVERIFY(pidMax.open(QIODevice::ReadOnly));
        const QString ended = base + u'/' + prefix + QString::fromLatin1(pidMax.readAll().trimmed()) + u"-aB1cD2"_qs;
        const QString running = base + u'/' + prefix + QString::number(getppid()) + u"-aB1cD2"_qs;
        const QString otherMachine = base + u'/' + AppDir::programName() + u"-jinypocitac-1-aB1cD2"_qs;
        for (const QString& folder : {ended, running, otherMachine}) {
            QVERIFY(QDir().mkpath(folder));
            TestFiles::write(folder + u"/__pr.pdf"_qs, "%PDF-");
        }

        WorkFolder::path();
        QVERIFY(!QFileInfo::exists(ended));
        QVERIFY(QFileInfo::exists(running + u"/__pr.pdf"_qs));
        QVERIFY(QFileInfo::exists(otherMachine + u"/__pr.pdf"_qs));
        WorkFolder::remove();
        QDir(running).removeRecursively();
        QDir(otherMachine).removeRecursively();
    }
};

QTEST_MAIN(WorkFolderTest)
#include "WorkFolderTest.moc"
