/*
 * Tests QuestionDialog, a reusable box with a title, text and numbered buttons, each mapped to a
 * result code by setButton; ask shows it modally and returns the code of the answer. Every answer
 * is given from inside the modal loop through ModalAnswer. The tests cover keys on the focused
 * button, the default focus on each opening, closing the box, and settings that stay between asks.
 */
#include "ModalAnswer.h"

#include "widgets/QuestionDialog.h"

#include <QPushButton>
#include <QtTest>

class QuestionDialogTest : public QObject {
    Q_OBJECT

private:
    // Answers the box from inside its own modal loop; -1 when that failed.
    static int answer(QuestionDialog& dialog, const std::function<void()>& action)
    {
        // The callback receives the modal window ask opened, which must be this dialog, visible
        // before the action runs.
        const ModalAnswer answer([&](QWidget* shown) {
            QCOMPARE(shown, static_cast<QWidget*>(&dialog));
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            action();
        });
        const int result = dialog.ask();
        // A check that failed inside the callback makes the result -1, so the caller's comparison
        // fails.
        return answer.succeeded() ? result : -1;
    }

private slots:
    // Object names count from 1, so "button2" is the button set at index 1. Enter and keypad Enter
    // return the focused button's code, and Enter as opened returns Ok. Esc returns Cancel even
    // when the focused button is mapped to Yes.
    void keysChooseTheFocusedButton_data()
    {
        QTest::addColumn<QString>("focus"); // the button the user moved to; empty: as opened
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::addRow("Enter as opened is the default") << QString() << int(Qt::Key_Return) << int(QuestionDialog::Ok);
        QTest::addRow("Enter on hotovo") << u"button2"_qs << int(Qt::Key_Return) << int(QuestionDialog::Cancel);
        QTest::addRow("keypad Enter on storno") << u"button3"_qs << int(Qt::Key_Enter) << int(QuestionDialog::Yes);
        QTest::addRow("Esc on storno is Cancel") << u"button3"_qs << int(Qt::Key_Escape) << int(QuestionDialog::Cancel);
    }
    void keysChooseTheFocusedButton()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, result);
        QuestionDialog dialog(QStringLiteral("Evidence fa"));
        dialog.setText(QStringLiteral("Vyberte čím pokračovat:"));
        dialog.setButtonCount(3);
        dialog.setButton(0, QStringLiteral("další strana"), QuestionDialog::Ok);
        dialog.setButton(1, QStringLiteral("hotovo"), QuestionDialog::Cancel);
        dialog.setButton(2, QStringLiteral("storno"), QuestionDialog::Yes);
        QCOMPARE(answer(dialog,
                     [&] {
                         if (!focus.isEmpty())
                             dialog.findChild<QPushButton*>(focus)->setFocus();
                         // The key goes to the focused widget, as a user's key press would.
                         QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
                     }),
            result);
    }

    void everyQuestionOpensOnItsDefault()
    {
        QuestionDialog dialog(QStringLiteral("Evidence fa"));
        dialog.setButtonCount(2);
        dialog.setButton(0, QStringLiteral("storno"), QuestionDialog::Cancel);
        dialog.setButton(1, QStringLiteral("pokračovat"), QuestionDialog::Ok);
        // Index 1 is mapped to Ok, so button2 holds the default focus every time the dialog opens.
        auto* second = dialog.findChild<QPushButton*>(QStringLiteral("button2"));
        for (int round = 0; round < 2; ++round) {
            // Answered with the other button last time: the focus is back on the default.
            QCOMPARE(answer(dialog,
                         [&] {
                             QCOMPARE(QApplication::focusWidget(), second);
                             dialog.findChild<QPushButton*>(QStringLiteral("button1"))->setFocus();
                             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
                         }),
                int(QuestionDialog::Cancel));
        }
        // Without a button for 1 the first one is the default.
        dialog.setButton(1, QStringLiteral("konec"), QuestionDialog::Yes);
        QCOMPARE(answer(dialog, [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }),
            int(QuestionDialog::Cancel));
    }

    void closingAnswersCancelAndSettingsStay()
    {
        QuestionDialog dialog(QStringLiteral("Evidence fa"));
        dialog.setButtonCount(3);
        dialog.setButton(0, QStringLiteral("pokračovat"), QuestionDialog::Ok);
        dialog.setButton(1, QStringLiteral("storno"), QuestionDialog::Cancel);
        dialog.setButton(2, QStringLiteral("konec"), QuestionDialog::Yes);
        dialog.setText(QStringLiteral("Přepsat?"));
        // Closing the window answers Cancel.
        QCOMPARE(answer(dialog, [&] { dialog.close(); }), int(QuestionDialog::Cancel));
        QCOMPARE(answer(dialog, [&] { dialog.findChild<QPushButton*>(QStringLiteral("button3"))->click(); }),
            int(QuestionDialog::Yes));

        // A later caller finds what the first one set.
        QCOMPARE(dialog.text(), QStringLiteral("Přepsat?"));
        QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("button3"))->text(), QStringLiteral("konec"));
        // One button remains: Return answers its Ok code, and button2 is hidden, while the text
        // and labels set earlier stay.
        dialog.setButtonCount(1);
        QCOMPARE(answer(dialog, [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }),
            int(QuestionDialog::Ok));
        QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("button2"))->isHidden());
    }
};

QTEST_MAIN(QuestionDialogTest)
#include "QuestionDialogTest.moc"
