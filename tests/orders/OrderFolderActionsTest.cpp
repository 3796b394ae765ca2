/*
 * Drives OrderFolderActions against a throwaway application folder and a temporary tree. The tree
 * holds an order base folder "zakazky" with order "2026-001" and a source folder "zdroj". Each
 * action gets a folder chooser from actions() that records the start folder it was offered, moves
 * the current directory and returns a fixed answer. MessageHook queues the answers to questions
 * and collects every message shown. The tests check what lands in the order folder, which messages
 * came in which order, and the folder remembered in Vorlany.ini under TForm1. They also check that
 * the current directory ends back at the application directory and that the shared FormStateStore
 * ends on the program's own .INI file.
 */
#include "FileSizeLimit.h"
#include "ShellOpenRecorder.h"
#include "TempAppDir.h"
#include "TestFiles.h"

#include "common/AppDir.h"
#include "common/FormStateStore.h"
#include "common/IniFile.h"
#include "common/MessageHook.h"
#include "orders/OrderFolderActions.h"
#include "widgets/Guarded.h"
#include "widgets/QuestionDialog.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

class OrderFolderActionsTest : public QObject {
    Q_OBJECT

private:
    // Answers like the user would and, like the file dialogs of some desktops, leaves the current
    // directory where the user browsed.
    OrderFolderActions actions(const QString& answer)
    {
        // The chooser receives the folder the action wants to start in; an empty answer stands for
        // a cancelled dialog, as theNextAddStartsWhereTheLastFileCameFromAlsoAfterAFailedCopy uses
        // it.
        return OrderFolderActions(m_store, nullptr, [this, answer](const QString& startFolder) {
            m_startFolders << startFolder;
            QDir::setCurrent(file(QStringLiteral("zdroj")));
            return answer;
        });
    }

    // Paths inside the temporary tree, usable only between init() and cleanup().
    QString file(const QString& name) const { return m_files->filePath(name); }
    QString base() const { return file(QStringLiteral("zakazky")); }

    // Reads the folder the actions keep for the next dialog; "none" comes back when the key was
    // never written, which anOrderWithoutFolder relies on.
    static QString rememberedFolder()
    {
        return IniFile(AppDir::file(QStringLiteral("Vorlany.ini")))
            .readString(QStringLiteral("TForm1"), QStringLiteral("OpenDialog1InitialDir"), QStringLiteral("none"));
    }

    // Both sides are made canonical so a symlinked temporary folder or differing spelling of the
    // same folder does not make equal folders compare unequal.
    static QString currentDirectory() { return QFileInfo(QDir::currentPath()).canonicalFilePath(); }
    static QString applicationDirectory() { return QFileInfo(AppDir::path()).canonicalFilePath(); }

    // %1 takes the bare file name, not its path.
    static inline const QString kReplaceQuestion
        = QStringLiteral("V adresáři zakázky už je soubor „%1“. Nahradit ho vybraným souborem?");

    std::unique_ptr<TempAppDir> m_appDir;
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<MessageHook> m_hook;
    // One store shared by every actions() object of a test; the tests check that each action
    // leaves it on the form-state file with section TForm1.
    FormStateStore m_store {QStringLiteral("TForm1")};
    // Start folders offered to the chooser, in call order; cleared in init().
    QStringList m_startFolders;

private slots:
    void init()
    {
        m_appDir = std::make_unique<TempAppDir>();
        m_files = std::make_unique<QTemporaryDir>();
        // mkpath creates the whole chain, so the base folder "zakazky" exists as well as the order
        // folder.
        QVERIFY(QDir().mkpath(file(QStringLiteral("zakazky/2026-001"))));
        QVERIFY(QDir().mkpath(file(QStringLiteral("zdroj"))));
        m_hook = std::make_unique<MessageHook>();
        m_startFolders.clear();
    }
    void cleanup()
    {
        m_hook.reset();
        // The current directory goes back before the folders it may stand in go.
        m_appDir.reset();
        m_files.reset();
    }

    void addFileReplacesTheOrdersCopyKeepingTheDate()
    {
        QByteArray content;
        // 20000 bytes of varied values, so a truncated or shifted copy would not compare equal.
        for (int i = 0; i < 20000; ++i)
            content.append(char(i * 13));
        const QString source = TestFiles::write(file(QStringLiteral("zdroj/výkres.pdf")), content);
        // Three days back with the current millisecond count subtracted, so the stamp is unlikely
        // to carry sub-second parts a file system might drop.
        const QDateTime stamp = QDateTime::currentDateTime().addDays(-3).addMSecs(-QTime::currentTime().msec());
        {
            // The scope closes the file before the copy reads it.
            QFile f(source);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        const QString target = TestFiles::write(file(QStringLiteral("zakazky/2026-001/výkres.pdf")), "older drawing");

        // Answers the replace question that the existing target brings up.
        m_hook->queueAnswer(QuestionDialog::Yes);
        // A base ending in a slash must still reach the same order folder.
        actions(source).addFile(base() + u'/', QStringLiteral("2026-001"));

        QCOMPARE(m_startFolders, QStringList({QString()})); // nothing remembered yet
        QCOMPARE(TestFiles::read(target), content);
        // The copy carries the source's modification time, not the time of copying.
        QCOMPARE(QFileInfo(target).lastModified(), stamp);
        // The replace question comes first, then "soubor přenesen"; nothing else is shown.
        QCOMPARE(m_hook->texts(), QStringList({kReplaceQuestion.arg(u"výkres.pdf"_qs), u"soubor přenesen"_qs}));
        // The source's folder is remembered for the next dialog.
        QCOMPARE(rememberedFolder(), file(QStringLiteral("zdroj")));
        // Although the chooser moved the current directory to "zdroj", the action ends with it
        // back in the application directory.
        QCOMPARE(currentDirectory(), applicationDirectory());
        // The store is back on the form-state file.
        QCOMPARE(m_store.filePath(), AppDir::file(AppDir::programName() + QStringLiteral(".INI")));
        QCOMPARE(m_store.section(), QStringLiteral("TForm1"));
    }

    void theNextAddStartsWhereTheLastFileCameFromAlsoAfterAFailedCopy()
    {
        const QString other = file(QStringLiteral("jinde"));
        QVERIFY(QDir().mkpath(other));
        const QString source = TestFiles::write(other + QStringLiteral("/plan.txt"), "plan");
        // A folder of that name in the order's folder cannot be replaced by a file.
        QVERIFY(QDir().mkpath(file(QStringLiteral("zakazky/2026-001/plan.txt"))));

        // A folder in the way brings no replace question: the only message is the error.
        actions(source).addFile(base(), QStringLiteral("2026-001"));
        QCOMPARE(m_hook->shown().size(), 1);
        QCOMPARE(m_hook->shown().at(0).kind, QStringLiteral("error"));
        QVERIFY(m_hook->shown().at(0).text.startsWith(
            u"Soubor „%1“ "_qs.arg(file(QStringLiteral("zakazky/2026-001/plan.txt")))));
        // The folder is remembered although the copy failed.
        QCOMPARE(rememberedFolder(), other);

        actions(QString()).addFile(base(), QStringLiteral("2026-001")); // the user cancels
        // The first dialog got an empty start folder, the second the folder remembered by the
        // failed attempt.
        QCOMPARE(m_startFolders, QStringList({QString(), other}));
        // Cancelling adds no message.
        QCOMPARE(m_hook->shown().size(), 1);
    }

    void aFileOfTheSameNameStaysUnlessTheUserSaysReplace()
    {
        const QString source = TestFiles::write(file(QStringLiteral("zdroj/nabídka.pdf")), "new offer");
        const QString target = TestFiles::write(file(QStringLiteral("zakazky/2026-001/nabídka.pdf")), "signed offer");

        // Declining must leave the signed copy as it was.
        m_hook->queueAnswer(QuestionDialog::No);
        actions(source).addFile(base(), QStringLiteral("2026-001"));

        QCOMPARE(m_hook->texts(), QStringList({kReplaceQuestion.arg(u"nabídka.pdf"_qs)}));
        QCOMPARE(TestFiles::read(target), QByteArray("signed offer"));
        // The source folder is remembered even though nothing was copied.
        QCOMPARE(rememberedFolder(), file(QStringLiteral("zdroj")));
    }

    void aFullDiskKeepsTheOrdersFileAndSaysSo()
    {
        // 300000 bytes against a limit of 100000, so the write cannot complete.
        const QString source = TestFiles::write(file(QStringLiteral("zdroj/výkres.pdf")), QByteArray(300000, 'v'));
        const QString target = TestFiles::write(file(QStringLiteral("zakazky/2026-001/výkres.pdf")), "older drawing");
        // Taken before the attempt, to prove the failed copy left the target's time alone.
        const QDateTime stamp = QFileInfo(target).lastModified();

        m_hook->queueAnswer(QuestionDialog::Yes);
        {
            // Scoped so the limit ends before the checks below read any file.
            const FileSizeLimit fullDisk(100000);
            actions(source).addFile(base(), QStringLiteral("2026-001"));
        }

        QCOMPARE(TestFiles::read(target), QByteArray("older drawing"));
        QCOMPARE(QFileInfo(target).lastModified(), stamp);
        // Hidden files are listed too, so a partial or temporary copy left beside the target would
        // show up here.
        QCOMPARE(QDir(file(QStringLiteral("zakazky/2026-001"))).entryList(QDir::Files | QDir::Hidden),
            QStringList({u"výkres.pdf"_qs}));
        // Message one is the replace question, message two the error.
        QCOMPARE(m_hook->shown().size(), 2);
        QCOMPARE(m_hook->shown().at(1).kind, QStringLiteral("error"));
        const QString error = m_hook->shown().at(1).text;
        // The middle of the text, between the file name and the closing sentence, is not checked;
        // QVERIFY2 prints the whole text on failure.
        QVERIFY2(error.startsWith(u"Soubor „%1“ nelze zapsat: "_qs.arg(target)), qPrintable(error));
        QVERIFY2(error.endsWith(u" Původní soubor zůstal beze změny."_qs), qPrintable(error));
    }

    void anUnwritableRememberedFolderStopsTheCopy()
    {
        // Not a file, so it cannot be written.
        QVERIFY(QDir().mkpath(m_appDir->filePath(QStringLiteral("Vorlany.ini"))));
        const QString source = TestFiles::write(file(QStringLiteral("zdroj/a.txt")), "a");

        // Expected to yield false from guarded(); the only message is the write error for
        // Vorlany.ini and the file is not copied.
        QVERIFY(!guarded([&] { actions(source).addFile(base(), QStringLiteral("2026-001")); }));

        QCOMPARE(m_hook->shown().size(), 1);
        QCOMPARE(m_hook->shown().at(0).kind, QStringLiteral("error"));
        QCOMPARE(m_hook->shown().at(0).text,
            QStringLiteral("Unable to write to %1.").arg(m_appDir->filePath(QStringLiteral("Vorlany.ini"))));
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("zakazky/2026-001/a.txt"))));
        // Even on this failure the store is left on the form-state file.
        QCOMPARE(m_store.filePath(), AppDir::file(AppDir::programName() + QStringLiteral(".INI")));
    }

    void openDocumentStartsInTheOrderFolderAndHandsTheChoiceToTheDesktop()
    {
        // Catches the document handed to the desktop, read back through opened().
        const ShellOpenRecorder desktop;
        const QString document = TestFiles::write(file(QStringLiteral("zakazky/2026-001/nabídka.pdf")), "%PDF");

        // The chooser returns the document itself, as if the user picked it.
        actions(document).openDocument(base(), QStringLiteral("2026-001"));

        // openDocument starts the dialog in the order's own folder, not in a remembered one.
        QCOMPARE(m_startFolders, QStringList({file(QStringLiteral("zakazky/2026-001"))}));
        // QTRY_COMPARE because the hand-over may arrive after openDocument returns.
        QTRY_COMPARE(desktop.opened(), document);
        QCOMPARE(m_hook->texts(), QStringList());
        QCOMPARE(currentDirectory(), applicationDirectory());
    }

    void anOrderWithoutFolder_data()
    {
        QTest::addColumn<QString>("baseFolder"); // in the temporary folder; empty: none given
        QTest::addColumn<QString>("number");
        // false passes no order number at all (nullopt), as when no order is current.
        QTest::addColumn<bool>("current");
        QTest::addRow("folder missing") << "zakazky"
                                        << "2026-002" << true;
        QTest::addRow("empty base folder") << ""
                                           << "2026-001" << true;
        // The base is the temporary folder itself, so "zakazky/2026-001" names a real folder
        // reached through a separator.
        QTest::addRow("separator in the number") << "."
                                                 << "zakazky/2026-001" << true;
        QTest::addRow("backslash in the number") << "zakazky"
                                                 << "x\\y" << true;
        // ".." from "zakazky" is the temporary folder, which exists.
        QTest::addRow("dot dot") << "zakazky"
                                 << ".." << true;
        QTest::addRow("no current order") << "zakazky"
                                          << "" << false;
    }
    void anOrderWithoutFolder()
    {
        QFETCH(QString, baseFolder);
        QFETCH(QString, number);
        QFETCH(bool, current);
        // Every folder the rule refuses exists, so only the rule can refuse it.
        QVERIFY(QDir().mkdir(file(QStringLiteral("zakazky/x\\y"))));
        // An empty column gives a null base folder.
        const QString folder = baseFolder.isEmpty() ? QString() : file(baseFolder);
        const std::optional<QString> order = current ? std::optional(number) : std::nullopt;
        const QString source = TestFiles::write(file(QStringLiteral("zdroj/a.txt")), "a");

        // Both actions get the same arguments and each must show the same message.
        actions(source).openDocument(folder, order);
        actions(source).addFile(folder, order);

        QCOMPARE(m_hook->texts(), QStringList(2, u"pro tuto zakázku není adresář"_qs));
        // Neither action reached the chooser or wrote a remembered folder.
        QCOMPARE(m_startFolders, QStringList());
        QCOMPARE(rememberedFolder(), QStringLiteral("none"));
    }
};

QTEST_MAIN(OrderFolderActionsTest)
#include "OrderFolderActionsTest.moc"
