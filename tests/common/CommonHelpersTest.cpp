/*
 * Exercises small shared helpers against real files, dialogs and processes: the full stop ErrorBox
 * adds to messages, case-insensitive lookup in the application directory, the confirm box's
 * default answer, FileCopy's replacing copy with its date and its failure cases, Process::run, and
 * ShellOpen. Test helpers shape the surroundings: TempAppDir moves the application directory for
 * as long as it lives, ModalAnswer receives the modal widget a call opens and reports through
 * succeeded() whether it acted, FileSizeLimit is held around a copy that must fail part-way, and
 * ShellOpenRecorder reports what was handed to the desktop. The file tests share m_dir, which
 * lives as long as the test object.
 */
#include "FileSizeLimit.h"
#include "ModalAnswer.h"
#include "ShellOpenRecorder.h"
#include "TempAppDir.h"

#include "TestFiles.h"

#include "common/AppDir.h"
#include "common/FileCopy.h"
#include "common/Process.h"
#include "widgets/ErrorBox.h"
#include "widgets/ShellOpen.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <system_error>

class CommonHelpersTest : public QObject {
    Q_OBJECT

private:
    // Shared by every file test in this class, so each test uses its own file names to keep them
    // apart.
    QTemporaryDir m_dir;

private slots:
    // The rows show that textFor adds a full stop only after a letter or a digit; text already
    // ending in '.', ')' or '!' is kept, and an empty message stays empty.
    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::addRow("letter") << "SQL Error: gone"
                                << "SQL Error: gone.";
        QTest::addRow("digit") << "Error 42"
                               << "Error 42.";
        QTest::addRow("full stop") << "Done."
                                   << "Done.";
        QTest::addRow("closing parenthesis") << "Failed (x)"
                                             << "Failed (x)";
        QTest::addRow("exclamation mark") << "Stop!"
                                          << "Stop!";
        QTest::addRow("empty") << ""
                               << "";
    }
    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBox::textFor(message), shown);
    }

    void applicationDirectoryFindsFilesWithoutRegardToCase()
    {
        {
            // While dir lives, AppDir points into it; once the block ends, AppDir is back at the
            // real application directory.
            const TempAppDir dir;
            QVERIFY(AppDir::path().endsWith(u'/'));
            TestFiles::write(dir.filePath(QStringLiteral("Vorlany.ini")), "x");
            // A name in another case resolves to the file as it is spelled on disk.
            QCOMPARE(AppDir::file(QStringLiteral("vorlany.INI")), dir.filePath(QStringLiteral("Vorlany.ini")));
            // With no match on disk, the name comes back as given, joined to the directory.
            QCOMPARE(AppDir::file(QStringLiteral("velnor.ini")), dir.filePath(QStringLiteral("velnor.ini")));
        }
        QCOMPARE(AppDir::path(), QCoreApplication::applicationDirPath() + u'/');
        // The separator is added only when missing, so a path already ending in '/' is unchanged.
        QCOMPARE(AppDir::appendSeparator(QStringLiteral("/data")), QStringLiteral("/data/"));
        QCOMPARE(AppDir::appendSeparator(QStringLiteral("/data/")), QStringLiteral("/data/"));
    }

    void confirmKeepsThingsAsTheyAreUnlessAnoIsChosen_data()
    {
        QTest::addColumn<int>("key"); // pressed on the focused button; 0: "Ano" clicked
        QTest::addColumn<bool>("confirmed");
        QTest::addRow("Enter") << int(Qt::Key_Return) << false;
        QTest::addRow("Esc") << int(Qt::Key_Escape) << false;
        QTest::addRow("Ano") << 0 << true;
    }
    // Starting from the opposite of the expected answer means a confirm that never sets it cannot
    // pass.
    void confirmKeepsThingsAsTheyAreUnlessAnoIsChosen()
    {
        QFETCH(int, key);
        QFETCH(bool, confirmed);
        bool answer = !confirmed;
        {
            // The callback first checks that No has the focus, which is why Enter must give No;
            // the object lives until after confirm returns.
            const ModalAnswer press([key](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                QVERIFY(box);
                QCOMPARE(box->focusWidget(), box->button(QMessageBox::No));
                if (key)
                    QTest::keyClick(box->focusWidget(), Qt::Key(key));
                else
                    box->button(QMessageBox::Yes)->click();
            });
            answer = ErrorBox::confirm(QStringLiteral("vorlany"), QStringLiteral("Nahradit?"));
            // Fails if the callback never got a message box.
            QVERIFY(press.succeeded());
        }
        QCOMPARE(answer, confirmed);
    }

    void copyKeepsContentAndDate()
    {
        const QString source = m_dir.filePath(QStringLiteral("source.bin"));
        QByteArray content;
        // Multiplying by 7 and wrapping at char gives varying bytes, so a block written in the
        // wrong place would not compare equal.
        for (int i = 0; i < 40000; ++i) // more than two blocks
            content.append(char(i * 7));
        TestFiles::write(source, content);
        // Removing the millisecond part keeps the comparison at the end from hinging on whether
        // the file system stores times finer than a second.
        const QDateTime stamp
            = QDateTime::currentDateTime().addDays(-3).addMSecs(-QDateTime::currentDateTime().time().msec());
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        const QString destination = m_dir.filePath(QStringLiteral("copy.bin"));
        // Being longer than the source, any tail left by writing without truncating would make the
        // content comparison fail.
        TestFiles::write(destination, QByteArray(100000, 'x')); // replaced, not appended to

        QVERIFY(FileCopy::copyKeepingDate(source, destination));
        QCOMPARE(TestFiles::read(destination), content);
        QCOMPARE(QFileInfo(destination).lastModified(), stamp);
    }

    void copyFromAMissingSourceCreatesNothing()
    {
        const QString source = m_dir.filePath(QStringLiteral("missing"));
        const QString destination = m_dir.filePath(QStringLiteral("never.bin"));
        // Result converts to false on failure and carries the message in error.
        const FileCopy::Result result = FileCopy::copyKeepingDate(source, destination);
        QVERIFY(!result);
        // The message names the source; the system's reason follows the colon and is not checked
        // here.
        QVERIFY2(result.error.startsWith(u"Soubor „%1“ nelze přečíst: "_qs.arg(source)), qPrintable(result.error));
        QVERIFY(!QFile::exists(destination));
    }

    void aCopyFailingHalfWayLeavesTheDestinationAsItWas_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addRow("replacing a file") << true;
        QTest::addRow("new file") << false;
    }
    void aCopyFailingHalfWayLeavesTheDestinationAsItWas()
    {
        QFETCH(bool, existing);
        // 300000 bytes against the 100000-byte limit below, so the write fails after part of the
        // data.
        const QString source = TestFiles::write(m_dir.filePath(QStringLiteral("large.bin")), QByteArray(300000, 'n'));
        const QTemporaryDir folder;
        const QString destination = folder.filePath(QStringLiteral("copy.bin"));
        const QDateTime stamp = QDateTime::currentDateTime().addDays(-9).addMSecs(-QTime::currentTime().msec());
        if (existing) {
            QFile old(TestFiles::write(destination, "the order's own copy"));
            QVERIFY(old.open(QIODevice::ReadWrite));
            QVERIFY(old.setFileTime(stamp, QFileDevice::FileModificationTime));
        }

        FileCopy::Result result;
        {
            // Scoped to the copy alone, so the reads and listing afterwards are not limited.
            const FileSizeLimit fullDisk(100000);
            result = FileCopy::copyKeepingDate(source, destination);
        }

        // A replaced file must keep both its content and its modification time.
        if (existing) {
            QCOMPARE(TestFiles::read(destination), QByteArray("the order's own copy"));
            QCOMPARE(QFileInfo(destination).lastModified(), stamp);
        }
        // No partial copy left behind under any name.
        const QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Hidden entries are listed too, so a dot-named partial file would be caught.
        QCOMPARE(left, existing ? QStringList({QStringLiteral("copy.bin")}) : QStringList());
        // The reason is the system's, as a full disk would give its own.
        const QString reason = QString::fromStdString(std::error_code(EFBIG, std::generic_category()).message());
        // The closing note about the original appears only when a file was being replaced.
        QCOMPARE(result.error,
            u"Soubor „%1“ nelze zapsat: %2."_qs.arg(destination, reason)
                + (existing ? u" Původní soubor zůstal beze změny."_qs : QString()));
    }

    void aLinkAtTheDestinationIsReplacedNotWrittenThrough_data()
    {
        QTest::addColumn<bool>("pointsAtAFile");
        QTest::addRow("link to a file") << true;
        QTest::addRow("link to nothing yet") << false;
    }
    void aLinkAtTheDestinationIsReplacedNotWrittenThrough()
    {
        QFETCH(bool, pointsAtAFile);
        const QTemporaryDir folder;
        const QString elsewhere = folder.filePath(QStringLiteral("elsewhere.txt"));
        if (pointsAtAFile)
            TestFiles::write(elsewhere, "not the order's");
        const QString source = TestFiles::write(m_dir.filePath(QStringLiteral("drawing.txt")), "drawing");
        const QString destination = folder.filePath(QStringLiteral("planted.txt"));
        // destination becomes a symbolic link; with pointsAtAFile false it dangles.
        QVERIFY(QFile::link(elsewhere, destination));

        QVERIFY(FileCopy::copyKeepingDate(source, destination));

        // The link itself is replaced by a regular file, and the file it pointed to is neither
        // written nor created.
        QVERIFY(!QFileInfo(destination).isSymLink());
        QCOMPARE(TestFiles::read(destination), QByteArray("drawing"));
        QCOMPARE(QFileInfo::exists(elsewhere), pointsAtAFile);
        if (pointsAtAFile)
            QCOMPARE(TestFiles::read(elsewhere), QByteArray("not the order's"));
    }

    void copyOntoItselfKeepsTheFile()
    {
        const QString file = TestFiles::write(m_dir.filePath(QStringLiteral("same.bin")), "content");
        // The "/./" spelling names the same file by a different string; the copy still succeeds
        // and the content survives.
        QVERIFY(FileCopy::copyKeepingDate(file, m_dir.path() + QStringLiteral("/./same.bin")));
        QCOMPARE(TestFiles::read(file), QByteArray("content"));
    }

    void runWaitsForTheProgram()
    {
        const QString marker = m_dir.filePath(QStringLiteral("ran"));
        // The whole command is one string; the marker is written only after the delay, so reading
        // it right away shows that run waited.
        QVERIFY(Process::run(QStringLiteral("sh -c \"sleep 0.2; echo done > '%1'\"").arg(marker),
            Process::Wait::UntilEnded, Process::Window::Hidden));
        QCOMPARE(TestFiles::read(marker), QByteArray("done\n"));
        // A missing program gives false both when waiting and when not.
        QVERIFY(!Process::run(QStringLiteral("/no/such/program"), Process::Wait::UntilEnded));
        QVERIFY(!Process::run(QStringLiteral("/no/such/program"), Process::Wait::No));
    }

    void shellOpenHandsTheFileToTheDesktop()
    {
        const ShellOpenRecorder desktop;
        // Spaces, non-ASCII letters and 200 extra characters test that the name reaches the
        // desktop whole.
        const QString document
            = m_dir.filePath(QStringLiteral("dlouhý název dokumentu %1.pdf").arg(QString(200, u'x')));
        TestFiles::write(document, "%PDF");
        QVERIFY(ShellOpen::open(document));
        // Polls, as the recorder may learn of the open only after events are handled.
        QTRY_COMPARE(desktop.opened(), document);
    }
};

QTEST_MAIN(CommonHelpersTest)
#include "CommonHelpersTest.moc"
