/*
 * Drives an AddressBook window through its named buttons and edits: Button2 adds, Button3
 * corrects, Button4 saves and suiButton1 deletes. Results are read back both from the adresar
 * table and from the window's partners dataset. The Book helper opens and shows the window, types
 * into edits by object name and reads the list, while MessageHook answers questions and records
 * each message. Beyond plain saves, the tests cover awkward characters, values refused by the
 * window or by a server trigger, deleting at each position, a partner deleted elsewhere, sorting
 * by a column title and the Alt+H change history.
 */
#include "DatasetValues.h"
#include "ModalAnswer.h"
#include "TestDb.h"

#include "common/MessageHook.h"
#include "db/Dataset.h"
#include "grid/ColumnSearchDialog.h"
#include "grid/DatasetGrid.h"
#include "partners/AddressBook.h"
#include "widgets/ChangeHistoryDialog.h"
#include "widgets/ChangeListModel.h"
#include "widgets/QuestionDialog.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The address book against a real server: what adding, correcting, deleting and closing leave in
// the partner table, the scratch table and the list.
class AddressBookTest : public QObject {
    Q_OBJECT

private:
    // The window gets the string "00", which also appears in the scratch table name tmp00adr
    // checked on closing.
    struct Book {
        explicit Book(TestDb& db)
            : window(db.connection(), QStringLiteral("00"))
        {
            // Shown so that isVisible() in editing() and the window's key handling work on a real
            // window.
            window.show();
        }
        QLineEdit* edit(const char* name) const { return window.findChild<QLineEdit*>(QLatin1String(name)); }
        // Sets the text directly, without key events; the window reads the edits when saving.
        void type(const char* name, const QString& text) const { edit(name)->setText(text); }
        void click(const char* name) const { window.findChild<QPushButton*>(QLatin1String(name))->click(); }
        // Panel1 is visible only while a partner is being added or corrected.
        bool editing() const { return window.findChild<QWidget*>(QStringLiteral("Panel1"))->isVisible(); }
        QStringList names() const { return DatasetValues::column(window.partners(), u"NAZEVPODNI"); }
        QString currentName() const { return window.partners().currentValue(u"NAZEVPODNI").toString(); }
        // Makes the named partner current.
        void choose(const QString& name) const { window.partners().setCurrentRow(int(names().indexOf(name))); }

        AddressBook window;
    };

    // Every column of the partner, NULL as "-"; empty when there is no such partner.
    static QString partner(TestDb& db, qint64 id)
    {
        // ifnull keeps every column in the string, since concat_ws would skip NULLs and shift the
        // fields.
        return db.scalar(
            QStringLiteral("select concat_ws('|', ifnull(ICO,'-'), ifnull(NAZEVPODNI,'-'), "
                           "ifnull(SIDLO,'-'), ifnull(ULICECISLO,'-'), ifnull(PSC,'-'), ifnull(POSTA,'-'), "
                           "ifnull(TELEFON,'-'), ifnull(KOD_PLATCE,'-'), ifnull(EMAILOBJ,'-'), "
                           "ifnull(SLEVA,'-')) from adresar where id = %1")
                .arg(id));
    }

    static QString allPartners(TestDb& db)
    {
        // ifnull turns the NULL of an empty table into an empty string.
        return db.scalar(
            QStringLiteral("select ifnull(group_concat(id, ':', NAZEVPODNI order by id), '') from adresar"));
    }

    static bool scratchExists(TestDb& db)
    {
        // Looks in the current schema only, giving "1" while tmp00adr exists there.
        return db.scalar(QStringLiteral("select count(*) from information_schema.tables where table_schema = "
                                        "database() and table_name = 'tmp00adr'"))
            == u"1";
    }

    // Partners 7, 8, 9: Alfa, Beta, Gama.
    static void addPartners(TestDb& db, int count = 3)
    {
        // {} stores NULL; count takes the first rows only, so count 1 gives Alfa alone.
        const QList<QVariantList> rows = {{7, "1", "Alfa", "Praha", "777 111", 10.5}, {8, "2", "Beta", "Brno", {}, {}},
            {9, "3", "Gama", "Zlín", "602", {}}};
        db.insertRows(
            QStringLiteral("adresar"), {"id", "ICO", "NAZEVPODNI", "SIDLO", "TELEFON", "SLEVA"}, rows.mid(0, count));
    }

private slots:
    // Czech number format, so the discount edit shows "10,50" and takes "12,5".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic)); }

    void addingStoresAnEmptyPartnerUnderANewId()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addPartners(db);
        Book b(db);
        b.click("Button2");
        QVERIFY(b.editing());
        b.click("Button4");
        QVERIFY(!b.editing());
        const qint64 id = db.idAfter(9);
        // An untouched new partner stores empty strings in the first six text columns and NULL in
        // TELEFON, KOD_PLATCE, EMAILOBJ and SLEVA.
        QCOMPARE(partner(db, id), QStringLiteral("||||||-|-|-|-"));
        // Its empty name comes first in the list, and the new row becomes current.
        QCOMPARE(b.names(), QStringList({"", "Alfa", "Beta", "Gama"}));
        QCOMPARE(b.window.partners().currentValue(u"id").toLongLong(), id);
    }

    void correctionKeepsTheIdAndTheTelephone()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addPartners(db);
        Book b(db);
        b.choose(QStringLiteral("Alfa"));
        b.click("Button3");
        QCOMPARE(b.edit("DBEdit8")->text(), QStringLiteral("Alfa"));
        // The stored 10.5 is shown with two decimals and a decimal comma.
        QCOMPARE(b.edit("suiDBEdit3")->text(), QStringLiteral("10,50"));
        b.type("DBEdit8", QStringLiteral("Omega"));
        b.type("suiDBEdit3", QStringLiteral("12,5"));
        b.click("Button4");
        // Only typed fields change: TELEFON has no edit and keeps 777 111, and untouched NULL
        // columns stay NULL.
        QCOMPARE(partner(db, 7), QStringLiteral("1|Omega|Praha|-|-|-|777 111|-|-|12.50"));
        QCOMPARE(allPartners(db), QStringLiteral("7:Omega,8:Beta,9:Gama"));
        QCOMPARE(b.currentName(), QStringLiteral("Omega"));
    }

    void everyTextRoundTrips()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        Book b(db);
        b.click("Button2");
        // In the order of the columns, TELEFON (no edit) left out.
        const QList<const char*> edits
            = {"EditICO", "DBEdit8", "DBEdit10", "DBEdit7", "DBEdit1", "DBEdit2", "suiDBEdit1", "suiDBEdit2"};
        QStringList texts;
        for (const char* name : edits) {
            // Quote, double quote, backslash, semicolon and a Czech letter, with the index added
            // so each column gets a distinct text.
            texts << u"'\"\\;ř"_qs + QString::number(texts.size());
            b.type(name, texts.last());
        }
        b.click("Button4");
        QVERIFY(!b.editing());
        // TELEFON sits between POSTA and KOD_PLATCE and stays NULL; the trailing "-" is the empty
        // SLEVA.
        texts.insert(6, QStringLiteral("-"));
        QCOMPARE(partner(db, db.idAfter(0)), texts.join(u'|') + QStringLiteral("|-"));
    }

    void refusedValueKeepsTheEditAndThePartner_data()
    {
        QTest::addColumn<QByteArray>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The message quotes the text as typed.
        QTest::addRow("no number") << QByteArray("suiDBEdit3") << "abc" << u"Sleva „abc“ není číslo."_qs;
        QTest::addRow("too large")
            << QByteArray("suiDBEdit3") << "1000"
            << u"Sleva „1000“ se do pole nevejde: nejvýš 3 číslice před desetinnou čárkou a 2 za ní."_qs;
        // 1,255 has three decimals, one more than the field takes.
        QTest::addRow("too many decimals") << QByteArray("suiDBEdit3") << "1,255"
                                           << u"Sleva „1,255“ se do pole nevejde: nejvýš 3 číslice před desetinnou "
                                              u"čárkou a 2 za ní."_qs;
        // 16 characters against the limit of 15 that the message gives for ICO.
        QTest::addRow("text too long") << QByteArray("EditICO") << QString(16, u'9')
                                       << u"Text v poli ICO je delší, než pole pojme (16 znaků z 15). Zkraťte ho, nic "
                                          u"nebylo zapsáno."_qs;
    }
    void refusedValueKeepsTheEditAndThePartner()
    {
        QFETCH(QByteArray, edit);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TestDb db;
        REQUIRE_TEST_DB(db);
        addPartners(db, 1);
        const QString before = partner(db, 7);
        Book b(db);
        MessageHook hook;
        b.click("Button3");
        // A name is typed too, to show that the refusal keeps back every change, not only the bad
        // field.
        b.type("DBEdit8", QStringLiteral("Nové"));
        b.type(edit.constData(), text);
        b.click("Button4");
        QCOMPARE(hook.texts(), QStringList({message}));
        QVERIFY(b.editing());
        // The refused text stays in its edit for mending.
        QCOMPARE(b.edit(edit.constData())->text(), text);
        QCOMPARE(partner(db, 7), before);
        // Mended, the same edit saves.
        b.type(edit.constData(), QStringLiteral("99"));
        b.click("Button4");
        QVERIFY(!b.editing());
        // For ICO the mended 99 is stored; otherwise ICO keeps 1 and the 99 goes into SLEVA.
        QVERIFY(partner(db, 7).startsWith(edit == "EditICO" ? u"99|Nové|"_qs : u"1|Nové|"_qs));
    }

    void serverRefusalLeavesTheStoredPartner_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("deleting");
        QTest::addRow("delete") << "before delete" << true;
        // Saving a correction fires the table's before-insert trigger, so this row has the server
        // refuse the save.
        QTest::addRow("save") << "before insert" << false;
    }
    void serverRefusalLeavesTheStoredPartner()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, deleting);
        TestDb db;
        REQUIRE_TEST_DB(db);
        addPartners(db, 2);
        // The trigger refuses each row with SQLSTATE 45000 and the text "odmítnuto", which the
        // error shown must carry.
        db.exec(QStringLiteral("create trigger refuse %1 on adresar for each row "
                               "signal sqlstate '45000' set message_text = 'odmítnuto'")
                    .arg(trigger));
        Book b(db);
        MessageHook hook;
        if (deleting) {
            b.click("suiButton1");
        } else {
            b.click("Button3");
            b.type("DBEdit8", QStringLiteral("Nové"));
            b.click("Button4");
        }
        QCOMPARE(hook.shown().last().kind, QStringLiteral("error"));
        QVERIFY(hook.shown().last().text.contains(u"odmítnuto"));
        QCOMPARE(allPartners(db), QStringLiteral("7:Alfa,8:Beta"));
        QCOMPARE(b.names(), QStringList({"Alfa", "Beta"}));
        // A refused save stays in editing; a refused delete never started editing.
        QCOMPARE(b.editing(), !deleting);
    }

    void deleting_data()
    {
        QTest::addColumn<int>("partners");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("currentAfter");
        // Cancel keeps Beta and leaves it current.
        QTest::addRow("Ne") << 3 << "Beta" << int(QuestionDialog::Cancel) << QStringList({"Alfa", "Beta", "Gama"})
                            << "Beta";
        // Deleting a middle row moves to the next one, deleting the last moves to the one before,
        // deleting the only one leaves no current name.
        QTest::addRow("in the middle") << 3 << "Beta" << int(QuestionDialog::Ok) << QStringList({"Alfa", "Gama"})
                                       << "Gama";
        QTest::addRow("the last") << 3 << "Gama" << int(QuestionDialog::Ok) << QStringList({"Alfa", "Beta"}) << "Beta";
        QTest::addRow("the only one") << 1 << "Alfa" << int(QuestionDialog::Ok) << QStringList() << "";
    }
    void deleting()
    {
        QFETCH(int, partners);
        QFETCH(QString, chosen);
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        QFETCH(QString, currentAfter);
        TestDb db;
        REQUIRE_TEST_DB(db);
        addPartners(db, partners);
        Book b(db);
        b.choose(chosen);
        MessageHook hook;
        hook.queueAnswer(answer);
        b.click("suiButton1");
        QCOMPARE(hook.shown().size(), 1);
        QCOMPARE(hook.shown().at(0).kind, QStringLiteral("question"));
        QCOMPARE(hook.shown().at(0).title, QStringLiteral("Reveda zizure"));
        QCOMPARE(hook.shown().at(0).text, QStringLiteral("Opravdu zrušit adresu?"));
        QCOMPARE(b.names(), left);
        QCOMPARE(b.currentName(), currentAfter);
        // The table must hold exactly the names left in the list, in id order.
        QCOMPARE(db.scalar(QStringLiteral("select ifnull(group_concat(NAZEVPODNI order by id), '') from adresar")),
            left.join(u','));
    }

    void deletingFromAnEmptyListDeletesNothing()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        Book b(db);
        MessageHook hook;
        b.click("suiButton1");
        // The question comes before the dataset refuses the delete on an empty list, and both
        // texts are shown.
        QCOMPARE(hook.texts(),
            QStringList({"Opravdu zrušit adresu?", "zqAdre: Cannot perform this operation on an empty dataset."}));
    }

    void deletingThePartnerBeingEditedThenSavingStoresItAgain()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addPartners(db, 2);
        Book b(db);
        b.choose(QStringLiteral("Beta"));
        b.click("Button3");
        MessageHook hook;
        // Deleting while editing removes the row from the table at once.
        b.click("suiButton1");
        QCOMPARE(allPartners(db), QStringLiteral("7:Alfa"));
        // Saving the still open edit puts Beta back in the table and the list.
        b.click("Button4");
        QCOMPARE(allPartners(db), QStringLiteral("7:Alfa,8:Beta"));
        QCOMPARE(b.names(), QStringList({"Alfa", "Beta"}));
    }

    void correctingAPartnerDeletedMeanwhileRefreshesTheList()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addPartners(db);
        Book b(db);
        b.choose(QStringLiteral("Beta"));
        // Deleted through the test's own connection, behind the window's back.
        db.exec(QStringLiteral("delete from adresar where id = 8"));
        MessageHook hook;
        b.click("Button3");
        // The correction does not start, and the list is read again without Beta.
        QVERIFY(!b.editing());
        QCOMPARE(hook.texts(),
            QStringList({"Záznam už neexistuje, mezitím ho smazala jiná stanice. Seznam bude načten znovu."}));
        QCOMPARE(b.names(), QStringList({"Alfa", "Gama"}));
    }

    void titleClickSortsAndSearchesInTheMiddleOfTheWindow()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addPartners(db);
        Book b(db);
        auto* grid = b.window.findChild<DatasetGrid*>(QStringLiteral("DBGrid1"));
        QHeaderView* titles = grid->horizontalHeader();
        // SIDLO is the third column; the header check below guards the index.
        constexpr int kSeatColumn = 2;
        QCOMPARE(grid->model()->headerData(kSeatColumn, Qt::Horizontal).toString(), QStringLiteral("SIDLO"));
        // The search dialog is modal, so it is examined from inside ModalAnswer while the click is
        // handled.
        const ModalAnswer answer([&](QWidget* modal) {
            QVERIFY(qobject_cast<ColumnSearchDialog*>(modal));
            // Within the rounding of both centres.
            QVERIFY((modal->geometry().center() - b.window.frameGeometry().center()).manhattanLength() <= 4);
        });
        // 5 px into the section at half the header's height, so the click lands on SIDLO's title
        // rather than on a section border.
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
            QPoint(titles->sectionViewportPosition(kSeatColumn) + 5, titles->height() / 2));
        QVERIFY(answer.succeeded());
        // After the dialog the list is sorted by SIDLO.
        QCOMPARE(DatasetValues::column(b.window.partners(), u"SIDLO"), QStringList({"Brno", "Praha", "Zlín"}));
    }

    void closingDropsTheEditAndTheScratchTable()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addPartners(db);
        // Left by an earlier run of this workstation.
        db.exec(QStringLiteral("create table tmp00adr (primary key (id)) select * from adresar limit 0"));
        const QString before = allPartners(db);
        Book b(db);
        MessageHook hook;
        // A correction is started but nothing is typed, so closing asks nothing.
        b.click("Button3");
        b.window.close();
        QCOMPARE(hook.shown().size(), 0);
        QVERIFY(!b.window.isVisible());
        // Closing also closes the partners dataset.
        QVERIFY(!b.window.partners().isOpen());
        QVERIFY(!scratchExists(db));
        QCOMPARE(allPartners(db), before);
    }

    // Typed changes are never dropped without a question: not by closing, Esc, "Přidat" or "Opravit".
    void typedChangesAreDroppedOnlyWhenTheUserSaysSo_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stillEditing");
        QTest::addColumn<QString>("stored");
        // Each way of leaving gets three answers: Yes saves the typed name, No drops it, Ok goes
        // back to editing with the name still typed.
        for (const QString leave : {"close", "Esc", "Button2", "Button3"}) {
            QTest::addRow("%s, save", qPrintable(leave)) << leave << int(QuestionDialog::Yes) << false << "Nové";
            QTest::addRow("%s, drop", qPrintable(leave)) << leave << int(QuestionDialog::No) << false << "";
            QTest::addRow("%s, back", qPrintable(leave)) << leave << int(QuestionDialog::Ok) << true << "";
        }
    }
    void typedChangesAreDroppedOnlyWhenTheUserSaysSo()
    {
        QFETCH(QString, leave);
        QFETCH(int, answer);
        QFETCH(bool, stillEditing);
        QFETCH(QString, stored);
        TestDb db;
        REQUIRE_TEST_DB(db);
        addPartners(db, 1);
        const QString name = db.scalar(QStringLiteral("select NAZEVPODNI from adresar"));
        Book b(db);
        b.click("Button3");
        b.type("DBEdit8", QStringLiteral("Nové"));
        MessageHook hook;
        hook.queueAnswer(answer);
        if (leave == QLatin1String("close"))
            b.window.close();
        else if (leave == QLatin1String("Esc"))
            QTest::keyClick(&b.window, Qt::Key_Escape);
        else
            b.click(qPrintable(leave));
        // Exactly one question, the same for each way of leaving.
        QCOMPARE(hook.texts(), QStringList(u"Změny adresy nejsou zapsané. Zapsat je?"_qs));
        // An empty stored column means the table keeps the original name.
        QCOMPARE(db.scalar(QStringLiteral("select NAZEVPODNI from adresar")), stored.isEmpty() ? name : stored);
        // Only the back answer is checked for a still open window holding the typed name.
        if (stillEditing) {
            QVERIFY(b.window.isVisible());
            QCOMPARE(b.edit("DBEdit8")->text(), QStringLiteral("Nové"));
        }
    }
    void altHShowsTheChangesOfTheCurrentPartner()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addPartners(db);
        // Changing SIDLO outside the window gives partner 8 a change for the history to list.
        db.exec(QStringLiteral("update adresar set SIDLO = 'Ostrava' where id = 8"));
        Book b(db);
        b.choose(QStringLiteral("Beta"));
        // The Alt+H shortcut needs the window active.
        QVERIFY(QTest::qWaitForWindowActive(&b.window));
        const ModalAnswer answer([](QWidget* modal) {
            auto* history = qobject_cast<ChangeHistoryDialog*>(modal);
            QVERIFY(history);
            QCOMPARE(history->windowTitle(), u"Historie partnera");
            const QAbstractItemModel* changes = history->findChild<QTableView*>(QStringLiteral("changesView"))->model();
            // Two entries, the first being the SIDLO change.
            QCOMPARE(changes->rowCount(), 2);
            QCOMPARE(changes->index(0, ChangeListModel::Kind).data().toString(), u"změna");
            QCOMPARE(changes->index(0, ChangeListModel::ChangedFields).data().toString(), u"SIDLO");
            QCOMPARE(changes->headerData(ChangeListModel::Key, Qt::Horizontal).toString(), u"IČO");
            // Escape closes the history before the handler returns.
            QTest::keyClick(history, Qt::Key_Escape);
            QVERIFY(!history->isVisible());
        });
        // A button's mnemonic clicks it after a short animation.
        QTest::keyClick(&b.window, Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(answer.succeeded());
        // The address book stays open after the history closes.
        QVERIFY(b.window.isVisible());
    }
};

QTEST_MAIN(AddressBookTest)
#include "AddressBookTest.moc"
