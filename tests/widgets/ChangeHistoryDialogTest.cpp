/*
 * Tests the two models behind ChangeHistoryDialog and then the dialog itself. ChangeFieldsModel
 * turns one RecordChange into rows of field name, value before and value after, and marks each
 * changed value with ChangedRole, a bold font and the highlight colour. ChangeListModel lists
 * changes by time, workstation, user, kind, key and the names of the changed fields. The last test
 * writes rows through TestDb so that history is recorded on the server, then reads that history
 * through ChangeHistoryStore in the dialog.
 */
#include "TestDb.h"

#include "common/MessageHook.h"
#include "common/RegionalFormat.h"
#include "db/ChangeHistoryStore.h"
#include "widgets/ChangeFieldsModel.h"
#include "widgets/ChangeHistoryDialog.h"
#include "widgets/ChangeListModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

// The change history window: what its two tables show of recorded changes, and its use by keyboard
// against a real server.
class ChangeHistoryDialogTest : public QObject {
    Q_OBJECT

private:
    // The field list fixes the row order ChangeFieldsModel shows, so row 2 is always POPIS.
    static RecordChange change(RecordChange::Kind kind, const QJsonObject& before, const QJsonObject& after)
    {
        RecordChange c;
        c.kind = kind;
        c.before = before;
        c.after = after;
        c.fields = {"id", "ZAKAZKA", "POPIS", "POPIS2", "STREDISKO"};
        return c;
    }

    // name|before|after, and "*" where the row is marked changed, bold on the highlight ("?" where
    // it is bold or highlighted without being changed).
    static QStringList shown(const QAbstractItemModel& model)
    {
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model.columnCount(); ++column)
                cells << model.index(row, column).data().toString();
            // All flags are read from the After column only.
            const QModelIndex value = model.index(row, ChangeFieldsModel::After);
            const bool changed = value.data(ChangeFieldsModel::ChangedRole).toBool();
            const bool bold = value.data(Qt::FontRole).value<QFont>().bold();
            const bool lit = value.data(Qt::BackgroundRole).value<QColor>() == ChangeFieldsModel::highlight();
            // The "*" mark needs all three flags together, so a row that is only bold, or only
            // highlighted, shows as "?".
            rows << cells.join(u'|') + (changed && bold && lit ? QStringLiteral("*") : QString())
                    + (!changed && (bold || lit) ? QStringLiteral("?") : QString());
        }
        return rows;
    }

    // Looks a table up by object name; null if the dialog has no such child.
    static QTableView* view(QWidget& dialog, const char* name)
    {
        return dialog.findChild<QTableView*>(QLatin1String(name));
    }

    // The kind and key column of every change the window lists.
    static QStringList listed(QWidget& dialog)
    {
        const QAbstractItemModel* model = view(dialog, "changesView")->model();
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, ChangeListModel::Kind).data().toString() + u'|'
                    + model->index(row, ChangeListModel::Key).data().toString();
        return rows;
    }

    // The selected change's value of the field after it.
    static QString after(QWidget& dialog, const QString& field)
    {
        // An absent field returns a text no value can equal, so the comparison fails instead of
        // matching an empty value.
        const QAbstractItemModel* model = view(dialog, "fieldsView")->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, ChangeFieldsModel::Name).data().toString() == field)
                return model->index(row, ChangeFieldsModel::After).data().toString();
        }
        return QStringLiteral("(no such field)");
    }

private slots:
    // For a change, both POPIS and POPIS2 are marked: a null shows as "(bez hodnoty)" and differs
    // from the empty string after it. An insertion has an empty before column, a deletion an empty
    // after column, and neither marks any row.
    void valuesBeforeAndAfterWithTheChangedOnesHighlighted_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("rows");
        QTest::addRow("změna") << int(RecordChange::Kind::Changed)
                               << QStringList({"id|5|5", "ZAKAZKA|A|A", "POPIS|staré|nové*", "POPIS2|(bez hodnoty)|*",
                                      "STREDISKO|12|12"});
        QTest::addRow("vložení") << int(RecordChange::Kind::Inserted)
                                 << QStringList({"id||5", "ZAKAZKA||A", "POPIS||nové", "POPIS2||", "STREDISKO||12"});
        QTest::addRow("smazání") << int(RecordChange::Kind::Deleted)
                                 << QStringList({"id|5|", "ZAKAZKA|A|", "POPIS|staré|", "POPIS2|(bez hodnoty)|",
                                        "STREDISKO|12|"});
    }
    void valuesBeforeAndAfterWithTheChangedOnesHighlighted()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, rows);
        const QJsonObject before {
            {"id", 5}, {"ZAKAZKA", "A"}, {"POPIS", "staré"}, {"POPIS2", QJsonValue::Null}, {"STREDISKO", 12}};
        const QJsonObject after {{"id", 5}, {"ZAKAZKA", "A"}, {"POPIS", "nové"}, {"POPIS2", ""}, {"STREDISKO", 12}};
        // The kind travels through the data table as an int and is cast back here.
        const auto k = RecordChange::Kind(kind);
        const RecordChange c = change(k, k == RecordChange::Kind::Inserted ? QJsonObject() : before,
            k == RecordChange::Kind::Deleted ? QJsonObject() : after);

        ChangeFieldsModel model;
        // The tester checks the model's consistency across setChange and the later reset.
        QAbstractItemModelTester tester(&model);
        model.setChange(&c);
        QCOMPARE(shown(model), rows);
        // Accessible text is set on POPIS only for a change; an insertion also differs in POPIS
        // but gets none.
        const QModelIndex popis = model.index(2, ChangeFieldsModel::Name);
        QCOMPARE(popis.data(Qt::AccessibleTextRole).isValid(), k == RecordChange::Kind::Changed);
        // A null change empties the model.
        model.setChange(nullptr);
        QCOMPARE(model.rowCount(), 0);
    }

    void listSaysWhoChangedWhat()
    {
        RecordChange known = change(RecordChange::Kind::Changed, {{"POPIS", "a"}, {"POPIS2", "x"}, {"id", 5}},
            {{"POPIS", "b"}, {"POPIS2", "y"}, {"id", 5}});
        known.workstation = QStringLiteral("07");
        known.user = QStringLiteral("uctarna@10.0.0.7");
        known.key = QStringLiteral("S-5");
        known.when = QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9));
        RecordChange unknown = change(RecordChange::Kind::Deleted, {{"POPIS", "b"}}, {});
        unknown.user = QStringLiteral("root@localhost");
        unknown.key = QStringLiteral("S-5");
        unknown.when = known.when.addDays(1);

        ChangeListModel model(QStringLiteral("Zakázka č."));
        QAbstractItemModelTester tester(&model);
        // The later change is given first and also listed first.
        model.setChanges({unknown, known});
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model.columnCount(); ++column)
                cells << model.index(row, column).data().toString();
            rows << cells.join(u'|');
        }
        // Dates come from RegionalFormat, so the expectation follows the machine's date format. An
        // empty workstation reads "neznámá stanice". The last column lists only fields whose
        // values differ, so id is left out, and the deletion lists none.
        const QString day = RegionalFormat::date(known.when.date());
        const QString nextDay = RegionalFormat::date(unknown.when.date());
        QCOMPARE(rows,
            QStringList({nextDay + u" 14:05:09|neznámá stanice|root@localhost|smazání|S-5|"_qs,
                day + u" 14:05:09|07|uctarna@10.0.0.7|změna|S-5|POPIS, POPIS2"_qs}));
        // The key column is headed by the label passed to the constructor.
        QCOMPARE(model.headerData(ChangeListModel::Key, Qt::Horizontal).toString(), u"Zakázka č.");
    }

    void opensOnTheRecordFindsByNumberAndClosesByEsc()
    {
        TestDb db;
        REQUIRE_TEST_DB(db);
        // Record 5 is inserted and then has POPIS changed. Record 6 is inserted as S-6, renumbered
        // to S-7 and then deleted.
        db.exec(QStringLiteral("insert into vorlany (id, ZAKAZKA, POPIS) values (5, 'S-5', 'a'), (6, 'S-6', 'x')"));
        db.exec(QStringLiteral("update vorlany set POPIS = 'b' where id = 5"));
        db.exec(QStringLiteral("update vorlany set ZAKAZKA = 'S-7' where id = 6"));
        db.exec(QStringLiteral("delete from vorlany where id = 6"));
        ChangeHistoryStore store(db.connection(), QStringLiteral("vorlany"));
        MessageHook hook;
        ChangeHistoryDialog dialog(store, QStringLiteral("Historie zakázky"), QStringLiteral("Zakázka č."));
        dialog.showRecord(5, QStringLiteral("S-5"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));

        QCOMPARE(listed(dialog), QStringList({"změna|S-5", "vložení|S-5"}));
        QTableView* changes = view(dialog, "changesView");
        // The list opens focused with the newest change selected, so POPIS after reads "b"; Down
        // selects the insertion, where it reads "a".
        QCOMPARE(QApplication::focusWidget(), changes);
        QCOMPARE(after(dialog, QStringLiteral("POPIS")), u"b");
        QTest::keyClick(changes, Qt::Key_Down);
        QCOMPARE(after(dialog, QStringLiteral("POPIS")), u"a");

        // A deleted order, by the number it had first.
        QTest::keyClick(&dialog, Qt::Key_Z, Qt::AltModifier);
        // Alt+Z has moved the focus into the key field.
        auto* key = dialog.findChild<QLineEdit*>(QStringLiteral("keyEdit"));
        QCOMPARE(QApplication::focusWidget(), key);
        key->selectAll();
        QTest::keyClicks(key, QStringLiteral("S-6"));
        QTest::keyClick(key, Qt::Key_Return);
        // Searching by the first number finds all of record 6's history; each row shows the key it
        // had at that change.
        QCOMPARE(listed(dialog), QStringList({"smazání|S-7", "změna|S-7", "vložení|S-6"}));

        // A number with no history empties the list and shows the label naming that number.
        key->setText(QStringLiteral("S-9"));
        QTest::keyClick(key, Qt::Key_Return);
        QCOMPARE(listed(dialog), QStringList());
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("emptyLabel"))->text(),
            u"Zakázka č. S-9: žádné zaznamenané změny."_qs);
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("emptyLabel"))->isVisible());

        // Esc from wherever the focus is closes the dialog as rejected, and no message appeared
        // along the way.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(hook.texts(), QStringList());
    }
};

QTEST_MAIN(ChangeHistoryDialogTest)
#include "ChangeHistoryDialogTest.moc"
