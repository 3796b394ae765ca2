/*
 * Drives the main window end to end through Qt Test: each test writes a connection ini into a
 * fresh application directory, builds a Connection and a MainWindow on it, starts or shows the
 * window, and checks the texts caught by MessageHook, widgets found by object name and, where a
 * test database is reachable, rows on the server. A loopback HTTP server, reached through
 * VORLANY_UPDATE_URL, answers the version checks, and the once-a-day marker file decides whether a
 * start asks it. Tests that need the database return early through REQUIRE_TEST_DB and use random
 * numbers so runs sharing the server do not collide.
 */
#include "DatasetValues.h"
#include "LoopbackHttpServer.h"
#include "ModalAnswer.h"
#include "QueuedScanner.h"
#include "ScopedEnv.h"
#include "TempAppDir.h"
#include "TestDb.h"
#include "TestFiles.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "common/AppDir.h"
#include "common/IniFile.h"
#include "common/MessageHook.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/WorkstationLock.h"
#include "documents/DocumentStore.h"
#include "documents/DocumentsWindow.h"
#include "documents/ScanJournal.h"
#include "documents/ScanRecoveryDialog.h"
#include "grid/DatasetGrid.h"
#include "orders/OrderList.h"
#include "partners/AddressBook.h"
#include "partners/PartnerPicker.h"
#include "widgets/ChangeHistoryDialog.h"
#include "widgets/ChangeListModel.h"
#include "widgets/ErrorBox.h"
#include "widgets/QuestionDialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using Response = LoopbackHttpServer::Response;

// Each private slot is a Qt Test case: initTestCase runs once, init and cleanup run around every
// case, and a slot ending in _data feeds rows to the case of the same name.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // The main window's scanner; these tests scan nothing.
    QueuedScanner m_scanner;

    // Puts the given lines under a [LogON] section header and writes them as UTF-8 to Velnor.INI
    // in the test's application directory, so a test passes every key it needs in one string.
    void writeConnectionIni(const QString& lines)
    {
        TestFiles::write(m_appDir->filePath(QStringLiteral("Velnor.INI")), ("[LogON]\n" + lines).toUtf8());
    }

    // The lock names live on the server, which other test runs may share.
    static QString uniqueWorkstation()
    {
        // A 32-bit random value as eight lower-case hex digits after 't'; for example 3054 gives
        // t00000bee. The same form also serves these tests as an order number, an ICO and part of
        // a table name.
        return QStringLiteral("t%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
    }

    // Builds the IP, SQLport, User and Password keys from server settings but takes the port
    // separately, so a test can shift it; the password is written in double quotes.
    static QString serverLines(const Connection::Settings& server, int port)
    {
        return QStringLiteral("IP=%1\nSQLport=%2\nUser=%3\nPassword=\"%4\"\n")
            .arg(server.host)
            .arg(port)
            .arg(server.user, server.password);
    }

    // velnor.ini for the test server under a workstation number of the test's own.
    void configureTestServer()
    {
        const Connection::Settings server = TestDb::serverSettings();
        // The workstation number is random, so two runs never ask for the same lock name on the
        // shared server.
        writeConnectionIni(serverLines(server, server.port) + QStringLiteral("CisloPC=") + uniqueWorkstation());
    }

    // The once-a-day marker in the current directory, which is the application directory.
    QString markerFile() const { return m_appDir->filePath(QStringLiteral("vorlany.ini")); }
    // Stores the day as yyyyMMdd under [Dnes] Datum with CRLF line ends; a marker dated yesterday
    // makes the next start run the daily check, and today's date makes it skip.
    void writeMarker(const QDate& day)
    {
        TestFiles::write(markerFile(), "[Dnes]\r\nDatum=" + day.toString(u"yyyyMMdd").toLatin1() + "\r\n");
    }
    // Counts the requests for obnovtar.ver that the update server has received so far; tests
    // compare differences, because the server lives for the whole run and still holds requests
    // made by earlier tests.
    qsizetype versionRequests() const
    {
        const QList<LoopbackHttpServer::Request> requests = m_updateServer.requests();
        return std::count_if(requests.begin(), requests.end(),
            [](const LoopbackHttpServer::Request& r) { return r.path == u"/soubory/obnovtar.ver"; });
    }

    // Replaced by init before every test and reset by cleanup, so no test sees files another one
    // wrote.
    std::unique_ptr<TempAppDir> m_appDir;
    // Shared by all tests; a path set by one test, such as the installer download, is still
    // answered in later tests.
    LoopbackHttpServer m_updateServer;
    std::unique_ptr<ScopedEnv> m_updateBase;

private slots:
    // The version file names sorbik.exe with a 1900 date, older than the file init writes, so a
    // check finds no newer release unless a test deletes sorbik.exe.
    void initTestCase()
    {
        Application::applyTheme(*qApp);
        // Every version request the program makes then lands on m_updateServer under /soubory/,
        // which is how versionRequests can count them.
        m_updateBase = std::make_unique<ScopedEnv>("VORLANY_UPDATE_URL", m_updateServer.url("/soubory/").toUtf8());
        m_updateServer.set(
            QStringLiteral("/soubory/obnovtar.ver"), Response::ok("\r\nsorbik.exe 1900-01-01 00:00:00.000\r\n"));
    }
    // Runs before every test case and gives it a new application directory with today's marker and
    // an sorbik.exe.
    void init()
    {
        m_appDir = std::make_unique<TempAppDir>();
        // The directory is made current because the marker file is looked up in the current
        // directory.
        QVERIFY(QDir::setCurrent(m_appDir->path()));
        // Today's check has run, unless a test says otherwise.
        writeMarker(QDate::currentDate());
        // No sorbik.exe counts as the oldest release; this one is "now".
        TestFiles::write(m_appDir->filePath(QStringLiteral("sorbik.exe")), "MZ");
    }
    // Destroying the directory after each test removes the ini, marker and any files the window
    // saved.
    void cleanup() { m_appDir.reset(); }

    // Installing the Czech texts must make Qt's own strings translated, checked here on the
    // platform theme's Cancel button text.
    void qtsOwnDialogTextsAreCzech()
    {
        QVERIFY(Application::installCzechTexts(*qApp));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Zrušit"_qs);
    }

    // Only an upper-case A, or no testovatVerzi key at all, turns on the daily check at start; X
    // also hides the menu item, while lower-case values and an empty value keep the item but skip
    // the check.
    void versionCheckModes_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("menuItemShown");
        QTest::addColumn<bool>("checksDaily");
        QTest::addRow("A") << "testovatVerzi=A\n" << true << true;
        QTest::addRow("X") << "testovatVerzi=X\n" << false << false;
        QTest::addRow("lower-case x") << "testovatVerzi=x\n" << true << false;
        QTest::addRow("lower-case a") << "testovatVerzi=a\n" << true << false;
        QTest::addRow("empty") << "testovatVerzi=\n" << true << false;
        QTest::addRow("missing") << "" << true << true;
    }
    void versionCheckModes()
    {
        QFETCH(QString, line);
        QFETCH(bool, menuItemShown);
        QFETCH(bool, checksDaily);
        // Port 1 on the local host, where nothing accepts the order list's connection.
        writeConnectionIni(QStringLiteral("IP=127.0.0.1\nSQLport=1\n") + line);
        // Without the marker, today's check is due at the first start.
        QVERIFY(QFile::remove(markerFile()));
        const qsizetype requestsBefore = versionRequests();
        // Two starts in a row: with the daily check the first one writes today's marker, so the
        // second finds it and does not ask again.
        for (int start = 0; start < 2; ++start) {
            MessageHook hook;
            Connection connection;
            MainWindow window(connection, m_scanner);
            window.start();
            // Kontrolaverze1 is the menu action that runs the version check by hand.
            QCOMPARE(window.findChild<QAction*>(QStringLiteral("Kontrolaverze1"))->isVisible(), menuItemShown);
            // Only the first start of the day asks the server.
            const bool checked = checksDaily && start == 0;
            // Checked after each start, so with the daily check the count must be 1 after the
            // first start and still 1 after the second.
            QCOMPARE(versionRequests() - requestsBefore, checksDaily ? 1 : 0);
            // The no-newer-release message appears only when this start actually asked the server.
            QCOMPARE(hook.texts().contains(u"Není nová verze."_qs), checked);
            // The check comes before the list, which cannot connect here.
            QVERIFY(hook.texts().constLast().startsWith(u"SQL Error: "_qs));
        }
        // The marker is written only when a check ran at start, so modes without the daily check
        // leave the removed file absent.
        QCOMPARE(QFile::exists(markerFile()), checksDaily);
    }

    // Yesterday's marker makes the check due and, with sorbik.exe deleted, the server's release
    // counts as newer; the download is a shell script that touches a file so the test can see it
    // ran.
    void newerVersionAtStartUpHandsOverToTheInstallerOnceStartUpIsDone()
    {
        writeConnectionIni(QStringLiteral("IP=127.0.0.1\nSQLport=1\n"));
        writeMarker(QDate::currentDate().addDays(-1));
        QVERIFY(QFile::remove(m_appDir->filePath(QStringLiteral("sorbik.exe"))));
        const QString ran = m_appDir->filePath(QStringLiteral("installer ran"));
        m_updateServer.set(
            QStringLiteral("/soubory/obnovtar.exe"), Response::ok("#!/bin/sh\ntouch '" + ran.toUtf8() + "'\n"));
        MessageHook hook;
        Connection connection;
        MainWindow window(connection, m_scanner);
        window.show();
        // The update notice comes first and the list's SQL error second, so start-up finishes
        // before the hand-over; the edit panel stays hidden throughout.
        QCOMPARE(hook.texts().size(), 2);
        QCOMPARE(hook.texts().at(0), u"Nyní bude aktualizován modul Vorlany.\nBude proveden restart programu!"_qs);
        QVERIFY(hook.texts().at(1).startsWith(u"SQL Error: "_qs));
        QVERIFY(window.findChild<QWidget*>(QStringLiteral("Panel1"))->isHidden());
        // QTRY_VERIFY keeps the event loop running, since the installer runs and the window closes
        // after show returns.
        QTRY_VERIFY(QFile::exists(ran));
        QTRY_VERIFY(!window.isVisible());
    }

    // testovatVerzi=a turns off the start-up check, yet the menu action asks the server on every
    // trigger and shows its answer, while the old marker is left byte for byte.
    void menuChecksEveryTimeAndLeavesTheMarkerAlone()
    {
        writeConnectionIni(QStringLiteral("IP=127.0.0.1\nSQLport=1\ntestovatVerzi=a\n"));
        const QByteArray marker = "[Dnes]\r\nDatum=20000101\r\n";
        TestFiles::write(markerFile(), marker);
        MessageHook hook;
        Connection connection;
        MainWindow window(connection, m_scanner);
        window.show();
        const qsizetype requestsBefore = versionRequests();
        // Two triggers must give two requests, one more per run.
        for (int run = 1; run <= 2; ++run) {
            window.findChild<QAction*>(QStringLiteral("Kontrolaverze1"))->trigger();
            QCOMPARE(versionRequests() - requestsBefore, run);
            QCOMPARE(hook.texts().constLast(), u"Není nová verze."_qs);
        }
        QCOMPARE(TestFiles::read(markerFile()), marker);
        QVERIFY(window.isVisible());
    }

    // A directory in the marker's place makes writing it fail; that error must be the only
    // message, the connection is never opened, and the window still shows.
    void markerThatCannotBeWrittenLeavesTheListClosed()
    {
        writeConnectionIni(QStringLiteral("IP=127.0.0.1\nSQLport=1\n"));
        QVERIFY(QFile::remove(markerFile()));
        QVERIFY(QDir().mkdir(markerFile()));
        MessageHook hook;
        Connection connection;
        MainWindow window(connection, m_scanner);
        window.show();
        QCOMPARE(hook.texts(), QStringList({u"Unable to write to "_qs + markerFile() + u"."_qs}));
        QVERIFY(!connection.isOpen());
        QVERIFY(window.findChild<QWidget*>(QStringLiteral("Panel1"))->isHidden());
        QVERIFY(window.isVisible());
    }

    // With no Velnor.INI at all, start falls back to localhost port 3306, user root, an empty
    // password, database velnor, workstation 00 and check mode A.
    void withoutConnectionIniUsesTheDefaults()
    {
        MessageHook hook;
        Connection connection;
        MainWindow window(connection, m_scanner);
        window.start();
        QCOMPARE(connection.settings().host, QStringLiteral("localhost"));
        QCOMPARE(connection.settings().port, 3306);
        QCOMPARE(connection.settings().user, QStringLiteral("root"));
        QCOMPARE(connection.settings().password, QString());
        QCOMPARE(connection.settings().database, QStringLiteral("velnor"));
        QCOMPARE(window.settings().workstation, QStringLiteral("00"));
        QCOMPARE(window.settings().versionCheckMode, QStringLiteral("A"));
    }

    // SQLport=0x0001 is read as a hex number and gives port 1, where nothing listens; the failure
    // must show as one error box starting with SQL Error and leave the grid empty and the edit
    // panel hidden.
    void serverDownShowsTheErrorAndAnEmptyList()
    {
        writeConnectionIni(QStringLiteral("IP=127.0.0.1\nSQLport=0x0001\nCisloPC=7\n"));
        MessageHook hook;
        Connection connection;
        MainWindow window(connection, m_scanner);
        window.show();
        QCOMPARE(connection.settings().port, 1);
        QCOMPARE(window.settings().workstation, QStringLiteral("7"));
        QCOMPARE(hook.shown().size(), 1);
        QCOMPARE(hook.shown().at(0).kind, QStringLiteral("error"));
        QVERIFY2(hook.shown().at(0).text.startsWith(QLatin1String("SQL Error: ")), qPrintable(hook.shown().at(0).text));
        QCOMPARE(window.findChild<DatasetGrid*>(QStringLiteral("DBGrid1"))->model()->rowCount(), 0);
        QVERIFY(window.findChild<QWidget*>(QStringLiteral("Panel1"))->isHidden());
        QVERIFY(window.isVisible());
    }

    void opensTheOrderListOfTheConfiguredServer()
    {
        // The program's own database on the test server; the inserted rows stay there, so later
        // checks pick them out by id.
        TestDb db = TestDb::programDatabase();
        REQUIRE_TEST_DB(db);
        // Inserted as T-2 Škoda, T-1 Zeta, T-3 Škoda; the list must show both Škoda orders, T-2
        // then T-3, before the Zeta order T-1.
        const QList<qint64> ids
            = db.insertRows(QStringLiteral("vorlany"), {QStringLiteral("ZAKAZKA"), QStringLiteral("NAZEVPODNI")},
                {{"T-2", u"Škoda"_qs}, {"T-1", "Zeta"}, {"T-3", u"Škoda"_qs}});
        configureTestServer();
        MessageHook hook;
        Connection connection;
        MainWindow window(connection, m_scanner);
        window.show();
        // On a working server the start must raise no message at all.
        QCOMPARE(hook.texts(), QStringList());
        const Dataset& list = window.orderList().dataset();
        QVERIFY(list.isOpen());
        // The grid shows exactly the rows of the list's dataset.
        QCOMPARE(window.findChild<DatasetGrid*>(QStringLiteral("DBGrid1"))->model()->rowCount(), list.rowCount());
        // Tests running at the same time may have orders of their own there.
        const QStringList listIds = DatasetValues::column(list, u"id");
        const QStringList numbers = DatasetValues::column(list, u"ZAKAZKA");
        QStringList ours;
        // Keeps only rows whose id is one of the inserted ones, in the order the list shows them.
        for (int row = 0; row < list.rowCount(); ++row) {
            if (ids.contains(listIds.at(row).toLongLong()))
                ours << numbers.at(row);
        }
        QCOMPARE(ours, QStringList({"T-2", "T-3", "T-1"}));
    }

    // One row where the window fits in the screen's available area and one where it does not.
    void isCentredOnTheScreenWhenFirstShown_data()
    {
        QTest::addColumn<bool>("fits");
        QTest::addRow("smaller than the screen") << true;
        QTest::addRow("larger than the screen") << false;
    }
    // A window of half the screen must land centred within two pixels, measured on the frame; a
    // larger window is instead pinned to the top-left of the available area.
    void isCentredOnTheScreenWhenFirstShown()
    {
        QFETCH(bool, fits);
        writeConnectionIni(QStringLiteral("IP=127.0.0.1\nSQLport=1\n"));
        MessageHook hook;
        Connection connection;
        MainWindow window(connection, m_scanner);
        const QRect screen = window.screen()->availableGeometry();
        // 200 by 100 pixels beyond the available size, so the window does not fit in either
        // direction.
        window.resize(fits ? screen.size() / 2 : screen.size() + QSize(200, 100));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (fits) {
            QVERIFY2((window.frameGeometry().center() - screen.center()).manhattanLength() <= 2,
                qPrintable(QStringLiteral("%1,%2").arg(window.x()).arg(window.y())));
        } else {
            // Its title bar stays on the screen.
            QCOMPARE(window.frameGeometry().topLeft(), screen.topLeft());
        }
    }

    // Every direct child of Panel1 that is not a label or a button counts as an input and must
    // report a non-empty accessible name; the final check stops an empty panel from passing.
    void everyInputOfTheEditPanelHasAnAccessibleName()
    {
        Connection connection;
        MainWindow window(connection, m_scanner);
        const auto children
            = window.findChild<QWidget*>(QStringLiteral("Panel1"))->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        int inputs = 0;
        for (QWidget* child : children) {
            if (qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child))
                continue;
            ++inputs;
            // A failing check names the widget by its objectName.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(child);
            QVERIFY(accessible);
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(child->objectName()));
        }
        QVERIFY(inputs > 0);
    }

    // Two ways the connection settings can be refused; each row names the key the error text must
    // mention.
    void refusedSettingsLeaveTheListClosed_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("portShift");
        QTest::addColumn<QString>("extraLine");
        // Adding 65536 to the server's port gives the same port modulo 16 bits, so a reader that
        // kept only 16 bits would reach the real server; the value must be refused instead.
        QTest::addRow("port that wraps round to the server's") << "SQLport" << 65536 << "";
        // The character cannot be encoded in Windows-1250, so this CisloPC value must be refused;
        // the port stays correct in this row.
        QTest::addRow("workstation number outside Windows-1250") << "CisloPC" << 0 << u"CisloPC=五\n"_qs;
    }
    void refusedSettingsLeaveTheListClosed()
    {
        QFETCH(QString, key);
        QFETCH(int, portShift);
        QFETCH(QString, extraLine);
        TestDb db;
        REQUIRE_TEST_DB(db);
        const Connection::Settings server = TestDb::serverSettings();
        writeConnectionIni(serverLines(server, server.port + portShift) + extraLine);
        MessageHook hook;
        Connection connection;
        MainWindow window(connection, m_scanner);
        window.show();
        QCOMPARE(hook.shown().size(), 1);
        QCOMPARE(hook.shown().at(0).kind, QStringLiteral("error"));
        const QString text = hook.shown().at(0).text;
        // The error must name the ini file by its full path and the offending key, for example
        // "klíč SQLport".
        QVERIFY2(text.contains(AppDir::file(ConnectionSettings::fileName())) && text.contains(u"klíč "_qs + key),
            qPrintable(text));
        QVERIFY(!connection.isOpen());
        QVERIFY(!window.orderList().dataset().isOpen());
        QCOMPARE(window.findChild<DatasetGrid*>(QStringLiteral("DBGrid1"))->model()->rowCount(), 0);
        QVERIFY(window.findChild<QWidget*>(QStringLiteral("Panel1"))->isHidden());
        QVERIFY(window.isVisible());
        // Later commands do not fall back to a default server either.
        QVERIFY_THROWS_EXCEPTION(DbError, connection.open());
        QVERIFY(!connection.isOpen());
    }

    void warnsWhenAnotherStationWorksUnderTheSameNumber()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        Connection::Settings server = TestDb::serverSettings();
        const QString workstation = uniqueWorkstation();
        writeConnectionIni(serverLines(server, server.port) + QStringLiteral("CisloPC=") + workstation);
        // The second station opens the default database of Connection::Settings instead of the one
        // the test server settings name.
        server.database = Connection::Settings().database;
        Connection otherStation(server);
        // The lock under the test's workstation number is taken first from the second connection,
        // so the window finds it held.
        QCOMPARE(WorkstationLock(otherStation, workstation).take(), WorkstationLock::Result::Held);

        MessageHook hook;
        Connection connection;
        MainWindow window(connection, m_scanner);
        window.show();
        // A single plain message, titled like ErrorBox, and no error: the held lock only warns,
        // and the order list still opens.
        QCOMPARE(hook.shown().size(), 1);
        QCOMPARE(hook.shown().at(0).kind, QStringLiteral("message"));
        QCOMPARE(hook.shown().at(0).title, ErrorBox::title());
        QCOMPARE(hook.shown().at(0).text,
            u"Číslo stanice CisloPC=%1 už používá jiná připojená stanice. Dokud ho používá, nelze začít úpravu "
            u"zakázky ani adresy; nastavte v souboru %2 každé stanici jiné číslo."_qs.arg(
                workstation, AppDir::file(ConnectionSettings::fileName())));
        QVERIFY(window.orderList().dataset().isOpen());
    }

    // Text typed into DirectoryEdit1 is trimmed of spaces and saved at close under [TForm1] in the
    // ini named after the program, with FormVersion 0, and a new window shows it again after
    // start.
    void closingKeepsTheBaseFolder()
    {
        writeConnectionIni(QStringLiteral("IP=127.0.0.1\nSQLport=1\n"));
        MessageHook hook;
        {
            Connection connection;
            MainWindow window(connection, m_scanner);
            window.show();
            window.findChild<QWidget*>(QStringLiteral("DirectoryEdit1"))
                ->findChild<QLineEdit*>()
                ->setText(u"  /srv/zakázky  "_qs);
            QVERIFY(window.close());
        }
        // The state ini sits in the application directory and is named after the program, not
        // after Velnor.INI.
        const IniFile state(AppDir::file(AppDir::programName() + QStringLiteral(".ini")));
        QCOMPARE(state.readString(QStringLiteral("TForm1"), QStringLiteral("FormVersion")), QStringLiteral("0"));
        QCOMPARE(state.readString(QStringLiteral("TForm1"), QStringLiteral("DirectoryEdit1_Text")), u"/srv/zakázky"_qs);

        Connection connection;
        MainWindow window(connection, m_scanner);
        window.start();
        QCOMPARE(window.findChild<QWidget*>(QStringLiteral("DirectoryEdit1"))->findChild<QLineEdit*>()->text(),
            u"/srv/zakázky"_qs);
    }

    // "OK" and closing the window never drop a typed order without a question.
    void closingDuringAnEditWithChangesAsksFirst()
    {
        TestDb db = TestDb::programDatabase();
        REQUIRE_TEST_DB(db);
        configureTestServer();
        const QString number = uniqueWorkstation();
        // The guard deletes the saved order when the test leaves, even after a failed check, since
        // the row is written to the shared server.
        const auto removeOrder
            = qScopeGuard([&] { db.exec(QStringLiteral("delete from vorlany where ZAKAZKA = '%1'").arg(number)); });
        MessageHook hook;
        Connection connection;
        MainWindow window(connection, m_scanner);
        window.show();
        // Button2 starts a new order, and DBEdit10 holds its number.
        QTest::mouseClick(window.findChild<QAbstractButton*>(QStringLiteral("Button2")), Qt::LeftButton);
        window.findChild<QLineEdit*>(QStringLiteral("DBEdit10"))->setText(number);

        // Answering Ok to the unsaved-changes question raised by okButton must keep the window and
        // the typed number in place.
        hook.queueAnswer(QuestionDialog::Ok);
        QTest::mouseClick(window.findChild<QAbstractButton*>(QStringLiteral("okButton")), Qt::LeftButton);
        QVERIFY(window.isVisible());
        QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("DBEdit10"))->text(), number);

        // Yes on closing writes the order, so the window closes and the row exists once.
        hook.queueAnswer(QuestionDialog::Yes);
        QVERIFY(window.close());
        // Both questions carry the same text, one for okButton and one for close.
        QCOMPARE(hook.texts(), QStringList(2, u"Změny zakázky nejsou zapsané. Zapsat je?"_qs));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from vorlany where ZAKAZKA = '%1'").arg(number)), u"1");
    }

    // Two orders each have a folder under the chosen base directory; with the second one current,
    // both folder buttons must use its folder.
    void folderButtonsActOnTheListsCurrentOrder()
    {
        TestDb db = TestDb::programDatabase();
        REQUIRE_TEST_DB(db);
        const QString number = uniqueWorkstation();
        const QList<qint64> ids
            = db.insertRows(QStringLiteral("vorlany"), {QStringLiteral("ZAKAZKA")}, {{number + "-1"}, {number + "-2"}});
        configureTestServer();
        QTemporaryDir files;
        const QString chosenFolder = files.filePath(QStringLiteral("zakazky/") + number + "-2");
        QVERIFY(QDir().mkpath(files.filePath(QStringLiteral("zakazky/") + number + "-1")));
        QVERIFY(QDir().mkpath(chosenFolder));
        const QString source = TestFiles::write(files.filePath(QStringLiteral("list.txt")), "obsah");

        MessageHook hook;
        Connection connection;
        MainWindow window(connection, m_scanner);
        window.show();
        window.findChild<QWidget*>(QStringLiteral("DirectoryEdit1"))
            ->findChild<QLineEdit*>()
            ->setText(files.filePath(QStringLiteral("zakazky")));
        Dataset& list = window.orderList().dataset();
        // Selects the row by its id, because other runs may have rows in the same list.
        list.setCurrentRow(int(DatasetValues::column(list, u"id").indexOf(QString::number(ids.at(1)))));
        QCOMPARE(window.orderList().currentOrderNumber(), number + "-2");

        {
            // The lambda receives the modal widget the click opens; here it must be a file dialog,
            // and it picks list.txt.
            const ModalAnswer answer([&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog);
                dialog->selectFile(source);
                static_cast<QDialog*>(dialog)->accept(); // QFileDialog checks the choice
            });
            // suiButton6 copies the chosen file into the current order's folder and reports it.
            QTest::mouseClick(window.findChild<QAbstractButton*>(QStringLiteral("suiButton6")), Qt::LeftButton);
            QVERIFY(answer.succeeded());
        }
        QCOMPARE(TestFiles::read(chosenFolder + QStringLiteral("/list.txt")), QByteArray("obsah"));
        QCOMPARE(hook.texts(), QStringList({u"soubor přenesen"_qs}));
        // Afterwards the current directory must be the application directory again, because the
        // marker file is found through it.
        QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(AppDir::path()).canonicalFilePath());

        // The file dialog of suiButton5 must open in the current order's folder; the lambda does
        // not accept it.
        const ModalAnswer answer([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->directory().canonicalPath(), QFileInfo(chosenFolder).canonicalFilePath());
        });
        QTest::mouseClick(window.findChild<QAbstractButton*>(QStringLiteral("suiButton5")), Qt::LeftButton);
        QVERIFY(answer.succeeded());
        // Nothing is copied this time, so no message is added.
        QCOMPARE(hook.texts().size(), 1);
    }

    // Button2 opens an order edit and Button6 the partner picker; the picker reads partners once
    // per edit, so a partner inserted meanwhile shows up only after Button5 and a new Button2.
    void aPartnerAddedMeanwhileShowsInThePickerFromTheNextOrderEdit()
    {
        TestDb db = TestDb::programDatabase();
        REQUIRE_TEST_DB(db);
        const QString ico = uniqueWorkstation();
        configureTestServer();
        MessageHook hook;
        Connection connection;
        MainWindow window(connection, m_scanner);
        window.show();
        auto button = [&](const char* name) { return window.findChild<QAbstractButton*>(QLatin1String(name)); };
        // Opens the picker and reports whether it opened and whether its partners include the
        // test's ICO.
        auto pickerShows = [&] {
            bool shown = false;
            const ModalAnswer answer([&](QWidget*) {
                shown = DatasetValues::column(window.partnerPicker().partners(), u"ICO").contains(ico);
            });
            QTest::mouseClick(button("Button6"), Qt::LeftButton);
            return answer.succeeded() && shown;
        };

        QTest::mouseClick(button("Button2"), Qt::LeftButton);
        QVERIFY(!pickerShows());
        db.insertRows(QStringLiteral("adresar"), {QStringLiteral("ICO")}, {{ico}});
        // Within one edit the picker keeps the rows it read.
        QVERIFY(!pickerShows());
        QTest::mouseClick(button("Button5"), Qt::LeftButton);
        QTest::mouseClick(button("Button2"), Qt::LeftButton);
        QVERIFY(pickerShows());
        QCOMPARE(hook.texts(), QStringList());
    }

    // Return in the picker chooses the selected partner and fills EditICO; Button4 saves, the new
    // order becomes current with the partner's ICO and name copied onto it, and the picker's
    // dataset is closed afterwards.
    void anOrderAddedWithAPartnerFromThePickerBecomesCurrent()
    {
        TestDb db = TestDb::programDatabase();
        REQUIRE_TEST_DB(db);
        const QString number = uniqueWorkstation();
        db.insertRows(QStringLiteral("adresar"), {QStringLiteral("ICO"), QStringLiteral("NAZEVPODNI")},
            {{number, u"Šťastný s.r.o."_qs}});
        const auto removeOrder
            = qScopeGuard([&] { db.exec(QStringLiteral("delete from vorlany where ZAKAZKA = '%1'").arg(number)); });
        configureTestServer();
        MessageHook hook;
        Connection connection;
        MainWindow window(connection, m_scanner);
        window.show();
        QTest::mouseClick(window.findChild<QAbstractButton*>(QStringLiteral("Button2")), Qt::LeftButton);
        window.findChild<QLineEdit*>(QStringLiteral("DBEdit10"))->setText(number);
        {
            const ModalAnswer answer([&](QWidget* modal) {
                QCOMPARE(modal, &window.partnerPicker());
                // Waits until the picker is active so the Return key reaches it.
                QVERIFY(QTest::qWaitForWindowActive(modal));
                Dataset& partners = window.partnerPicker().partners();
                // Selects the test's partner by ICO, since the shared table may hold others.
                partners.setCurrentRow(int(DatasetValues::column(partners, u"ICO").indexOf(number)));
                QTest::keyClick(modal, Qt::Key_Return);
            });
            QTest::mouseClick(window.findChild<QAbstractButton*>(QStringLiteral("Button6")), Qt::LeftButton);
            QVERIFY(answer.succeeded());
        }
        QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("EditICO"))->text(), number);
        QTest::mouseClick(window.findChild<QAbstractButton*>(QStringLiteral("Button4")), Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList());
        QCOMPARE(window.orderList().currentOrderNumber(), number);
        QCOMPARE(
            db.scalar(
                QStringLiteral("select concat(ICO, '|', NAZEVPODNI) from vorlany where ZAKAZKA = '%1'").arg(number)),
            number + u"|Šťastný s.r.o."_qs);
        QVERIFY(!window.partnerPicker().partners().isOpen());
    }
    // Only the second order has a stored document, of type 84; showPdfButton must open the
    // documents window as a child of the main window for that order, with slot 84 at "A" and slot
    // 81 at "N".
    void showPdfOpensTheDocumentsOfTheCurrentOrder()
    {
        TestDb db = TestDb::programDatabase();
        REQUIRE_TEST_DB(db);
        const QString number = uniqueWorkstation();
        const QList<qint64> ids
            = db.insertRows(QStringLiteral("vorlany"), {QStringLiteral("ZAKAZKA")}, {{number + "-1"}, {number + "-2"}});
        db.insertRows(QStringLiteral("dokladya"), {"typ", "cislodokladu", "obsah"}, {{84, number + "-2", "pdf"}});
        configureTestServer();
        MessageHook hook;
        Connection connection;
        MainWindow window(connection, m_scanner);
        window.show();
        // makeCurrent selects the order by id, not by its row.
        window.orderList().makeCurrent(ids.at(1));

        const ModalAnswer answer([&](QWidget* modal) {
            auto* documents = qobject_cast<DocumentsWindow*>(modal);
            QVERIFY(documents);
            QCOMPARE(documents->parentWidget(), &window);
            QCOMPARE(documents->windowTitle(), u"Evidence faktur - scanner");
            QCOMPARE(documents->orderNumber(), number + "-2");
            QCOMPARE(documents->slotState(84), u"A");
            QCOMPARE(documents->slotState(81), u"N");
        });
        QTest::mouseClick(window.findChild<QAbstractButton*>(QStringLiteral("showPdfButton")), Qt::LeftButton);
        QVERIFY(answer.succeeded());
        // The documents window must be gone once its modal run ends.
        QVERIFY(!window.findChild<DocumentsWindow*>());
        QCOMPARE(hook.texts(), QStringList());
    }

    // A journal for order Z9 with one saved page is left as an interrupted scan; after show the
    // recovery dialog must list it while the order list is already open.
    void aScanCutShortIsOfferedOnceTheWindowIsUp()
    {
        TestDb db = TestDb::programDatabase();
        REQUIRE_TEST_DB(db);
        {
            // Left by a program that ended after the scanner had handed over one page.
            std::unique_ptr<ScanJournal> journal = ScanJournal::begin(QStringLiteral("Z9"), 86, QStringLiteral("Scan"));
            QImage page(50, 70, QImage::Format_RGB32);
            page.fill(Qt::white);
            // The page is saved at the journal's path for page 1 before addBitmap is called.
            QVERIFY(page.save(journal->bitmapPath(1), "BMP"));
            journal->addBitmap();
        }
        configureTestServer();
        MessageHook hook;
        Connection connection;
        MainWindow window(connection, m_scanner);
        const ModalAnswer answer([&](QWidget* modal) {
            QVERIFY(qobject_cast<ScanRecoveryDialog*>(modal));
            QCOMPARE(modal->parentWidget(), &window);
            QVERIFY(window.orderList().dataset().isOpen());
            auto* list = modal->findChild<QListWidget*>(QStringLiteral("journalList"));
            QCOMPARE(list->count(), 1);
            QVERIFY2(list->item(0)->text().startsWith(u"Nedokončené skenování: zakázka Z9, Dokumentace, 1 strana, "),
                qPrintable(list->item(0)->text()));
        });
        window.show();
        // QTRY_VERIFY waits because the offer comes after show returns, once the window is up.
        QTRY_VERIFY(answer.succeeded());
        QCOMPARE(hook.texts(), QStringList());
        // Left for later: offered again at the next start.
        QCOMPARE(ScanJournal::interrupted().size(), std::size_t(1));
    }

    // Ok moves the documents and Cancel leaves them, both after the move question; when another
    // order shares the old number nothing moves even on Ok, and the message says so.
    void documentsFollowARenumberedOrderWhenAsked_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("numberShared");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("said");
        const QString question = QStringLiteral("K zakázce jsou uložené doklady. Přenést je k novému číslu?");
        QTest::newRow("přenést") << int(QuestionDialog::Ok) << false << true << question;
        QTest::newRow("ponechat") << int(QuestionDialog::Cancel) << false << false << question;
        QTest::newRow("old number shared")
            << int(QuestionDialog::Ok) << true << false << QStringLiteral("má i jiná zakázka");
    }

    void documentsFollowARenumberedOrderWhenAsked()
    {
        QFETCH(int, answer);
        QFETCH(bool, numberShared);
        QFETCH(bool, moved);
        QFETCH(QString, said);
        TestDb db = TestDb::programDatabase();
        REQUIRE_TEST_DB(db);
        const QString from = uniqueWorkstation() + u'\\';
        const QString to = uniqueWorkstation() + u'\\';
        QList<QVariantList> orders {{from}};
        // With numberShared a second order gets the same old number, and only the first id is
        // renumbered.
        if (numberShared)
            orders << QVariantList {from};
        const qint64 id = db.insertRows(QStringLiteral("vorlany"), {QStringLiteral("ZAKAZKA")}, orders).first();
        db.insertRows(QStringLiteral("dokladya"), {"typ", "cislodokladu", "obsah"}, {{81, from, "a"}, {84, from, "b"}});
        configureTestServer();
        MessageHook hook;
        Connection connection;
        MainWindow window(connection, m_scanner);
        window.show();
        window.orderList().makeCurrent(id);
        // ButtonOpravit opens the current order for editing, and DBEdit10 takes the new number.
        QTest::mouseClick(window.findChild<QAbstractButton*>(QStringLiteral("ButtonOpravit")), Qt::LeftButton);
        window.findChild<QLineEdit*>(QStringLiteral("DBEdit10"))->setText(to);
        // The queued answer goes to the one question Button4 raises while saving.
        hook.queueAnswer(answer);
        QTest::mouseClick(window.findChild<QAbstractButton*>(QStringLiteral("Button4")), Qt::LeftButton);

        QCOMPARE(hook.texts().size(), 1);
        QVERIFY2(hook.texts().first().contains(said), qPrintable(hook.texts().first()));
        QCOMPARE(window.orderList().currentOrderNumber(), to);
        DocumentStore documents(db.connection());
        // Both documents, of types 81 and 84, must be counted under the number that should hold
        // them, and none under the other.
        QCOMPARE(documents.countFor(moved ? to : from), 2);
        QCOMPARE(documents.countFor(moved ? from : to), 0);
    }

    // The address book works on a scratch table named tmp plus the workstation number plus adr; it
    // must exist after Button2 in the book and be dropped once Button1 closes it, leaving no
    // TFadre dialog behind.
    void addressBookOpensForTheWorkstationAndGoesWhenClosed()
    {
        TestDb db = TestDb::programDatabase();
        REQUIRE_TEST_DB(db);
        const QString number = uniqueWorkstation();
        const QString scratch = QStringLiteral("tmp") + number + QStringLiteral("adr");
        // Looks the table up in information_schema for the current database.
        const auto scratchExists = [&] {
            return db.scalar(QStringLiteral("select count(*) from information_schema.tables where table_schema = "
                                            "database() and table_name = '%1'")
                                 .arg(scratch))
                == u"1";
        };
        const Connection::Settings server = TestDb::serverSettings();
        writeConnectionIni(serverLines(server, server.port) + QStringLiteral("CisloPC=") + number);
        MessageHook hook;
        Connection connection;
        MainWindow window(connection, m_scanner);
        window.show();
        const ModalAnswer answer([&](QWidget* modal) {
            auto* book = qobject_cast<AddressBook*>(modal);
            QVERIFY(book);
            QCOMPARE(book->parentWidget(), &window);
            QVERIFY(book->partners().isOpen());
            QTest::mouseClick(modal->findChild<QAbstractButton*>(QStringLiteral("Button2")), Qt::LeftButton);
            QVERIFY(scratchExists());
            QTest::mouseClick(modal->findChild<QAbstractButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        });
        // Adresar1 is the menu action that opens the address book.
        window.findChild<QAction*>(QStringLiteral("Adresar1"))->trigger();
        QVERIFY(answer.succeeded());
        QCOMPARE(hook.texts(), QStringList());
        QVERIFY(!scratchExists());
        QVERIFY(!window.findChild<QDialog*>(QStringLiteral("TFadre")));
    }
    // One insert and one update of POPIS give two history rows; row 0 must carry the order number
    // as its key and POPIS as the changed field.
    void altHShowsTheChangesOfTheCurrentOrder()
    {
        TestDb db = TestDb::programDatabase();
        REQUIRE_TEST_DB(db);
        const QString number = uniqueWorkstation();
        const qint64 id = db.insertRows(QStringLiteral("vorlany"), {QStringLiteral("ZAKAZKA")}, {{number}}).first();
        db.exec(QStringLiteral("update vorlany set POPIS = 'opraveno' where id = %1").arg(id));
        configureTestServer();
        MessageHook hook;
        Connection connection;
        MainWindow window(connection, m_scanner);
        window.show();
        // Waits until the window is active so Alt+H is delivered to it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.orderList().makeCurrent(id);
        const ModalAnswer answer([&](QWidget* modal) {
            auto* history = qobject_cast<ChangeHistoryDialog*>(modal);
            QVERIFY(history);
            QCOMPARE(history->windowTitle(), u"Historie zakázky");
            const QAbstractItemModel* changes = history->findChild<QTableView*>(QStringLiteral("changesView"))->model();
            QCOMPARE(changes->rowCount(), 2);
            QCOMPARE(changes->index(0, ChangeListModel::Key).data().toString(), number);
            QCOMPARE(changes->index(0, ChangeListModel::ChangedFields).data().toString(), u"POPIS");
            QTest::keyClick(history, Qt::Key_Escape);
            QVERIFY(!history->isVisible());
        });
        // A button's mnemonic clicks it after a short animation.
        QTest::keyClick(&window, Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(answer.succeeded());
        QCOMPARE(hook.texts(), QStringList());
    }
};

// QTEST_MAIN creates the application object that initTestCase themes and runs every test slot; the
// moc include supplies the meta-object those slots need.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
