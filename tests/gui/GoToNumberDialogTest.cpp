/*
 * Drives the dialog that asks for a message number: a number from 1 to the upper bound is
 * accepted, and another one brings an error and leaves the dialog open. Messages go through a
 * scripted prompt handed over before the dialog is used, so a test can record them instead of
 * facing a real box. The upper bound is also set beforehand, since OK checks against it. Leaving
 * by Esc skips the check.
 */
#include <QPushButton>
#include <QTest>

#include "ScriptedPrompts.h"
#include "gui/search/NumEdit.h"
#include "gui/util/MessageBoxes.h"
#include "gui/viewer/GoToNumberDialog.h"

using namespace tolvaro::gui;
using tolvaro::gui::testing::ScriptedPrompts;

class GoToNumberDialogTest : public QObject {
    Q_OBJECT
    ScriptedPrompts prompts_;

  private slots:
    // The callbacks capture local variables by reference. Qt Test calls this after every test and
    // every data row, so none is left pointing at a finished test's variables.
    void cleanup() { prompts_.messageBox = nullptr; }

    void looksAsDescribed() {
        GoToNumberDialog dialog;
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Skok na zprávu"));
        QCOMPARE(dialog.NumberEdit()->text(), QStringLiteral("1"));
        QVERIFY(!dialog.NumberEdit()->AcceptsHex());
        QCOMPARE(dialog.OkButton()->text(), QStringLiteral("&OK"));
        QVERIFY(dialog.OkButton()->isDefault());
        QCOMPARE(dialog.CancelButton()->text(), QString::fromUtf8("&Zrušit"));
    }

    // The number column is what Number() returns even when OK is refused: 13 stays 13, while an
    // empty text and one too large for an int give 0, which is below the range. With a bound of 0
    // the range is empty and even 1 is refused.
    void okChecksTheRange_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bound");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("number");
        QTest::newRow("first") << "1" << 12 << true << 1;
        QTest::newRow("bound itself") << "12" << 12 << true << 12;
        QTest::newRow("leading zeros") << "007" << 12 << true << 7;
        QTest::newRow("above bound") << "13" << 12 << false << 13;
        QTest::newRow("zero") << "0" << 12 << false << 0;
        QTest::newRow("empty") << "" << 12 << false << 0;
        QTest::newRow("too large to convert") << "99999999999" << 12 << false << 0;
        QTest::newRow("empty table") << "1" << 0 << false << 1;
    }
    void okChecksTheRange() {
        QFETCH(QString, text);
        QFETCH(int, bound);
        QFETCH(bool, accepted);
        QFETCH(int, number);

        QStringList shown;
        // The title is recorded only for an error, so the expected "Chyba: " at the start checks
        // the kind and the title together.
        prompts_.messageBox = [&](MessageKind kind, const QString& title, const QString& message) {
            shown << (kind == MessageKind::Error ? title + ": " : QString()) + message;
            return false;
        };
        GoToNumberDialog dialog;
        GivePrompts(dialog, prompts_);
        dialog.SetUpperBound(bound);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.NumberEdit()->setText(text);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);

        // A new dialog's result is already Rejected, so a refusal shows in the dialog staying
        // visible.
        QCOMPARE(dialog.result(), accepted ? QDialog::Accepted : QDialog::Rejected);
        QCOMPARE(dialog.isVisible(), !accepted);
        QCOMPARE(dialog.Number(), number);
        const QString expected =
            QString::fromUtf8("Chyba: Číslo zprávy musí být v intervalu 1 až ") +
            QString::number(bound);
        QCOMPARE(shown, accepted ? QStringList() : QStringList{expected});
    }

    // 77 is far above the bound of 5, so a check on leaving would have produced a message.
    void cancelIsNeverChecked() {
        int shown = 0;
        prompts_.messageBox = [&](MessageKind, const QString&, const QString&) {
            return ++shown, false;
        };
        GoToNumberDialog dialog;
        GivePrompts(dialog, prompts_);
        dialog.SetUpperBound(5);
        dialog.show();
        dialog.NumberEdit()->setText("77");
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), QDialog::Rejected);
        QCOMPARE(shown, 0);
    }

    void showingSelectsTheWholeNumber() {
        GoToNumberDialog dialog;
        dialog.NumberEdit()->setText("42");
        dialog.show();
        // An edit has the focus only in an active window, so the check has to wait for that.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.NumberEdit()->selectedText(), QStringLiteral("42"));
        QVERIFY(dialog.NumberEdit()->hasFocus());
    }

    // The letter a is a hexadecimal digit, which this edit refuses: "1a5" becomes "15". Clearing
    // removes the initial "1".
    void typedLettersNeverReachTheNumber() {
        GoToNumberDialog dialog;
        dialog.NumberEdit()->clear();
        QTest::keyClicks(dialog.NumberEdit(), "1a5");
        QCOMPARE(dialog.NumberEdit()->text(), QStringLiteral("15"));
    }
};

QTEST_MAIN(GoToNumberDialogTest)
#include "GoToNumberDialogTest.moc"
