/*
 * Runs UpdateCheck::run end to end against a LoopbackHttpServer that serves the update files, with
 * VORLANY_UPDATE_URL pointed at it for the whole test case and a fresh TempAppDir for each test.
 * Each test puts a version file or installer on the server, may answer the modal busy window, and
 * then checks three things: what run returns, which messages MessageHook recorded, and that no
 * BusyWindow is still visible. The trigger decides how loud a failure is: a start-up check stays
 * quiet or reports no new version, while a menu check names the problem.
 */
#include "LoopbackHttpServer.h"
#include "ModalAnswer.h"
#include "ScopedEnv.h"
#include "TempAppDir.h"
#include "TestFiles.h"

#include "common/MessageHook.h"
#include "update/BusyWindow.h"
#include "update/UpdateCheck.h"
#include "update/WaitingGradient.h"
#include "widgets/QuestionDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QtTest>

using Response = LoopbackHttpServer::Response;

// Needed so Trigger can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(UpdateCheck::Trigger)

class UpdateCheckTest : public QObject {
    Q_OBJECT

private:
    // Builds a version file with an empty first line and the program line second; "2099-01-01
    // 00:00:00" becomes "\r\nsorbik.exe 2099-01-01 00:00:00.000\r\n".
    static QByteArray versionFile(const QByteArray& timestamp) { return "\r\nsorbik.exe " + timestamp + ".000\r\n"; }
    // Serves the version file at once, under the path that the base address in m_base ends in.
    void publish(const QByteArray& timestamp)
    {
        m_server.set(QStringLiteral("/soubory/obnovtar.ver"), Response::ok(versionFile(timestamp)));
    }
    // The busy window is a top-level window the test holds no pointer to, so every top-level
    // widget is scanned; a null result after run is how tests prove the window was hidden again.
    static BusyWindow* visibleBusyWindow()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* busy = qobject_cast<BusyWindow*>(window); busy && busy->isVisible())
                return busy;
        }
        return nullptr;
    }

    // Lives for the whole test case, so the URL stored in m_base stays valid.
    LoopbackHttpServer m_server;
    // Set once in initTestCase, after m_server exists, and kept until the test object goes away;
    // tests that need another address shadow it with a local ScopedEnv.
    std::unique_ptr<ScopedEnv> m_base;
    // Replaced in init and dropped in cleanup, so each test starts with an empty application
    // directory.
    std::unique_ptr<TempAppDir> m_appDir;

private slots:
    void initTestCase()
    {
        m_base = std::make_unique<ScopedEnv>("VORLANY_UPDATE_URL", m_server.url("/soubory/").toUtf8());
    }
    void init() { m_appDir = std::make_unique<TempAppDir>(); }
    void cleanup() { m_appDir.reset(); }

    void busyWindowMovesWhileTheServerIsAsked()
    {
        // The server answers only once the test has seen the busy window move: the window moves
        // for as long as the transfer lasts, however slowly this machine runs.
        const QString path = QStringLiteral("/soubory/obnovtar.ver");
        m_server.set(path, Response::held(versionFile("2000-01-01 00:00:00")));
        // Number of distinct gradient positions the test must see before the server may answer.
        constexpr int kMoves = 5;
        // A program file modified now is newer than the published 2000-01-01, so the check finds
        // no new version.
        TestFiles::write(m_appDir->filePath(QStringLiteral("sorbik.exe")), "MZ"); // modified now
        QWidget owner;
        QuestionDialog question(QStringLiteral("Tarmek05"), &owner);
        MessageHook hook;
        QStringList texts;
        QSet<int> positions;
        QTimer watch;
        // Every 10 ms, records the label text and the gradient position; the QSet counts only
        // distinct positions, so five entries prove the gradient actually moved before the held
        // reply is released.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (BusyWindow* busy = visibleBusyWindow()) {
                texts << busy->findChild<QLabel*>(QStringLiteral("Label1"))->text();
                positions << busy->findChild<WaitingGradient*>(QStringLiteral("JvWaitingGradient1"))->position();
                if (positions.size() == kMoves)
                    m_server.release(path);
            }
        });
        watch.start(10);

        // run returns false here because no installer was started.
        QVERIFY(!UpdateCheck::run(question, &owner, UpdateCheck::Trigger::StartUp));
        QVERIFY(!visibleBusyWindow());
        QVERIFY(!texts.isEmpty());
        QCOMPARE(texts.constFirst(), u"Vorlany - kontrola nové verze"_qs);
        // On failure the message shows how many distinct positions were seen.
        QVERIFY2(positions.size() >= kMoves, qPrintable(QString::number(positions.size())));
        // Exactly one message, shown through the QuestionDialog passed to run, so it carries that
        // dialog's title.
        QCOMPARE(hook.shown().size(), 1);
        QCOMPARE(hook.shown().at(0).kind, QStringLiteral("question"));
        QCOMPARE(hook.shown().at(0).title, QStringLiteral("Tarmek05"));
        QCOMPARE(hook.shown().at(0).text, u"Není nová verze."_qs);
    }

    void newVersionStartsTheInstaller()
    {
        // No sorbik.exe is written, and a 2099 version is newer than any installed time, so the
        // installer is fetched.
        publish("2099-01-01 00:00:00");
        const QString ran = m_appDir->filePath(QStringLiteral("installer ran"));
        // The installer is a shell script that creates a marker file, which shows it was actually
        // started.
        m_server.set(
            QStringLiteral("/soubory/obnovtar.exe"), Response::ok("#!/bin/sh\ntouch '" + ran.toUtf8() + "'\n"));
        QWidget owner;
        QuestionDialog question(QStringLiteral("Tarmek05"), &owner);
        MessageHook hook;
        // From the menu, run returns true once the installer has been started.
        QVERIFY(UpdateCheck::run(question, &owner, UpdateCheck::Trigger::Menu));
        QCOMPARE(
            hook.texts(), QStringList({u"Nyní bude aktualizován modul Vorlany.\nBude proveden restart programu!"_qs}));
        // The marker may appear only after run has returned, so QTRY polls for it.
        QTRY_VERIFY(QFile::exists(ran));
    }

    void installerThatCannotStartKeepsTheProgram()
    {
        publish("2099-01-01 00:00:00");
        // A page some proxy answered with, stored as the installer.
        m_server.set(QStringLiteral("/soubory/obnovtar.exe"), Response::ok("<html><body>Přihlaste se</body></html>\n"));
        QWidget owner;
        QuestionDialog question(QStringLiteral("Tarmek05"), &owner);
        MessageHook hook;
        QVERIFY(!UpdateCheck::run(question, &owner, UpdateCheck::Trigger::StartUp));
        QCOMPARE(hook.texts(),
            QStringList({u"Nyní bude aktualizován modul Vorlany.\nBude proveden restart programu!"_qs,
                u"Instalační program %1 se nepodařilo spustit. Program pokračuje v dosavadní verzi."_qs.arg(
                    m_appDir->filePath(QStringLiteral("obnovtar.exe")))}));
    }

    // An unreachable server gives the plain no-new-version message at start-up, but is named
    // explicitly when the check came from the menu.
    void unreachableServerIsNamedOnlyWhenAsked_data()
    {
        QTest::addColumn<UpdateCheck::Trigger>("trigger");
        QTest::addColumn<QString>("text");
        QTest::addRow("start-up") << UpdateCheck::Trigger::StartUp << u"Není nová verze."_qs;
        QTest::addRow("menu") << UpdateCheck::Trigger::Menu
                              << u"Server aktualizací se nepodařilo zastihnout (obnovtar.ver)."_qs;
    }
    void unreachableServerIsNamedOnlyWhenAsked()
    {
        QFETCH(UpdateCheck::Trigger, trigger);
        QFETCH(QString, text);
        // Nothing listens on port 1 of loopback, so the connection fails at once; this local
        // ScopedEnv overrides m_base for this test only.
        const ScopedEnv env("VORLANY_UPDATE_URL", "http://127.0.0.1:1/soubory/");
        QWidget owner;
        QuestionDialog question(QStringLiteral("Tarmek05"), &owner);
        MessageHook hook;
        QVERIFY(!UpdateCheck::run(question, &owner, trigger));
        QCOMPARE(hook.texts(), QStringList({text}));
    }

    // All three ways of cancelling from the menu report the cancellation; Esc at start-up shows
    // nothing.
    void busyWindowGivesTheCheckUp_data()
    {
        QTest::addColumn<UpdateCheck::Trigger>("trigger");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("texts");
        const QStringList cancelled {u"Kontrola verze byla zrušena."_qs};
        QTest::addRow("Zrušit clicked, from the menu") << UpdateCheck::Trigger::Menu << "click" << cancelled;
        QTest::addRow("space on the focused Zrušit") << UpdateCheck::Trigger::Menu << "space" << cancelled;
        QTest::addRow("Esc, from the menu") << UpdateCheck::Trigger::Menu << "escape" << cancelled;
        QTest::addRow("Esc, at start-up: quiet") << UpdateCheck::Trigger::StartUp << "escape" << QStringList();
    }
    void busyWindowGivesTheCheckUp()
    {
        QFETCH(UpdateCheck::Trigger, trigger);
        QFETCH(QString, how);
        QFETCH(QStringList, texts);
        // A version file that would take minutes, a byte at a time.
        m_server.set(QStringLiteral("/soubory/obnovtar.ver"),
            Response::trickled("\r\nsorbik.exe 2099-01-01 00:00:00.000\r\n", 1000));
        QWidget owner;
        QuestionDialog question(QStringLiteral("Tarmek05"), &owner);
        MessageHook hook;
        // ModalAnswer's callback receives the modal window that run opens, which must be the busy
        // window with its cancel button.
        const ModalAnswer answer([&how](QWidget* modal) {
            QVERIFY(qobject_cast<BusyWindow*>(modal));
            auto* cancel = modal->findChild<QPushButton*>(QStringLiteral("cancelButton"));
            QVERIFY(cancel);
            QCOMPARE(cancel->text(), u"Zrušit"_qs);
            if (how == u"click") {
                QTest::mouseClick(cancel, Qt::LeftButton);
            } else {
                // Key presses go to the focused widget, so the test waits until the cancel button
                // has focus.
                QTRY_COMPARE(QApplication::focusWidget(), cancel);
                QTest::keyClick(QApplication::focusWidget(), how == u"space" ? Qt::Key_Space : Qt::Key_Escape);
            }
        });
        QVERIFY(!UpdateCheck::run(question, &owner, trigger));
        QVERIFY(answer.succeeded());
        QCOMPARE(hook.texts(), texts);
        QVERIFY(!visibleBusyWindow());
        // Cancelling leaves no files behind, partial version file included; Hidden also counts dot
        // files.
        QCOMPARE(QDir(m_appDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void anErrorLeavesNoBusyWindow()
    {
        // Plain http on a host other than loopback, which VersionCheck::baseAddress rejects with
        // std::runtime_error; the exception must pass through run, leaving no busy window and no
        // message.
        const ScopedEnv env("VORLANY_UPDATE_URL", "http://aktualizace.example.cz/soubory/");
        QWidget owner;
        QuestionDialog question(QStringLiteral("Tarmek05"), &owner);
        MessageHook hook;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, UpdateCheck::run(question, &owner, UpdateCheck::Trigger::Menu));
        QVERIFY(!visibleBusyWindow());
        QCOMPARE(hook.texts(), QStringList());
    }
};

QTEST_MAIN(UpdateCheckTest)
#include "UpdateCheckTest.moc"
