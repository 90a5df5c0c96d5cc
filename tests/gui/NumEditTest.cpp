/*
 * Checks a number field that drops characters its mode does not allow, through each way text
 * reaches it here: key events, setText, pasting and a switch of mode. Where a slot has a twin
 * ending in _data, Qt Test calls the slot once per row of that table and QFETCH reads the row's
 * columns by name. The last pair asks the static character rule directly, without a widget. The
 * widgets are locals of their slots, so the tests need no order among themselves.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "gui/search/NumEdit.h"

using tolvaro::gui::NumEdit;

namespace {

// Types each character as a key carrying that text, the way a keyboard layout delivers
// characters QTest has no key for.
void Type(NumEdit& edit, const QString& text) {
    for (const QChar ch : text) {
        // Key code 0 names no key, so the field has only the text to go by. sendEvent delivers at
        // once and does not take ownership, which lets the event live on the stack.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(&edit, &press);
    }
}

}  // namespace

class NumEditTest : public QObject {
    Q_OBJECT
  private slots:
    void startsWithOneAndHexOn() {
        NumEdit edit;
        QCOMPARE(edit.text(), QStringLiteral("1"));
        QVERIFY(edit.AcceptsHex());
    }

    void typing_data() {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hex digits") << true << "1f"
                                    << "1f";
        QTest::newRow("hex letters both cases") << true << "aFcD9"
                                                << "aFcD9";
        QTest::newRow("hex swallows g and signs") << true << "g1-2.x"
                                                  << "12";
        QTest::newRow("decimal swallows letters") << false << "a5F"
                                                  << "5";
        QTest::newRow("decimal digits") << false << "0123456789"
                                        << "0123456789";
        // fromUtf8 turns the two bytes of "č" into one QChar, so Type sends four characters: 1,
        // space, č and 2.
        QTest::newRow("space and accented letters") << false << QString::fromUtf8("1 č2") << "12";
    }
    void typing() {
        QFETCH(bool, hex);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        NumEdit edit;
        edit.SetAcceptsHex(hex);
        // A new field holds "1"; without clearing it, typing "1f" would end as "11f".
        edit.clear();
        Type(edit, typed);
        QCOMPARE(edit.text(), expected);
    }

    void backspaceStillEdits() {
        NumEdit edit;
        edit.SetAcceptsHex(false);
        edit.setText("123");
        edit.setCursorPosition(3);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("12"));
    }

    void setOrPastedText_data() {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hex paste") << true << "x1-2"
                                   << "12";
        QTest::newRow("decimal paste") << false << "a5"
                                       << "5";
        QTest::newRow("hex keeps letters") << true << "c0ffee!"
                                           << "c0ffee";
        // The text goes from the initial "1" to empty, so a change is still due to be signalled.
        QTest::newRow("nothing allowed") << false << "abc"
                                         << "";
    }
    void setOrPastedText() {
        QFETCH(bool, hex);
        QFETCH(QString, text);
        QFETCH(QString, expected);

        NumEdit set;
        set.SetAcceptsHex(hex);
        QSignalSpy changes(&set, &NumEdit::numberChanged);
        set.setText(text);
        QCOMPARE(set.text(), expected);
        QVERIFY(!changes.isEmpty());
        // The number of signals is left open, but none may carry the unfiltered text: for "x1-2" a
        // listener must hear "12".
        for (const auto& change : changes) QCOMPARE(change.at(0).toString(), expected);

        NumEdit pasted;
        pasted.SetAcceptsHex(hex);
        pasted.clear();
        QGuiApplication::clipboard()->setText(text);
        pasted.paste();
        QCOMPARE(pasted.text(), expected);
    }

    void switchingHexOffFiltersAtOnceAndOnChangesNothing() {
        NumEdit edit;
        edit.setText("1a2B");
        QCOMPARE(edit.text(), QStringLiteral("1a2B"));
        edit.SetAcceptsHex(false);
        QCOMPARE(edit.text(), QStringLiteral("12"));
        // The letters dropped from "1a2B" are gone for good; allowing hex again does not bring
        // them back.
        edit.SetAcceptsHex(true);
        QCOMPARE(edit.text(), QStringLiteral("12"));
    }

    void keyCharacterRule_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<bool>("passes");
        // Codes below 32 are the control characters that Ctrl combinations and Backspace deliver
        // as text. Ctrl+C is 3 and passes, while Ctrl+A is 1 and does not, even with hex on.
        QTest::newRow("copy") << 3 << false << true;
        QTest::newRow("backspace") << 8 << false << true;
        QTest::newRow("paste") << 22 << false << true;
        QTest::newRow("cut") << 24 << false << true;
        QTest::newRow("select all") << 1 << true << false;
        QTest::newRow("digit") << int('7') << false << true;
        QTest::newRow("letter f hex") << int('f') << true << true;
        QTest::newRow("letter f decimal") << int('f') << false << false;
        QTest::newRow("letter g hex") << int('g') << true << false;
    }
    void keyCharacterRule() {
        QFETCH(int, code);
        QFETCH(bool, hex);
        QFETCH(bool, passes);
        QCOMPARE(NumEdit::IsAllowedKeyChar(QChar(code), hex), passes);
    }
};

QTEST_MAIN(NumEditTest)
#include "NumEditTest.moc"
