// Find in text through the real window: Ctrl+F3 edits the word list in its dialog, F3 selects
// the next listed word in the message pane and, with FindInNext, goes on to the next messages.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include "WindowFixture.h"
#include "WindowParts.h"
#include "gui/search/FindInTextDialog.h"
#include "gui/viewer/DisplayFonts.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using namespace tolvaro::gui::testing;

namespace {

// F3 puts this into status panel 1 when it has nowhere further to go; the tests compare the whole
// text.
const QString kNoMore = Cz("Další hledaná slova nebyla v nalezena");

// Has to be called before the command that opens the dialog, as it only arranges the answer. The
// arguments are captured by value because the callback runs after this function has returned.
void AnswerFindInText(const QString& typed, bool ok) {
    WhenShown<FindInTextDialog>([typed, ok](FindInTextDialog& dialog) {
        dialog.WordsEdit()->setPlainText(typed);
        (ok ? dialog.OkButton() : dialog.CancelButton())->click();
    });
}

// The pane's selection as the text selected and where it starts.
struct Selected {
    QString text;
    int start = 0;
};

// Triggers the command itself, so neither the focus nor an active window matters. When F3 finds
// nothing the old selection stays in the pane and is returned again, so a caller tells the end by
// the status panel, not by an empty text.
Selected F3(MainWindow& window) {
    window.Commands().findNextInText->trigger();
    const QTextCursor caret = PaneOf(window)->textCursor();
    return {caret.selectedText(), caret.selectionStart()};
}

// A message appears in the pane only after the display timer has run. This spins the event loop
// until then, so that F3 searches the current message's text and not what the pane held before.
void WaitForMessage(MainWindow& window) {
    QTRY_VERIFY(!DisplayTimerOf(window)->isActive());
}

}  // namespace

// The tests open a window over a small database, wait for the message, set the words through the
// dialog or straight in the model, and then press F3 and look at the pane's selection, the cursor
// and the status panel.
class FindInTextTest : public QObject {
    Q_OBJECT
  private slots:
    // The order of hits comes from the text, not from the list: "pes" is listed first, yet "kočka"
    // stands earlier in the message and is selected first. The listed "KOČKA" matches it, so case
    // does not matter.
    void f3WalksThroughTheListedWords() {
        WindowFixture f;
        auto window = f.NewWindow(f.DatabaseWith({{"A", "... kočka ... pes ... kočka\r\n"}}));
        WaitForMessage(*window);

        AnswerFindInText("pes\nKOČKA", true);
        window->Commands().findInText->trigger();
        QVERIFY(f.messages.isEmpty());
        QCOMPARE(
            window->Model().Search().findWords,
            (std::vector<std::string>{"pes", text::FromUtf8("KOČKA", window->Model().Texts())}));
        // The pane was drawn again, so the walk starts at the top.
        QVERIFY(!PaneOf(*window)->textCursor().hasSelection());

        const QString text = PaneOf(*window)->toPlainText();
        // Positions are looked up in the pane's own text, as the pane may show something before
        // the message. The second "kočka" is found by searching from first + 1.
        const int first = int(text.indexOf(Cz("kočka")));
        QCOMPARE(F3(*window).start, first);
        QCOMPARE(PaneOf(*window)->textCursor().selectedText(), Cz("kočka"));
        const Selected pes = F3(*window);
        QCOMPARE(pes.text, QString("pes"));
        QCOMPARE(pes.start, int(text.indexOf("pes")));
        QCOMPARE(F3(*window).start, int(text.indexOf(Cz("kočka"), first + 1)));

        // The fourth press has no word left: the selection stays on the second "kočka", and the
        // end is told in the status panel without a message box.
        const Selected last = F3(*window);
        QCOMPARE(last.start, int(text.indexOf(Cz("kočka"), first + 1)));
        QCOMPARE(StatusPanelOf(*window, 1)->text(), kNoMore);
        QVERIFY(f.messages.isEmpty());
    }

    // Both entries match at the message's first word, and the shorter "pes" wins because it is
    // listed first. The next F3 goes on behind it, where " a kočka" holds neither entry, so the
    // walk ends.
    void theEarlierListEntryWinsAtOnePosition() {
        WindowFixture f;
        auto window = f.NewWindow(f.DatabaseWith({{"A", "pes a kočka\r\n"}}));
        WaitForMessage(*window);
        window->Model().SetFindWords({"pes", cp1250::FromUtf8("pes a kočka")});
        QCOMPARE(F3(*window).text, QString("pes"));
        F3(*window);
        QCOMPARE(StatusPanelOf(*window, 1)->text(), kNoMore);
    }

    // One press moves by one message at most: "dva" lacks the word, yet the first F3 stops there,
    // and the second goes on to the third message. Only the third press, once that message is
    // shown, selects "nic".
    void findInNextMovesToTheFollowingMessages() {
        WindowFixture f;
        auto window = f.NewWindow(
            f.DatabaseWith({{"A", "jedna\r\n"}, {"B", "dva\r\n"}, {"C", "tri nic\r\n"}}));
        WaitForMessage(*window);
        window->Settings().searchOptions.findInNext = true;
        window->Model().SetFindWords({"nic"});
        // A reference, so it follows the moves F3 makes below.
        const store::MessageCursor& cursor = window->Model().Cursor();

        F3(*window);
        QCOMPARE(cursor.CurrentId(), 2);
        WaitForMessage(*window);
        F3(*window);
        QCOMPARE(cursor.CurrentId(), 3);
        WaitForMessage(*window);
        QCOMPARE(F3(*window).text, QString("nic"));
        // Makes sure the text is not there already, so that the last check can only be met by the
        // final press.
        QVERIFY(StatusPanelOf(*window, 1)->text() != kNoMore);

        // At the last message the move reaches the end of the table.
        F3(*window);
        QCOMPARE(cursor.CurrentId(), 3);
        QCOMPARE(StatusPanelOf(*window, 1)->text(), kNoMore);
    }

    // The answer is arranged first because this F3 opens the dialog itself, through the same
    // command that otherwise searches.
    void f3WithAnEmptyListOpensTheDialog() {
        WindowFixture f;
        auto window = f.NewWindow(f.DatabaseWith({{"A", "pes\r\n"}}));
        WaitForMessage(*window);
        AnswerFindInText("pes", true);
        const Selected hit = F3(*window);
        // The dialog's own search is undone by redrawing the pane; the list stays.
        QCOMPARE(hit.text, QString());
        QCOMPARE(window->Model().Search().findWords, std::vector<std::string>{"pes"});
        QCOMPARE(F3(*window).text, QString("pes"));
    }

    // The words column counts the entries in the list afterwards. An empty line is an entry as
    // well: "\n" gives one and "pes\n\nkoza" gives three. Text with no line at all gives none and
    // is the one case with a message.
    void dialogOutcomes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("words");
        QTest::newRow("OK without a line")
            << QString() << true << QStringList{Cz("Nebylo zadáno žádné slovo!")} << 0;
        QTest::newRow("OK with an empty line searches nothing")
            << QString("\n") << true << QStringList{} << 1;
        QTest::newRow("Cancel keeps what was typed")
            << "pes\n\nkoza" << false << QStringList{} << 3;
    }
    void dialogOutcomes() {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QStringList, messages);
        QFETCH(int, words);
        WindowFixture f;
        auto window = f.NewWindow(f.DatabaseWith({{"A", "pes a koza\r\n"}}));
        WaitForMessage(*window);
        // One word beforehand shows that the list is replaced in the refused and the cancelled
        // case too: they end with 0 and 3 entries, not with this 1.
        window->Model().SetFindWords({"stare"});
        AnswerFindInText(typed, ok);
        window->Commands().findInText->trigger();
        QCOMPARE(f.messages, messages);
        QCOMPARE(int(window->Model().Search().findWords.size()), words);
    }

    // The hits are the texts F3 must select, in order. The word is "zivot" in both rows, so
    // "Život" counts only when the diacritics are ignored.
    void f3AndTheMarksIgnoreDiacriticsWhenTheSettingsSaySo_data() {
        QTest::addColumn<bool>("ignoreDiacritics");
        QTest::addColumn<QStringList>("hits");
        QTest::newRow("diacritics kept") << false << QStringList{"zivot"};
        QTest::newRow("diacritics ignored") << true << QStringList{Cz("Život"), "zivot"};
    }
    void f3AndTheMarksIgnoreDiacriticsWhenTheSettingsSaySo() {
        QFETCH(bool, ignoreDiacritics);
        QFETCH(QStringList, hits);
        WindowFixture f;
        auto window = f.NewWindow(f.DatabaseWith({{"A", "Život a zivot\r\n"}}));
        WaitForMessage(*window);
        window->Settings().searchOptions.ignoreDiacritics = ignoreDiacritics;
        window->Settings().display.findFont.color = 0x0000FF;
        window->Model().SetFindWords({"zivot"});
        // The settings were changed directly in their structure, so the message is drawn again for
        // the marks to follow them.
        window->ShowMail();

        for (const QString& hit : hits) QCOMPARE(F3(*window).text, hit);
        // One press more than there are hits must find nothing, which also proves that no further
        // word was matched.
        F3(*window);
        QCOMPARE(StatusPanelOf(*window, 1)->text(), kNoMore);

        const QPalette palette = PaneOf(*window)->palette();
        const QTextCharFormat find = CharFormatOf(window->Settings().display.findFont, palette);
        QTextCursor at(PaneOf(*window)->document());
        // charFormat() describes the character before the cursor, so one past the word's start
        // reads its first letter: a word at 0 is read from position 1.
        at.setPosition(int(PaneOf(*window)->toPlainText().indexOf(Cz("Život"))) + 1);
        // Holds in both directions: the word is marked when the setting is on and must be left
        // unmarked when it is off.
        QCOMPARE(at.charFormat().foreground() == find.foreground(), ignoreDiacritics);
        at.setPosition(int(PaneOf(*window)->toPlainText().indexOf("zivot")) + 1);
        QCOMPARE(at.charFormat().foreground(), find.foreground());
    }

    void dialogShowsTheListAndThePaneMarksIt() {
        WindowFixture f;
        auto window = f.NewWindow(f.DatabaseWith({{"A", "pes a koza\r\n"}}));
        WaitForMessage(*window);
        window->Model().SetFindWords({text::FromUtf8("kočka", window->Model().Texts()), "koza"});
        window->Settings().display.findFont.color = 0x0000FF;
        // Captured by reference, so the callback has to run while this test is still on the stack;
        // the trigger below shows the dialog, and Cancel closes it again.
        QString shown;
        WhenShown<FindInTextDialog>([&shown](FindInTextDialog& dialog) {
            shown = dialog.WordsEdit()->toPlainText();
            dialog.CancelButton()->click();
        });
        window->Commands().findInText->trigger();
        QCOMPARE(shown, Cz("kočka\nkoza"));

        const QPalette palette = PaneOf(*window)->palette();
        const QTextCharFormat find = CharFormatOf(window->Settings().display.findFont, palette);
        const QTextCharFormat normal = CharFormatOf(window->Settings().display.normalFont, palette);
        // Without this difference the last check would pass even for a word that was never marked.
        QVERIFY(find.foreground() != normal.foreground());
        QTextCursor at(PaneOf(*window)->document());
        at.setPosition(int(PaneOf(*window)->toPlainText().indexOf("koza")) + 1);
        QCOMPARE(at.charFormat().foreground(), find.foreground());
    }
};

QTEST_MAIN(FindInTextTest)
#include "FindInTextTest.moc"
