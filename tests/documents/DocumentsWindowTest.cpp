/*
 * Drives DocumentsWindow against a live database through its named buttons. Each test checks slot
 * states, which buttons are enabled, the stored rows and the texts the window shows. Every Window
 * builds the dialog with a QueuedScanner and a file chooser that returns a fixed path, then shows
 * it. init gives each test a fresh temporary application directory and MessageHook; the hook takes
 * queued answers to the window's questions and records what is shown. cleanup drops them again
 * together with the work folder. ShellOpenRecorder records what the shell opens, ModalAnswer
 * handles the history dialog, and ScopedEnv sets PATH.
 */
#include "ModalAnswer.h"
#include "PdfFacts.h"
#include "QueuedScanner.h"
#include "ScopedEnv.h"
#include "ShellOpenRecorder.h"
#include "TempAppDir.h"
#include "TestDb.h"
#include "TestFiles.h"

#include "common/AppDir.h"
#include "common/FormStateStore.h"
#include "common/IniFile.h"
#include "common/MessageHook.h"
#include "common/WorkFolder.h"
#include "db/Connection.h"
#include "documents/DocumentSlot.h"
#include "documents/DocumentStore.h"
#include "documents/DocumentsWindow.h"
#include "widgets/QuestionDialog.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

// The documents window against a real server, with the user's answers queued in the message hook
// and the file dialog answered by the test.
class DocumentsWindowTest : public QObject {
    Q_OBJECT

private:
    struct Window {
        // The file chooser ignores its parent and always returns chosenFile. The default empty
        // path acts as a cancelled dialog.
        Window(TestDb& db, const QString& number, QString chosenFile = {})
            : window(db.connection(), number, scanner, nullptr, [chosenFile](QWidget*) { return chosenFile; })
        {
            window.show();
        }
        // Looks up buttons by object name. The names come from kDocumentSlots or are the fixed
        // names the tests use.
        QPushButton* button(const char* name) const { return window.findChild<QPushButton*>(QLatin1String(name)); }
        void click(const char* name) const { button(name)->click(); }
        QCheckBox* external() const { return window.findChild<QCheckBox*>(QStringLiteral("suiCheckBox1")); }
        // The nine slot states, "A" or "N", in type order.
        QString states() const
        {
            QString all;
            for (const DocumentSlot& slot : kDocumentSlots)
                all += window.slotState(slot.type);
            return all;
        }
        // Per slot: view, scan and delete enabled ("1") or not ("0").
        QString enabled() const
        {
            QStringList rows;
            for (const DocumentSlot& slot : kDocumentSlots) {
                QString row;
                for (const char* name : {slot.viewButton, slot.scanButton, slot.deleteButton})
                    row += button(name)->isEnabled() ? u'1' : u'0';
                rows << row;
            }
            return rows.join(u' ');
        }

        // Must stay declared before window, because members are built in declaration order and
        // window's constructor is given this scanner.
        QueuedScanner scanner;
        DocumentsWindow window;
    };

    static void addDocuments(TestDb& db, const QList<QVariantList>& rows)
    {
        // Each row's values go in the order typ, popis, cislodokladu, obsah.
        db.insertRows(QStringLiteral("dokladya"), {"typ", "popis", "cislodokladu", "obsah"}, rows);
    }

    // cislodokladu/typ/popis/content of every row, in id order.
    static QString rows(TestDb& db)
    {
        // concat_ws skips NULLs, so a row with a NULL typ prints as Z1/x/c.
        return db.scalar(QStringLiteral("select ifnull(group_concat(concat_ws('/', cislodokladu, typ, popis, obsah) "
                                        "order by id separator ' '), '') from dokladya"));
    }

    std::unique_ptr<TempAppDir> m_appDir;
    std::unique_ptr<MessageHook> m_hook;

private slots:
    void init()
    {
        // Fresh objects per test mean that queued answers and recorded texts never carry over from
        // one test to the next.
        m_appDir = std::make_unique<TempAppDir>();
        m_hook = std::make_unique<MessageHook>();
    }

    void cleanup()
    {
        m_hook.reset();
        WorkFolder::remove();
        m_appDir.reset();
    }

    void slotStatesFollowTheStoredRowsOfTheOrderOnly()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        // None of these rows fills a slot: their description is "x", their type is NULL or
        // unlisted, or their number is Z2.
        addDocuments(db, {{80, "x", "Z1", "a"}, {90, "x", "Z1", "b"}, {{}, "x", "Z1", "c"}, {83, "x", "Z2", "d"}});
        {
            Window w(db, QStringLiteral("Z1"));
            QCOMPARE(w.states(), u"NNNNNNNNN");
            // With every slot empty, only the scan buttons are enabled.
            QCOMPARE(w.enabled(), u"010 010 010 010 010 010 010 010 010");
        }
        // Two rows of type 83 and one of type 89 turn the third and ninth slots to A, which
        // enables their view and delete buttons.
        addDocuments(db, {{83, "Scan", "Z1", "e"}, {83, "Scan", "Z1", "f"}, {89, "Scan", "Z1", "g"}});
        Window w(db, QStringLiteral("Z1"));
        QCOMPARE(w.states(), u"NNANNNNNA");
        QCOMPARE(w.enabled(), u"010 010 111 010 010 010 010 010 111");

        // Esc on the question deletes nothing; "pokračovat" deletes both rows of the slot.
        m_hook->queueAnswer(QuestionDialog::Cancel);
        // suiButton14 deletes the third slot. With Cancel queued, only the warning text is
        // recorded.
        w.click("suiButton14");
        QCOMPARE(m_hook->texts(), QStringList {u"POZOR - dojde ke smazání dokumentu!"_qs});
        m_hook->queueAnswer(QuestionDialog::Ok);
        w.click("suiButton14");
        QCOMPARE(w.states(), u"NNNNNNNNA");
        QCOMPARE(w.enabled(), u"010 010 010 010 010 010 010 010 111");
        // Both type 83 rows are gone, while the rows with another description, the NULL type or
        // another number remain.
        QCOMPARE(rows(db), u"Z1/80/x/a Z1/90/x/b Z1/x/c Z2/83/x/d Z1/89/Scan/g");
    }

    void aChosenFileReplacesTheSlotAsAPdf()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addDocuments(db, {{84, "Scan", "Z1", "old 1"}, {84, "Scan", "Z1", "old 2"}});
        QImage photo(300, 200, QImage::Format_RGB32);
        photo.fill(Qt::yellow);
        const QString jpg = m_appDir->filePath(QStringLiteral("sken.jpg"));
        // A real JPEG on disk, because the window converts images into a PDF before storing them.
        QVERIFY(photo.save(jpg, "JPG"));
        Window w(db, QStringLiteral("Z1"), jpg);
        // With the box checked, a scan button takes the chosen file instead of asking the scanner.
        w.external()->setChecked(true);

        // "storno" at the overwrite question changes nothing.
        m_hook->queueAnswer(QuestionDialog::Cancel);
        w.click("suiButton9");
        QCOMPARE(m_hook->texts(), QStringList {u"Pozor - bude přepsán původní dokument!"_qs});
        QCOMPARE(rows(db), u"Z1/84/Scan/old 1 Z1/84/Scan/old 2");
        QVERIFY(w.button("suiButton9")->isEnabled());

        // A JPG is stored as a one-page PDF that the viewer can open.
        m_hook->queueAnswer(QuestionDialog::Ok);
        w.click("suiButton9");
        // One row remains, of type 84, and its content begins with the PDF header.
        QCOMPARE(db.scalar(QStringLiteral("select concat_ws('/', count(*), typ, popis, cislodokladu, left(obsah, 5)) "
                                          "from dokladya")),
            u"1/84/Scan/Z1/%PDF-");
        // The content travels as hex so that binary bytes survive the string scalar. It is then
        // written to a file that PdfFacts can parse.
        const QString stored = TestFiles::write(m_appDir->filePath(QStringLiteral("stored.pdf")),
            QByteArray::fromHex(db.scalar(QStringLiteral("select hex(obsah) from dokladya")).toLatin1()));
        QCOMPARE(PdfFacts::read(stored).pages.size(), 1);
        QCOMPARE(w.states(), u"NNNANNNNN");
        QVERIFY(w.button("suiButton9")->isEnabled());
    }

    void aFileThatIsNeitherPdfNorImageIsRefused()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addDocuments(db, {{84, "Scan", "Z1", "old"}});
        // The name ends in .pdf but the content is HTML, so the extension alone does not decide.
        Window w(db, QStringLiteral("Z1"), TestFiles::write(m_appDir->filePath(QStringLiteral("x.pdf")), "<html>"));
        w.external()->setChecked(true);
        m_hook->queueAnswer(QuestionDialog::Ok);
        w.click("suiButton9");
        // Two texts: the overwrite question and then the refusal.
        QCOMPARE(m_hook->texts().size(), 2);
        QVERIFY(m_hook->texts().last().contains(u"není dokument PDF ani obrázek"));
        QCOMPARE(rows(db), u"Z1/84/Scan/old");
    }

    void anEmptyFileOrACancelledDialogStoresNothing()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addDocuments(db, {{81, "Scan", "Z1", "old"}});
        {
            // An empty file is refused, and the last of the two texts speaks of it.
            Window w(db, QStringLiteral("Z1"), TestFiles::write(m_appDir->filePath(QStringLiteral("empty.pdf")), {}));
            w.external()->setChecked(true);
            w.click("suiButton3");
            QCOMPARE(m_hook->texts().size(), 2);
            QVERIFY(m_hook->texts().last().contains(u"prázdný"));
        }
        Window w(db, QStringLiteral("Z1"));
        w.external()->setChecked(true);
        // No chosen file, so the click stores nothing and the old row stays.
        w.click("suiButton3");
        QCOMPARE(rows(db), u"Z1/81/Scan/old");
        QVERIFY(w.button("suiButton3")->isEnabled());
    }

    void withoutExternalTheScannerIsAsked()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        Window w(db, QStringLiteral("Z1"));
        m_hook->queueAnswer(QuestionDialog::Cancel); // storno at the page-failure question
        // suiButton5 scans through the QueuedScanner, and suiButton20 chooses a scanner. Each
        // counter ends at 1, and the only text is the scan-failure question.
        w.click("suiButton5");
        w.click("suiButton20");
        QCOMPARE(w.scanner.acquired, 1);
        QCOMPARE(w.scanner.ended, 1);
        QCOMPARE(w.scanner.chosen, 1);
        QCOMPARE(m_hook->texts(), QStringList {u"Chyba skenování dokladu!"_qs});
        QCOMPARE(rows(db), QString());
        QVERIFY(w.button("suiButton5")->isEnabled());
    }

    void aStoreTheServerRefusesKeepsTheOldDocument()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addDocuments(db, {{82, "Scan", "Z1", "old"}});
        // The trigger refuses the insert that follows the delete, so the new PDF never lands.
        db.exec(QStringLiteral("create trigger refuse before insert on dokladya for each row "
                               "signal sqlstate '45000' set message_text = 'disk full'"));
        Window w(db, QStringLiteral("Z1"), TestFiles::write(m_appDir->filePath(QStringLiteral("new.pdf")), "%PDF-new"));
        w.external()->setChecked(true);
        m_hook->queueAnswer(QuestionDialog::Ok);
        w.click("suiButton5");
        // The refusal is shown as an error, says the old document remains and carries the server's
        // message.
        QCOMPARE(m_hook->shown().last().kind, u"error");
        QVERIFY(m_hook->texts().last().contains(u"původní dokument zůstává"));
        QVERIFY(m_hook->texts().last().contains(u"disk full"));
        QCOMPARE(rows(db), u"Z1/82/Scan/old");
        QCOMPARE(w.states(), u"NANNNNNNN");
        // After the failure, every scan button is enabled again, not just the one that was
        // clicked.
        for (const DocumentSlot& slot : kDocumentSlots)
            QVERIFY(w.button(slot.scanButton)->isEnabled());
    }

    // A table that cannot roll back has lost the old document by the time the insert fails.
    void aFailedStoreOnATableWithoutRollbackPromisesNothing()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        // MyISAM has no rollback, so the delete stays after the insert fails and the table ends up
        // empty.
        db.exec(QStringLiteral("alter table dokladya engine = MyISAM"));
        addDocuments(db, {{82, "Scan", "Z1", "old"}});
        db.exec(QStringLiteral("create trigger refuse before insert on dokladya for each row "
                               "signal sqlstate '45000' set message_text = 'disk full'"));
        Window w(db, QStringLiteral("Z1"), TestFiles::write(m_appDir->filePath(QStringLiteral("new.pdf")), "%PDF-new"));
        w.external()->setChecked(true);
        m_hook->queueAnswer(QuestionDialog::Ok);
        w.click("suiButton5");
        // The text must not promise an unchanged document and must say that it may have been
        // deleted.
        QVERIFY(!m_hook->texts().last().contains(u"zůstává beze změny"));
        QVERIFY(m_hook->texts().last().contains(u"mohl být smazán"));
        QCOMPARE(rows(db), QString());
    }

    void viewingWritesTheDocumentAndOpensIt()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        ShellOpenRecorder shell;
        // A number with a quote, double quotes, a colon and a backslash, as text that must be
        // bound and not spliced into SQL.
        const QString number = QStringLiteral("O'Neil \"7\" C:\\x");
        addDocuments(db, {{86, "Scan", number, "%PDF-first"}, {86, "Scan", number, "%PDF-second"}});
        // The stale __pr.pdf must be overwritten with the first row's content.
        TestFiles::write(WorkFolder::file(QStringLiteral("__pr.pdf")), "previous");
        Window w(db, number);
        w.click("suiButton15");
        QCOMPARE(TestFiles::read(WorkFolder::file(QStringLiteral("__pr.pdf"))), QByteArray("%PDF-first"));
        QTRY_COMPARE(shell.opened(), WorkFolder::file(QStringLiteral("__pr.pdf")));
        // The working files of this program stay out of the shared application directory.
        QVERIFY(!QFileInfo::exists(AppDir::file(QStringLiteral("__pr.pdf"))));

        // Another workstation empties the slot meanwhile: said, and the window catches up.
        db.exec(QStringLiteral("delete from dokladya"));
        w.click("suiButton15");
        // One text naming the slot, and the states reset to all N.
        QCOMPARE(m_hook->texts().size(), 1);
        QVERIFY(m_hook->texts().first().contains(u"Dokumentace"));
        QCOMPARE(w.states(), u"NNNNNNNNN");
    }

    void anOddOrderNumberWorksEndToEnd()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        ShellOpenRecorder shell;
        const QString number = QStringLiteral("a'b\"c\\d");
        // The neighbour's number only adds an "x", so its row must survive the delete at the end.
        addDocuments(db, {{87, "Scan", "a'b\"c\\dx", "neighbour"}});
        Window w(db, number, TestFiles::write(m_appDir->filePath(QStringLiteral("d.pdf")), "%PDF-d"));
        w.external()->setChecked(true);
        // suiButton22 stores the chosen PDF into the seventh slot, as the states show. suiButton21
        // then views it and suiButton27 deletes it.
        w.click("suiButton22");
        QCOMPARE(w.states(), u"NNNNNNANN");
        w.click("suiButton21");
        QCOMPARE(TestFiles::read(WorkFolder::file(QStringLiteral("__pr.pdf"))), QByteArray("%PDF-d"));
        QTRY_COMPARE(shell.opened(), WorkFolder::file(QStringLiteral("__pr.pdf")));
        m_hook->queueAnswer(QuestionDialog::Ok);
        w.click("suiButton27");
        QCOMPARE(w.states(), u"NNNNNNNNN");
        QCOMPARE(rows(db), u"a'b\"c\\dx/87/Scan/neighbour");
    }

    void externalSurvivesReopeningAndDisablesTheScannerButton()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        {
            Window w(db, QStringLiteral("Z1"));
            QVERIFY(!w.external()->isChecked());
            QVERIFY(w.button("suiButton20")->isEnabled());
            w.external()->setChecked(true);
            QVERIFY(!w.button("suiButton20")->isEnabled());
            // Accepting saves the checkbox into the Tsken form-state ini as True, with FormVersion
            // 0.
            w.click("suiButton2");
            QCOMPARE(w.window.result(), int(QDialog::Accepted));
        }
        const IniFile ini(FormStateStore(QStringLiteral("Tsken")).filePath());
        QCOMPARE(ini.readString(QStringLiteral("Tsken"), QStringLiteral("suiCheckBox1_Checked")), u"True");
        QCOMPARE(ini.readString(QStringLiteral("Tsken"), QStringLiteral("FormVersion")), u"0");
        Window w(db, QStringLiteral("Z1"));
        QVERIFY(w.external()->isChecked());
        QVERIFY(!w.button("suiButton20")->isEnabled());
        w.external()->setChecked(false);
        // Rejecting also saves the state, so the unchecked box reads back as False.
        w.window.reject();
        QCOMPARE(IniFile(FormStateStore(QStringLiteral("Tsken")).filePath())
                     .readString(QStringLiteral("Tsken"), QStringLiteral("suiCheckBox1_Checked")),
            u"False");
    }

    void anEmptyStoredDocumentIsSaidAndNotOpened()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        ShellOpenRecorder shell;
        // A NULL content and an empty string both count as stored (states "AA"), yet viewing
        // either one says it is empty and writes no file.
        addDocuments(db, {{81, "Scan", "Z1", {}}, {82, "Scan", "Z1", ""}});
        Window w(db, QStringLiteral("Z1"));
        for (const char* view : {"suiButton1", "suiButton4"})
            w.click(view);
        QCOMPARE(m_hook->texts().size(), 2);
        for (const QString& text : m_hook->texts())
            QVERIFY2(text.contains(u"je prázdný"), qPrintable(text));
        QVERIFY(!QFileInfo::exists(WorkFolder::file(QStringLiteral("__pr.pdf"))));
        QCOMPARE(w.states(), u"AANNNNNNN");
    }

    void viewingWithoutAProgramForPdfSaysSo()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addDocuments(db, {{81, "Scan", "Z1", "%PDF-x"}});
        // With PATH pointing at the temporary directory, no program for opening a PDF can be
        // found.
        const ScopedEnv noOpener("PATH", m_appDir->path().toUtf8());
        Window w(db, QStringLiteral("Z1"));
        w.click("suiButton1");
        QCOMPARE(m_hook->texts().size(), 1);
        QVERIFY2(m_hook->texts().first().contains(u"neotevírá žádný program"), qPrintable(m_hook->texts().first()));
    }

    void aNumberOfSeveralOrdersIsSaid()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        Window w(db, QStringLiteral("Z7"));
        auto* notice = w.window.findChild<QLabel*>(QStringLiteral("sharedNumberLabel"));
        QVERIFY(notice->isHidden());
        // The label shows at two orders with the number and hides again at one.
        w.window.setOrdersWithNumber(2);
        QVERIFY(notice->isVisible());
        QVERIFY(notice->text().contains(u"Z7"));
        w.window.setOrdersWithNumber(1);
        QVERIFY(notice->isHidden());
    }

    void theHistoryOfASlotShowsAndRestoresAnEarlierVersion_data()
    {
        QTest::addColumn<bool>("changedMeanwhile");
        QTest::newRow("slot as shown") << false;
        QTest::newRow("another workstation stored meanwhile") << true;
    }

    void theHistoryOfASlotShowsAndRestoresAnEarlierVersion()
    {
        QFETCH(bool, changedMeanwhile);
        TestDb db;
        REQUIRE_TEST_DB(db);
        ShellOpenRecorder shell;
        DocumentStore store(db.connection());
        // Two replaces into one slot, so "%PDF-old" becomes the single earlier version in the
        // history.
        for (QByteArray content : {QByteArray("%PDF-old"), QByteArray("%PDF-new")}) {
            QBuffer buffer(&content);
            buffer.open(QIODevice::ReadOnly);
            store.replace(QStringLiteral("Z1"), 84, QStringLiteral("Scan"), buffer);
        }
        Window w(db, QStringLiteral("Z1"));
        QStringList listed;
        // The callback runs while the history dialog is modal, so all dialog checks happen inside
        // it.
        ModalAnswer history([&](QWidget* dialog) {
            auto* versions = dialog->findChild<QTreeWidget*>(QStringLiteral("versionsView"));
            QVERIFY(versions);
            QCOMPARE(versions->topLevelItemCount(), 1);
            QCOMPARE(versions->currentItem()->text(1), u"nahrazen");
            // Enter on a version shows it; it never restores.
            versions->setFocus();
            QTest::keyClick(versions, Qt::Key_Return);
            QTRY_COMPARE(shell.opened(), WorkFolder::file(QStringLiteral("__pr.pdf")));
            QCOMPARE(TestFiles::read(shell.opened()), QByteArray("%PDF-old"));
            QCOMPARE(rows(db), u"Z1/84/Scan/%PDF-new");

            // Another connection replaces the slot while the dialog is open. An extra Ok is
            // queued, so two answers cover the restore question and the warning about the change.
            if (changedMeanwhile) {
                Connection other(db.settings());
                QByteArray theirs("%PDF-theirs");
                QBuffer buffer(&theirs);
                buffer.open(QIODevice::ReadOnly);
                DocumentStore(other).replace(QStringLiteral("Z1"), 84, QStringLiteral("Scan"), buffer);
                m_hook->queueAnswer(QuestionDialog::Ok);
            }
            m_hook->queueAnswer(QuestionDialog::Ok);
            dialog->findChild<QPushButton*>(QStringLiteral("restoreButton"))->click();
            // The list is read after the restore, so it includes what was current: 2 versions, or
            // 3 when "%PDF-theirs" was also stored.
            for (int i = 0; i < versions->topLevelItemCount(); ++i)
                listed << versions->topLevelItem(i)->text(1);
        });
        w.click("historie84");
        QVERIFY(history.succeeded());
        QCOMPARE(rows(db), u"Z1/84/Scan/%PDF-old");
        QCOMPARE(m_hook->texts().size(), changedMeanwhile ? 2 : 1);
        QVERIFY(m_hook->texts().first().startsWith(u"Obnovit vybranou verzi dokladu „Faktura“"));
        if (changedMeanwhile)
            QVERIFY(m_hook->texts().last().contains(u"mezitím změnila jiná stanice"));
        // What was current went into the history too.
        QCOMPARE(listed.size(), changedMeanwhile ? 3 : 2);
        QCOMPARE(w.states(), u"NNNANNNNN");
    }

    void theRowsAreAlignedWholeAndInKeyboardOrder()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        Window w(db, QStringLiteral("Z1"));
        QStringList order;
        QStringList expected;
        // The focus chain is walked from the first view button, which should be the first
        // focusable widget.
        QWidget* at = w.button(kDocumentSlots.front().viewButton);
        for (const DocumentSlot& slot : kDocumentSlots) {
            QPushButton* view = w.button(slot.viewButton);
            for (const char* name : {slot.viewButton, slot.scanButton, slot.deleteButton, slot.historyButton}) {
                QPushButton* b = w.button(name);
                expected << QLatin1String(name);
                // All four buttons of a slot share the view button's y, so each slot is one row.
                QCOMPARE(b->y(), view->y());
                QVERIFY2(b->width() >= b->sizeHint().width() && b->height() >= b->sizeHint().height(), name);
                QVERIFY(!b->accessibleName().isEmpty() || !b->text().isEmpty());
            }
            QCOMPARE(
                w.button(slot.scanButton)->accessibleName(), QStringLiteral("Scan – ") + QString::fromUtf8(slot.name));
        }
        // The nine slots' buttons are followed by suiButton20, the checkbox and suiButton2, in
        // that order.
        expected << u"suiButton20"_qs << u"suiCheckBox1"_qs << u"suiButton2"_qs;
        for (int i = 0; i < expected.size(); ++i, at = at->nextInFocusChain()) {
            // Widgets with NoFocus, such as labels, are skipped because the keyboard never stops
            // on them.
            while (at->focusPolicy() == Qt::NoFocus)
                at = at->nextInFocusChain();
            order << at->objectName();
        }
        QCOMPARE(order, expected);
        // All children must fit inside the window, with nothing cut off.
        QVERIFY(w.window.rect().contains(w.window.childrenRect()));
    }

    void loadingFromFileThroughTheViewButtonIsRefused()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addDocuments(db, {{81, "Scan", "Z1", "doc"}});
        Window w(db, QStringLiteral("Z1"));
        auto* item = w.window.findChild<QAction*>(QStringLiteral("nastzesouboru1"));
        QVERIFY(item);
        // The action named nastzesouboru1 is refused with the view-only text, and both the row and
        // the state stay unchanged.
        item->trigger();
        QCOMPARE(m_hook->texts(), QStringList {u"NELZE - pracujete v režimu JEN PROHLÍŽENÍ!"_qs});
        QCOMPARE(rows(db), u"Z1/81/Scan/doc");
        QCOMPARE(w.states(), u"ANNNNNNNN");
    }
};

QTEST_MAIN(DocumentsWindowTest)
#include "DocumentsWindowTest.moc"
