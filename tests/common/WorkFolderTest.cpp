#include "TempAppDir.h"
#include "TestFiles.h"

#include "common/AppDir.h"
#include "common/WorkFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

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
};

QTEST_MAIN(WorkFolderTest)
#include "WorkFolderTest.moc"
