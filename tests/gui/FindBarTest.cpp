// Find in the message as a bar under the pane, through the real window: Ctrl+F in the pane opens
// it (elsewhere the search dialog), typing selects and marks the hits, F3 and Shift+F3 go
// through them, "nenalezeno" tells a word the message lacks, and Esc closes the bar.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "WindowFixture.h"
#include "WindowParts.h"
#include "gui/search/FindBar.h"
#include "gui/search/FindDialog.h"
#include "gui/viewer/DisplayFonts.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using namespace tolvaro::gui::testing;

namespace {

FindBar* BarOf(MainWindow& window) {
    return window.findChild<FindBar*>("findBar");
}

// The window active and the pane holding the keys, its message shown, as a user has it.
std::unique_ptr<MainWindow> WindowOnPane(WindowFixture& f, const char* mail) {
    auto window = f.NewWindow(f.DatabaseWith({{"A", mail}}));
    window->ShowMail();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
    PaneOf(*window)->setFocus();
    return window;
}

// The selection as "start:text", the start counted from the message's first word, "pes" (the pane
// may show something before it).
QString Selection(MainWindow& window) {
    const QTextCursor caret = PaneOf(window)->textCursor();
    const qsizetype text = PaneOf(window)->toPlainText().indexOf("pes");
    return QString::number(caret.selectionStart() - text) + ":" + caret.selectedText();
}

void Type(QLineEdit* edit, const QString& text) {
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(edit, &press);
    }
}

}  // namespace

class FindBarTest : public QObject {
    Q_OBJECT
  private slots:
    void ctrlFInThePaneOpensTheBarAndTypingFinds() {
        WindowFixture f;
        auto window = WindowOnPane(f, "pes a kočka, Kočka a KOČKA\r\n");
        QVERIFY(window);
        QTextEdit* pane = PaneOf(*window);
        QCOMPARE(QApplication::focusWidget(), pane);
        FindBar* bar = BarOf(*window);
        QVERIFY(!bar->isVisible());

        QTest::keyClick(pane, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), bar->Edit());
        QVERIFY(!QApplication::activeModalWidget());

        Type(bar->Edit(), Cz("koč"));
        QCOMPARE(Selection(*window), Cz("6:koč"));
        Type(bar->Edit(), Cz("ka"));
        QCOMPARE(Selection(*window), Cz("6:kočka"));
        QVERIFY(!bar->NotFound()->isVisible());
        // Every hit is marked in the find words' font.
        const QTextCharFormat find =
            CharFormatOf(window->Settings().display.findFont, pane->palette());
        QCOMPARE(pane->extraSelections().size(), 3);
        for (const QTextEdit::ExtraSelection& mark : pane->extraSelections())
            QCOMPARE(mark.format.foreground(), find.foreground());

        Type(bar->Edit(), "x");
        QVERIFY(bar->NotFound()->isVisible());
        QCOMPARE(bar->NotFound()->text(), Cz("nenalezeno"));
        QVERIFY(pane->extraSelections().isEmpty());
    }

    void f3AndShiftF3GoThroughTheHits_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("keys in the bar") << "bar";
        QTest::newRow("keys in the pane") << "pane";
        QTest::newRow("buttons") << "buttons";
    }
    void f3AndShiftF3GoThroughTheHits() {
        QFETCH(QString, how);
        WindowFixture f;
        auto window = WindowOnPane(f, "pes a kočka, Kočka a KOČKA\r\n");
        QVERIFY(window);
        FindBar* bar = BarOf(*window);
        QTest::keyClick(PaneOf(*window), Qt::Key_F, Qt::ControlModifier);
        Type(bar->Edit(), Cz("kočka"));
        QCOMPARE(Selection(*window), Cz("6:kočka"));

        QWidget* keys = how == "pane" ? static_cast<QWidget*>(PaneOf(*window)) : bar->Edit();
        if (how == "pane") PaneOf(*window)->setFocus();
        auto next = [&] {
            if (how == "buttons")
                bar->NextButton()->click();
            else
                QTest::keyClick(keys, Qt::Key_F3);
            return Selection(*window);
        };
        auto previous = [&] {
            if (how == "buttons")
                bar->PreviousButton()->click();
            else
                QTest::keyClick(keys, Qt::Key_F3, Qt::ShiftModifier);
            return Selection(*window);
        };
        QCOMPARE(next(), Cz("13:Kočka"));
        QCOMPARE(next(), Cz("21:KOČKA"));
        QCOMPARE(next(), Cz("6:kočka"));  // round again from the top
        QCOMPARE(previous(), Cz("21:KOČKA"));
        QCOMPARE(previous(), Cz("13:Kočka"));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void escClosesTheBarAndGivesTheKeysBackToThePane_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "escape";
        QTest::newRow("close button") << "close";
    }
    void escClosesTheBarAndGivesTheKeysBackToThePane() {
        QFETCH(QString, how);
        WindowFixture f;
        auto window = WindowOnPane(f, "pes a kočka\r\n");
        QVERIFY(window);
        FindBar* bar = BarOf(*window);
        QTest::keyClick(PaneOf(*window), Qt::Key_F, Qt::ControlModifier);
        Type(bar->Edit(), "pes");
        QCOMPARE(PaneOf(*window)->extraSelections().size(), 1);

        if (how == "escape")
            QTest::keyClick(bar->Edit(), Qt::Key_Escape);
        else
            bar->CloseButton()->click();

        QVERIFY(!bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), PaneOf(*window));
        QVERIFY(PaneOf(*window)->extraSelections().isEmpty());
    }

    // Outside the pane Ctrl+F is the search over the list, as it always was.
    void ctrlFOutsideThePaneOpensTheSearchDialog() {
        WindowFixture f;
        auto window = WindowOnPane(f, "pes\r\n");
        QVERIFY(window);
        GridOf(*window)->setFocus();
        QCOMPARE(QApplication::focusWidget(), GridOf(*window));
        bool dialogShown = false;
        WhenShown<FindDialog>([&dialogShown](FindDialog& dialog) {
            dialogShown = true;
            dialog.reject();
        });
        QTest::keyClick(GridOf(*window), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(dialogShown);
        QVERIFY(!BarOf(*window)->isVisible());
    }
};

QTEST_MAIN(FindBarTest)
#include "FindBarTest.moc"
