/*
 * Drives `OrderEditPanel` against a real database. Each slot builds a `Panel`, which is the widget
 * set up with workstation "00" and a temporary base folder, and calls `addOrder`, `correctOrder`,
 * `saveOrder`, `cancelEdit` or its buttons. It then checks what lands in the orders table, in the
 * base folder and in the signals. `MessageHook` records every message box and supplies queued
 * answers, so questions about duplicate numbers, unsaved changes, changes or deletions by another
 * workstation, and refused input are answered without a user. A second `Connection` plays another
 * workstation, either holding the workstation lock or saving through `OrderEditor`.
 */
#include "TestDb.h"

#include "common/MessageHook.h"
#include "db/WorkstationLock.h"
#include "orders/OrderEditPanel.h"
#include "widgets/DateBox.h"
#include "widgets/QuestionDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The edit panel against a real server: what "Přidat", "Opravit", "Zapsat", "Zpět" and "Nabídka"
// leave in the orders table and on disk.
class OrderEditPanelTest : public QObject {
    Q_OBJECT

private:
    // `base` is declared before `widget`, so it exists before the constructor body passes its path
    // and outlives the widget during destruction.
    struct Panel {
        explicit Panel(TestDb& db, OrderEditPanel::PickPartner pick = {})
        {
            widget.setUp(db.connection(), QStringLiteral("00"), std::move(pick));
            widget.setBaseFolder(base.path());
        }
        QLineEdit* edit(const char* name) const { return widget.findChild<QLineEdit*>(QLatin1String(name)); }
        QLineEdit* dateEdit(const char* name) const
        {
            // A `DateBox` is reached through its inner `QLineEdit`, whose text is what the user
            // would type.
            return widget.findChild<DateBox*>(QLatin1String(name))->findChild<QLineEdit*>();
        }
        // Sets the text directly, without keystrokes or focus changes.
        void type(const char* name, const QString& text) const { edit(name)->setText(text); }

        QTemporaryDir base;
        OrderEditPanel widget;
    };

    // ZAKAZKA|ICO|NAZEVPODNI|POPIS|POPIS2|STREDISKO|DATUMOD|DATUMDO of the order, NULL as "-".
    static QString order(TestDb& db, qint64 id)
    {
        // `concat_ws` skips NULLs, so every column is wrapped in `ifnull` to keep all eight
        // fields. NULL shows as "-", while an empty string stays empty.
        return db.scalar(QStringLiteral("select concat_ws('|', ifnull(ZAKAZKA,'-'), ifnull(ICO,'-'), "
                                        "ifnull(NAZEVPODNI,'-'), ifnull(POPIS,'-'), ifnull(POPIS2,'-'), "
                                        "ifnull(STREDISKO,'-'), ifnull(DATUMOD,'-'), ifnull(DATUMDO,'-')) "
                                        "from vorlany where id = %1")
                             .arg(id));
    }

    static void addOrder7(TestDb& db)
    {
        // Order 7 has a NULL `ICO`, centre 5 and dates that carry times, so corrections can show
        // what is kept.
        db.exec(QStringLiteral("insert into vorlany (id, ZAKAZKA, ICO, NAZEVPODNI, POPIS, POPIS2, STREDISKO, DATUMOD, "
                               "DATUMDO) values (7, 'A1', null, 'Alfa', 'popis', 'druhý', 5, "
                               "'2026-03-01 00:00:00', '2026-03-09 14:30:00')"));
    }

private slots:
    // Czech defaults make the dates show as "09.03.2026" and let "1. 4. 26" parse.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic)); }

    void addingStoresANewOrderWithTheMomentOfAdding()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addOrder7(db);
        Panel p(db);
        p.widget.show();
        // Server time before adding, as text. It compares correctly with the stored `DATUMOD`
        // because both use the "YYYY-MM-DD hh:mm:ss" form.
        const QString before = db.scalar(QStringLiteral("select cast(now() as char)"));
        p.widget.addOrder();
        QVERIFY(p.widget.isVisible());
        QSignalSpy saved(&p.widget, &OrderEditPanel::orderSaved);
        p.widget.saveOrder();
        QCOMPARE(saved.count(), 1);
        const qint64 id = saved.at(0).at(0).toLongLong();
        QCOMPARE(id, db.idAfter(7));
        const QStringList stored = order(db, id).split(u'|');
        // The first four fields are empty strings, while `POPIS2` and `STREDISKO` are NULL.
        QCOMPARE(stored.mid(0, 6), QStringList({"", "", "", "", "-", "-"}));
        QVERIFY(stored.at(6) >= before);
        // A new order starts and ends at the same moment.
        QCOMPARE(stored.at(7), stored.at(6));
        QVERIFY(!p.widget.isVisible());
        // An empty order number has the base folder itself: nothing is made under it.
        QCOMPARE(QDir(p.base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void correctionKeepsTheIdTheTimeOfDayAndTheOldFolder()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addOrder7(db);
        Panel p(db);
        // The old folder already exists; after renumbering to A2 it is kept, and A2 is made beside
        // it.
        QDir(p.base.path()).mkdir(QStringLiteral("A1"));
        p.widget.correctOrder(7);
        QCOMPARE(p.edit("DBEdit10")->text(), QStringLiteral("A1"));
        QCOMPARE(p.dateEdit("DBDateEdit2")->text(), QStringLiteral("09.03.2026"));
        p.type("DBEdit10", QStringLiteral("A2"));
        // Only the day changes: the stored 14:30 survives, and year 26 becomes 2026.
        p.dateEdit("DBDateEdit2")->setText(QStringLiteral("1. 4. 26"));
        // Clearing the centre box (`suiDBEdit2`) stores `STREDISKO` as NULL, so 5 becomes "-".
        p.type("suiDBEdit2", QString());
        QSignalSpy saved(&p.widget, &OrderEditPanel::orderSaved);
        p.widget.saveOrder();
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toLongLong(), 7);
        // ICO stays NULL: nobody edited it.
        QCOMPARE(order(db, 7), u"A2|-|Alfa|popis|druhý|-|2026-03-01 00:00:00|2026-04-01 14:30:00"_qs);
        QVERIFY(QFileInfo(p.base.filePath(QStringLiteral("A2"))).isDir());
        QVERIFY(QFileInfo(p.base.filePath(QStringLiteral("A1"))).isDir());
    }

    void textsRoundTripAndTooLongTextsAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        // Quotes, a backslash, a semicolon, a percent sign and diacritics must come back
        // unchanged.
        QTest::addRow("quotes and more") << u"O'Brien \"H\" C:\\x; 100 % žluť"_qs << true;
        // 100 two-byte characters fit and 101 plain ones do not, so the limit counts characters,
        // not bytes.
        QTest::addRow("exactly the column") << QString(100, u'ř') << true;
        QTest::addRow("one too many") << QString(101, u'x') << false;
    }
    void textsRoundTripAndTooLongTextsAreRefused()
    {
        QFETCH(QString, text);
        QFETCH(bool, fits);
        TestDb db;
        REQUIRE_TEST_DB(db);
        addOrder7(db);
        Panel p(db);
        MessageHook hook;
        p.widget.correctOrder(7);
        p.type("DBEdit7", text);
        p.type("suiDBEdit1", text);
        p.widget.saveOrder();
        if (fits) {
            QCOMPARE(hook.texts(), QStringList());
            QCOMPARE(db.scalar(QStringLiteral("select POPIS from vorlany where id = 7")), text);
            QCOMPARE(db.scalar(QStringLiteral("select POPIS2 from vorlany where id = 7")), text);
        } else {
            // One message naming `POPIS` is shown, the row is unchanged, and the typed text stays
            // in the box for correcting.
            QCOMPARE(hook.shown().size(), 1);
            QVERIFY2(hook.texts().at(0).contains(QLatin1String("POPIS")), qPrintable(hook.texts().at(0)));
            QCOMPARE(order(db, 7), u"A1|-|Alfa|popis|druhý|5|2026-03-01 00:00:00|2026-03-09 14:30:00"_qs);
            QCOMPARE(p.edit("DBEdit7")->text(), text);
        }
    }

    void badInputIsRefusedBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        // Each row puts one bad value into one box: an impossible date, letters for a date, a
        // centre too large for its column, years outside 1..9999, and Cyrillic text in the order
        // number.
        QTest::addRow("no such date") << "DBDateEdit1"
                                      << "31.2.2026";
        QTest::addRow("letters for a date") << "DBDateEdit2"
                                            << "zítra";
        QTest::addRow("centre beyond its column") << "suiDBEdit2"
                                                  << "99999999999";
        QTest::addRow("year below 1") << "DBDateEdit1"
                                      << "01.01.-0001";
        QTest::addRow("year above 9999") << "DBDateEdit2"
                                         << "01.01.10000";
        QTest::addRow("an order number the database cannot hold") << "DBEdit10" << u"Заказ 7"_qs;
    }
    void badInputIsRefusedBeforeAnythingIsWritten()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        TestDb db;
        REQUIRE_TEST_DB(db);
        addOrder7(db);
        Panel p(db);
        MessageHook hook;
        p.widget.correctOrder(7);
        // The order number is changed too, so a refused save must leave `ZAKAZKA` at A1 and create
        // no "changed" folder.
        p.type("DBEdit10", QStringLiteral("changed"));
        QLineEdit* box
            = edit.startsWith(QLatin1String("DBDate")) ? p.dateEdit(qPrintable(edit)) : p.edit(qPrintable(edit));
        box->setText(typed);
        p.widget.saveOrder();
        QCOMPARE(hook.shown().size(), 1);
        QCOMPARE(db.scalar(QStringLiteral("select ZAKAZKA from vorlany where id = 7")), QStringLiteral("A1"));
        QCOMPARE(box->text(), typed);
        // After a refusal the panel stays in the edit with the bad text kept.
        QVERIFY(p.widget.isEditing());
        // Not even the folder of the number is made.
        QCOMPARE(QDir(p.base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // Two programs with one workstation number would edit in one scratch table.
    void noEditBeginsWhileAnotherProgramHoldsTheWorkstationNumber()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addOrder7(db);
        Connection other(db.settings());
        // The other connection takes the lock for "00" first and gets `Held`.
        QCOMPARE(WorkstationLock(other, QStringLiteral("00")).take(), WorkstationLock::Result::Held);
        Panel p(db);
        MessageHook hook;
        p.widget.correctOrder(7);
        p.widget.addOrder();
        // Both `correctOrder` and `addOrder` are refused, with one message each naming the
        // workstation number and its settings file, and no scratch table `tmp00vor` is created.
        QCOMPARE(hook.texts().size(), 2);
        QVERIFY2(hook.texts().at(0).contains(u"CisloPC=00"_qs) && hook.texts().at(0).contains(u"velnor.ini"_qs),
            qPrintable(hook.texts().at(0)));
        QVERIFY(!p.widget.isEditing());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from information_schema.tables where table_schema = "
                                          "database() and table_name = 'tmp00vor'")),
            u"0");

        // Closing the other connection frees the number, and the next correction begins.
        other.close();
        p.widget.correctOrder(7);
        QVERIFY(p.widget.isEditing());
    }

    // Blanks around a number would make numbers the server compares as equal look different.
    void theOrderNumberIsStoredWithoutOuterBlanks()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        Panel p(db);
        p.widget.addOrder();
        // Leading blanks, a trailing tab and trailing blanks go; the inner blank stays, in the
        // stored number and in the folder name.
        p.type("DBEdit10", QStringLiteral("  B 7\t "));
        QVERIFY(p.widget.saveOrder());
        QCOMPARE(db.scalar(QStringLiteral("select concat('[', ZAKAZKA, ']') from vorlany")), QStringLiteral("[B 7]"));
        QVERIFY(QFileInfo(p.base.filePath(QStringLiteral("B 7"))).isDir());
    }

    // Documents hang on the number: a second order with it is made only when the user insists.
    void aNumberAnotherOrderCarriesIsKeptOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("newOrder");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("ordersA1");
        // `Ok` means going back to the edit; `Yes` keeps the duplicate, giving two orders with A1.
        QTest::addRow("new order, back to the edit") << true << int(QuestionDialog::Ok) << 1;
        QTest::addRow("new order, keep") << true << int(QuestionDialog::Yes) << 2;
        QTest::addRow("renumbered order, back to the edit") << false << int(QuestionDialog::Ok) << 1;
        QTest::addRow("renumbered order, keep") << false << int(QuestionDialog::Yes) << 2;
    }
    void aNumberAnotherOrderCarriesIsKeptOnlyWhenAsked()
    {
        QFETCH(bool, newOrder);
        QFETCH(int, answer);
        QFETCH(int, ordersA1);
        TestDb db;
        REQUIRE_TEST_DB(db);
        addOrder7(db);
        db.exec(QStringLiteral("insert into vorlany (id, ZAKAZKA) values (8, 'B1')"));
        Panel p(db);
        if (newOrder)
            p.widget.addOrder();
        else
            p.widget.correctOrder(8);
        // "A1 " with a trailing blank still collides with order 7 after trimming.
        p.type("DBEdit10", QStringLiteral("A1 "));
        MessageHook hook;
        hook.queueAnswer(answer);
        // `saveOrder` returns true only when the duplicate is kept, and the edit stays open
        // otherwise.
        QCOMPARE(p.widget.saveOrder(), answer == QuestionDialog::Yes);
        QCOMPARE(hook.texts().size(), 1);
        QVERIFY(hook.texts().at(0).startsWith(u"Číslo zakázky „A1“ už má jiná zakázka."_qs));
        QCOMPARE(
            db.scalar(QStringLiteral("select count(*) from vorlany where ZAKAZKA = 'A1'")), QString::number(ordersA1));
        QCOMPARE(p.widget.isEditing(), answer != QuestionDialog::Yes);

        // A correction that keeps the number is not asked about again.
        if (answer == QuestionDialog::Yes) {
            // Order 7 keeps its number A1 although another order now carries it too, and no second
            // question is asked.
            p.widget.correctOrder(7);
            p.type("DBEdit7", QStringLiteral("jiný popis"));
            QVERIFY(p.widget.saveOrder());
            QCOMPARE(hook.texts().size(), 1);
        }
    }

    // "Přidat" or "Opravit" during an edit with typed changes asks first.
    void typedChangesAreDroppedOnlyWhenTheUserSaysSo_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("storedPopis");
        QTest::addColumn<QString>("editedPopis");
        // For each button: `Yes` saves the typed text and begins the new edit, `No` drops it, and
        // `Ok` returns to the edit with the text kept. A new order begins with an empty box; a
        // correction reloads the row.
        for (const bool add : {true, false}) {
            const char* how = add ? "Přidat" : "Opravit";
            QTest::addRow("%s, save", how) << add << int(QuestionDialog::Yes) << "typed" << (add ? "" : "typed");
            QTest::addRow("%s, drop", how) << add << int(QuestionDialog::No) << "popis" << (add ? "" : "popis");
            QTest::addRow("%s, back", how) << add << int(QuestionDialog::Ok) << "popis"
                                           << "typed";
        }
    }
    void typedChangesAreDroppedOnlyWhenTheUserSaysSo()
    {
        QFETCH(bool, add);
        QFETCH(int, answer);
        QFETCH(QString, storedPopis);
        QFETCH(QString, editedPopis);
        TestDb db;
        REQUIRE_TEST_DB(db);
        addOrder7(db);
        Panel p(db);
        p.widget.correctOrder(7);
        p.type("DBEdit7", QStringLiteral("typed"));
        MessageHook hook;
        hook.queueAnswer(answer);
        if (add)
            p.widget.addOrder();
        else
            p.widget.correctOrder(7);
        // Exactly one question, with this exact text.
        QCOMPARE(hook.texts(), QStringList(u"Změny zakázky nejsou zapsané. Zapsat je?"_qs));
        QCOMPARE(db.scalar(QStringLiteral("select POPIS from vorlany where id = 7")), storedPopis);
        QVERIFY(p.widget.isEditing());
        QCOMPARE(p.edit("DBEdit7")->text(), editedPopis);

        // Without changes the next edit begins without a question.
        p.widget.cancelEdit();
        p.widget.correctOrder(7);
        p.widget.addOrder();
        QCOMPARE(hook.shown().size(), 1);
    }

    void aFailedSaveKeepsTheOrderAndTheEdit()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addOrder7(db);
        Panel p(db);
        p.widget.show();
        MessageHook hook;
        p.widget.correctOrder(7);
        p.type("DBEdit10", QStringLiteral("A2"));
        // Refusing inserts into the orders table is enough to make this correction's save fail.
        db.exec(QStringLiteral("create trigger refuse before insert on vorlany for each row "
                               "signal sqlstate '45000' set message_text = 'insert refused'"));
        p.widget.saveOrder();
        // The server's message reaches the user, the row stays A1, and the panel stays open with
        // A2 typed.
        QCOMPARE(hook.texts(), QStringList({"SQL Error: insert refused."}));
        QCOMPARE(db.scalar(QStringLiteral("select ZAKAZKA from vorlany where id = 7")), QStringLiteral("A1"));
        QVERIFY(p.widget.isVisible());
        QCOMPARE(p.edit("DBEdit10")->text(), QStringLiteral("A2"));

        // The failed attempt left A2 in the scratch row; the user's change back must still count.
        p.type("DBEdit10", QStringLiteral("A1"));
        p.type("DBEdit7", QStringLiteral("nový popis"));
        db.exec(QStringLiteral("drop trigger refuse"));
        p.widget.saveOrder();
        QCOMPARE(db.scalar(QStringLiteral("select concat(ZAKAZKA, '|', POPIS) from vorlany where id = 7")),
            u"A1|nový popis"_qs);
        // Still one row, so the retried correction did not add a second order.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from vorlany")), QStringLiteral("1"));
    }

    // A opens, B opens, A saves POPIS, B saves POPIS2: B is asked, and A's change is undone only
    // when B says so; going back shows A's value beside B's typing.
    void twoWorkstationsCorrectingOneOrderAreAskedBeforeAnUndo_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shownPopis");
        QTest::addRow("back to the edit, then save") << int(QuestionDialog::Ok) << "7|first|second"
                                                     << "first";
        QTest::addRow("overwrite") << int(QuestionDialog::Yes) << "7|popis|second"
                                   << "";
    }
    void twoWorkstationsCorrectingOneOrderAreAskedBeforeAnUndo()
    {
        QFETCH(int, answer);
        QFETCH(QString, stored);
        QFETCH(QString, shownPopis);
        TestDb db;
        REQUIRE_TEST_DB(db);
        addOrder7(db);
        Connection other(db.settings());
        // `OrderEditor` on the other connection, with workstation "01", copies order 7 and saves
        // `POPIS`="first" while the panel's edit is open.
        OrderEditor first(other, QStringLiteral("01"));
        Panel second(db);
        second.widget.show();
        first.beginCopy(7);
        second.widget.correctOrder(7);
        Record a = first.row();
        a.setValue(u"POPIS", QStringLiteral("first"));
        QCOMPARE(int(first.save(a, QString()).outcome), int(ScratchTable::Outcome::Saved));

        second.type("suiDBEdit1", QStringLiteral("second"));
        MessageHook hook;
        hook.queueAnswer(answer);
        QSignalSpy saved(&second.widget, &OrderEditPanel::orderSaved);
        second.widget.saveOrder();
        // B's save finds that A changed `POPIS` and asks once, naming that column.
        QCOMPARE(hook.shown().size(), 1);
        QVERIFY(hook.texts().at(0).startsWith(u"Zakázku mezitím změnila jiná stanice."_qs));
        QVERIFY(hook.texts().at(0).contains(u"POPIS"_qs));
        // Going back shows A's "first" in the `POPIS` box beside B's typed `POPIS2`, and the next
        // save keeps both.
        if (answer == QuestionDialog::Ok) {
            QCOMPARE(saved.count(), 0);
            QCOMPARE(second.edit("DBEdit7")->text(), shownPopis);
            QCOMPARE(second.edit("suiDBEdit1")->text(), QStringLiteral("second"));
            second.widget.saveOrder();
        }
        // Overwriting instead restores `POPIS` from B's copy, "popis", undoing A's change.
        QCOMPARE(saved.count(), 1);
        QCOMPARE(
            db.scalar(QStringLiteral("select group_concat(concat_ws('|', id, POPIS, POPIS2)) from vorlany")), stored);
    }

    void anOrderDeletedDuringTheEditIsStoredAnewOnlyWhenAsked_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        // `Ok` stores the edit again as a new A1 row; `No` drops it and emits `orderMissing`.
        // Either way the edit ends.
        QTest::addRow("store anew") << int(QuestionDialog::Ok) << "A1|nový";
        QTest::addRow("drop the edit") << int(QuestionDialog::No) << "";
    }
    void anOrderDeletedDuringTheEditIsStoredAnewOnlyWhenAsked()
    {
        QFETCH(int, answer);
        QFETCH(QString, stored);
        TestDb db;
        REQUIRE_TEST_DB(db);
        addOrder7(db);
        Panel p(db);
        p.widget.show();
        p.widget.correctOrder(7);
        p.type("DBEdit7", QStringLiteral("nový"));
        db.exec(QStringLiteral("delete from vorlany where id = 7"));
        MessageHook hook;
        hook.queueAnswer(answer);
        QSignalSpy missing(&p.widget, &OrderEditPanel::orderMissing);
        p.widget.saveOrder();
        QCOMPARE(hook.texts().size(), 1);
        QVERIFY(hook.texts().at(0).startsWith(u"Zakázku mezitím smazala jiná stanice."_qs));
        QVERIFY(!p.widget.isEditing());
        QCOMPARE(missing.count(), answer == QuestionDialog::No ? 1 : 0);
        // `ifnull` is needed because `group_concat` over no rows gives NULL.
        QCOMPARE(db.scalar(QStringLiteral("select ifnull(group_concat(concat(ZAKAZKA, '|', POPIS)), '') from vorlany")),
            stored);
    }

    void goingBackChangesNothing()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        addOrder7(db);
        Panel p(db);
        QSignalSpy ended(&p.widget, &OrderEditPanel::editEnded);
        p.widget.correctOrder(7);
        p.type("DBEdit10", QStringLiteral("A2"));
        // `Button5` ends the edit, emitting `editEnded` once and hiding the panel, while the typed
        // A2 never reaches the row.
        p.widget.findChild<QPushButton*>(QStringLiteral("Button5"))->click();
        QCOMPARE(ended.count(), 1);
        QVERIFY(!p.widget.isVisible());
        QCOMPARE(order(db, 7), u"A1|-|Alfa|popis|druhý|5|2026-03-01 00:00:00|2026-03-09 14:30:00"_qs);
    }

    void correctingAnOrderDeletedMeanwhileSaysSo()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        Panel p(db);
        MessageHook hook;
        QSignalSpy missing(&p.widget, &OrderEditPanel::orderMissing);
        // A missing order 7 emits `orderMissing` and shows a message containing "neexistuje"
        // without opening the panel.
        p.widget.correctOrder(7);
        QCOMPARE(missing.count(), 1);
        QCOMPARE(hook.shown().size(), 1);
        QVERIFY(hook.texts().at(0).contains(u"neexistuje"_qs));
        QVERIFY(!p.widget.isVisible());

        // Asking to correct no order at all also shows a message and opens nothing.
        p.widget.correctOrder(std::nullopt);
        QCOMPARE(hook.shown().size(), 2);
        QVERIFY(!p.widget.isVisible());
    }

    void partnerTakenOverReachesTheOrder_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("ico");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addRow("a partner") << true << "12345678" << u"Šťastný s.r.o."_qs << u"12345678|Šťastný s.r.o."_qs;
        // Taking over an empty partner stores empty strings, not NULLs, so the result is "|".
        // Going back leaves the NULL `ICO` and "Alfa".
        QTest::addRow("from an empty list") << true << ""
                                            << ""
                                            << "|";
        QTest::addRow("went back") << false << ""
                                   << ""
                                   << "-|Alfa";
    }
    void partnerTakenOverReachesTheOrder()
    {
        QFETCH(bool, taken);
        QFETCH(QString, ico);
        QFETCH(QString, name);
        QFETCH(QString, stored);
        TestDb db;
        REQUIRE_TEST_DB(db);
        addOrder7(db);
        // The pick callback returns the row's partner, or nothing when the user went back.
        // `Button6` calls it.
        Panel p(db, [&]() -> std::optional<OrderEditPanel::Partner> {
            if (!taken)
                return std::nullopt;
            return OrderEditPanel::Partner {ico, name};
        });
        p.widget.show();
        p.widget.correctOrder(7);
        p.widget.findChild<QPushButton*>(QStringLiteral("Button6"))->click();
        p.widget.saveOrder();
        QCOMPARE(db.scalar(QStringLiteral("select concat_ws('|', ifnull(ICO,'-'), ifnull(NAZEVPODNI,'-')) from "
                                          "vorlany where id = 7")),
            stored);
    }
};

QTEST_MAIN(OrderEditPanelTest)
#include "OrderEditPanelTest.moc"
