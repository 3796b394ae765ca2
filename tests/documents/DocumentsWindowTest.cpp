#include "QueuedScanner.h"
#include "ShellOpenRecorder.h"
#include "TempAppDir.h"
#include "TestDb.h"
#include "TestFiles.h"

#include "common/AppDir.h"
#include "common/FormStateStore.h"
#include "common/IniFile.h"
#include "common/MessageHook.h"
#include "documents/DocumentSlot.h"
#include "documents/DocumentsWindow.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The documents window against a real server, with the user's answers queued in the message hook
// and the file dialog answered by the test.
class DocumentsWindowTest : public QObject {
    Q_OBJECT

private:
    struct Window {
        Window(TestDb& db, const QString& number, QString chosenFile = {})
            : window(db.connection(), number, scanner, nullptr, [chosenFile](QWidget*) { return chosenFile; })
        {
            window.show();
        }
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

        QueuedScanner scanner;
        DocumentsWindow window;
    };

    static void addDocuments(TestDb& db, const QList<QVariantList>& rows)
    {
        db.insertRows(QStringLiteral("dokladya"), {"typ", "popis", "cislodokladu", "obsah"}, rows);
    }

    // cislodokladu/typ/popis/content of every row, in id order.
    static QString rows(TestDb& db)
    {
        return db.scalar(QStringLiteral("select ifnull(group_concat(concat_ws('/', cislodokladu, typ, popis, obsah) "
                                        "order by id separator ' '), '') from dokladya"));
    }

    std::unique_ptr<TempAppDir> m_appDir;
    std::unique_ptr<MessageHook> m_hook;

private slots:
    void init()
    {
        m_appDir = std::make_unique<TempAppDir>();
        m_hook = std::make_unique<MessageHook>();
    }

    void cleanup()
    {
        m_hook.reset();
        m_appDir.reset();
    }

    void slotStatesFollowTheStoredRowsOfTheOrderOnly()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addDocuments(db, {{80, "x", "Z1", "a"}, {90, "x", "Z1", "b"}, {{}, "x", "Z1", "c"}, {83, "x", "Z2", "d"}});
        {
            Window w(db, QStringLiteral("Z1"));
            QCOMPARE(w.states(), u"NNNNNNNNN");
            QCOMPARE(w.enabled(), u"010 010 010 010 010 010 010 010 010");
        }
        addDocuments(db, {{83, "Scan", "Z1", "e"}, {83, "Scan", "Z1", "f"}, {89, "Scan", "Z1", "g"}});
        Window w(db, QStringLiteral("Z1"));
        QCOMPARE(w.states(), u"NNANNNNNA");
        QCOMPARE(w.enabled(), u"010 010 111 010 010 010 010 010 111");

        // Esc on the question deletes nothing; "pokračovat" deletes both rows of the slot.
        m_hook->queueAnswer(2);
        w.click("suiButton14");
        QCOMPARE(m_hook->texts(), QStringList {u"POZOR - dojde ke smazání dokumentu!"_qs});
        m_hook->queueAnswer(1);
        w.click("suiButton14");
        QCOMPARE(w.states(), u"NNNNNNNNA");
        QCOMPARE(w.enabled(), u"010 010 010 010 010 010 010 010 111");
        QCOMPARE(rows(db), u"Z1/80/x/a Z1/90/x/b Z1/x/c Z2/83/x/d Z1/89/Scan/g");
    }

    void aFileTakenOverReplacesTheSlotByteForByte()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addDocuments(db, {{84, "Scan", "Z1", "old 1"}, {84, "Scan", "Z1", "old 2"}});
        QByteArray jpg("\xFF\xD8\xFF\xE0", 4);
        jpg += QByteArray(100000, '\0') + "\r\n\x1A end";
        const QString chosen = TestFiles::write(m_appDir->filePath(QStringLiteral("sken.jpg")), jpg);
        Window w(db, QStringLiteral("Z1"), chosen);
        w.external()->setChecked(true);

        // "storno" at the overwrite question changes nothing.
        m_hook->queueAnswer(2);
        w.click("suiButton9");
        QCOMPARE(m_hook->texts(), QStringList {u"Pozor - bude přepsán původní dokument!"_qs});
        QCOMPARE(rows(db), u"Z1/84/Scan/old 1 Z1/84/Scan/old 2");
        QVERIFY(w.button("suiButton9")->isEnabled());

        m_hook->queueAnswer(1);
        w.click("suiButton9");
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from dokladya")), u"1");
        QCOMPARE(db.scalar(QStringLiteral("select concat_ws('/', typ, popis, cislodokladu) from dokladya")),
            u"84/Scan/Z1");
        QCOMPARE(db.scalar(QStringLiteral("select hex(obsah) from dokladya")), QString::fromLatin1(jpg.toHex().toUpper()));
        QCOMPARE(TestFiles::read(AppDir::file(QStringLiteral("84.pdf"))), jpg);
        QCOMPARE(w.states(), u"NNNANNNNN");
        QVERIFY(w.button("suiButton9")->isEnabled());
    }

    void anEmptyFileOrACancelledDialogStoresNothing()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addDocuments(db, {{81, "Scan", "Z1", "old"}});
        {
            Window w(db, QStringLiteral("Z1"), TestFiles::write(m_appDir->filePath(QStringLiteral("empty.pdf")), {}));
            w.external()->setChecked(true);
            w.click("suiButton3");
            QCOMPARE(m_hook->texts().size(), 2);
            QVERIFY(m_hook->texts().last().contains(u"prázdný"));
        }
        Window w(db, QStringLiteral("Z1"));
        w.external()->setChecked(true);
        w.click("suiButton3");
        QCOMPARE(rows(db), u"Z1/81/Scan/old");
        QVERIFY(w.button("suiButton3")->isEnabled());
    }

    void withoutExternalTheScannerIsAsked()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        Window w(db, QStringLiteral("Z1"));
        m_hook->queueAnswer(2); // storno at the page-failure question
        w.click("suiButton5");
        w.click("suiButton20");
        QCOMPARE(w.scanner.acquired, 1);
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
        db.exec(QStringLiteral("create trigger refuse before insert on dokladya for each row "
                               "signal sqlstate '45000' set message_text = 'disk full'"));
        Window w(db, QStringLiteral("Z1"), TestFiles::write(m_appDir->filePath(QStringLiteral("new.pdf")), "%PDF-new"));
        w.external()->setChecked(true);
        m_hook->queueAnswer(1);
        w.click("suiButton5");
        QCOMPARE(m_hook->shown().last().kind, u"error");
        QVERIFY(m_hook->texts().last().contains(u"původní dokument zůstává"));
        QVERIFY(m_hook->texts().last().contains(u"disk full"));
        QCOMPARE(rows(db), u"Z1/82/Scan/old");
        QCOMPARE(w.states(), u"NANNNNNNN");
        for (const DocumentSlot& slot : kDocumentSlots)
            QVERIFY(w.button(slot.scanButton)->isEnabled());
    }

    void viewingWritesTheDocumentAndOpensIt()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        ShellOpenRecorder shell;
        const QString number = QStringLiteral("O'Neil \"7\" C:\\x");
        addDocuments(db, {{86, "Scan", number, "%PDF-first"}, {86, "Scan", number, "%PDF-second"}});
        TestFiles::write(AppDir::file(QStringLiteral("__pr.pdf")), "previous");
        Window w(db, number);
        w.click("suiButton15");
        QCOMPARE(TestFiles::read(AppDir::file(QStringLiteral("__pr.pdf"))), QByteArray("%PDF-first"));
        QTRY_COMPARE(shell.opened(), AppDir::file(QStringLiteral("__pr.pdf")));

        // Another workstation empties the slot meanwhile: said, and the window catches up.
        db.exec(QStringLiteral("delete from dokladya"));
        w.click("suiButton15");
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
        addDocuments(db, {{87, "Scan", "a'b\"c\\dx", "neighbour"}});
        Window w(db, number, TestFiles::write(m_appDir->filePath(QStringLiteral("d.pdf")), "%PDF-d"));
        w.external()->setChecked(true);
        w.click("suiButton22");
        QCOMPARE(w.states(), u"NNNNNNANN");
        w.click("suiButton21");
        QCOMPARE(TestFiles::read(AppDir::file(QStringLiteral("__pr.pdf"))), QByteArray("%PDF-d"));
        QTRY_COMPARE(shell.opened(), AppDir::file(QStringLiteral("__pr.pdf")));
        m_hook->queueAnswer(1);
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
            w.click("suiButton2");
            QCOMPARE(w.window.result(), 1);
        }
        const IniFile ini(FormStateStore(QStringLiteral("Tsken")).filePath());
        QCOMPARE(ini.readString(QStringLiteral("Tsken"), QStringLiteral("suiCheckBox1_Checked")), u"True");
        QCOMPARE(ini.readString(QStringLiteral("Tsken"), QStringLiteral("FormVersion")), u"0");
        Window w(db, QStringLiteral("Z1"));
        QVERIFY(w.external()->isChecked());
        QVERIFY(!w.button("suiButton20")->isEnabled());
        w.external()->setChecked(false);
        w.window.reject();
        QCOMPARE(IniFile(FormStateStore(QStringLiteral("Tsken")).filePath())
                     .readString(QStringLiteral("Tsken"), QStringLiteral("suiCheckBox1_Checked")),
            u"False");
    }

    void loadingFromFileThroughTheViewButtonIsRefused()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addDocuments(db, {{81, "Scan", "Z1", "doc"}});
        Window w(db, QStringLiteral("Z1"));
        auto* item = w.window.findChild<QAction*>(QStringLiteral("nastzesouboru1"));
        QVERIFY(item);
        item->trigger();
        QCOMPARE(m_hook->texts(), QStringList {u"NELZE - pracujete v režimu JEN PROHLÍŽENÍ!"_qs});
        QCOMPARE(rows(db), u"Z1/81/Scan/doc");
        QCOMPARE(w.states(), u"ANNNNNNNN");
    }
};

QTEST_MAIN(DocumentsWindowTest)
#include "DocumentsWindowTest.moc"
