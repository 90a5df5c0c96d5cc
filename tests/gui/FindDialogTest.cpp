// The search dialog on its own: its initial state, the mirrored extended-mode boxes, the method
// items that follow the found set, and the request it yields.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "core/util/Cp1250.h"
#include "gui/search/FindDialog.h"
#include "gui/search/NumEdit.h"
#include "gui/util/QtText.h"

using namespace tolvaro;
using namespace tolvaro::gui;

namespace {

// True when the controls are uniformly in the asked state; a mix of enabled and disabled ones
// fails for true and for false alike, so the two calls are no opposites. An empty list would pass
// both ways, which is why the first test also fixes how many controls there are.
bool ConditionsEnabled(const FindDialog& dialog, bool enabled) {
    for (const QWidget* control : dialog.ConditionControls())
        if (control->isEnabled() != enabled) return false;
    return true;
}

}  // namespace

// Every test builds its own dialog, so no state passes between them. Clicks and setters work on a
// hidden dialog too; show() is called where the check depends on showing, as with the reset of the
// method or the Return key.
class FindDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void startsEmptyWithTheExtendedControlsDisabled() {
        FindDialog dialog;
        QCOMPARE(dialog.windowTitle(), Cz("Vyhledávání"));
        QCOMPARE(dialog.Pages()->count(), 3);
        QCOMPARE(dialog.Pages()->tabText(0), Cz("Obecné"));
        QCOMPARE(dialog.Pages()->tabText(1), Cz("Rozšířené"));
        QCOMPARE(dialog.Pages()->tabText(2), Cz("Způsob"));
        QCOMPARE(dialog.Pages()->currentIndex(), 0);
        QVERIFY(dialog.FindWord()->isEditable());
        QCOMPARE(dialog.FindWord()->currentText(), QString());
        QVERIFY(!dialog.CaseSensitive()->isChecked());
        QVERIFY(!dialog.IgnoreDiacritics()->isChecked());
        QCOMPARE(dialog.IgnoreDiacritics()->text(), Cz("Nerozlišovat diakritiku"));
        QVERIFY(dialog.Pages()->widget(0)->isAncestorOf(dialog.IgnoreDiacritics()));
        QVERIFY(dialog.SubjectToo()->isChecked());
        QVERIFY(!dialog.Special()->isChecked());
        QVERIFY(!dialog.ExtendedMirror()->isChecked());
        // The mirror box sits outside the disabled conditions: were it greyed out with them, the
        // extended mode could not be switched on from it.
        QVERIFY(dialog.ExtendedMirror()->isEnabled());
        // Three labels, three edits, three mode lists, the count's label and the count.
        QCOMPARE(dialog.ConditionControls().size(), size_t(11));
        QVERIFY(ConditionsEnabled(dialog, false));
        // "AND" is the first entry of the mode lists, index 0, and a request built from it carries
        // ConditionMode::And.
        for (const QComboBox* mode : {dialog.SubjectMode(), dialog.FromMode(), dialog.DateMode()})
            QCOMPARE(mode->currentText(), QString("AND"));
        QCOMPARE(dialog.Count()->text(), QString("0"));
        QVERIFY(dialog.Count()->AcceptsHex());
        QVERIFY(dialog.MethodItem(0)->isChecked());
    }

    void extendedBoxesMirrorEachOther_data() {
        QTest::addColumn<bool>("clickMirror");
        QTest::addColumn<int>("tabAfterChecking");
        QTest::newRow("the extended box on the first page brings the second") << false << 1;
        QTest::newRow("the extended box on the second page keeps it") << true << 2;
    }
    void extendedBoxesMirrorEachOther() {
        QFETCH(bool, clickMirror);
        QFETCH(int, tabAfterChecking);
        FindDialog dialog;
        // Starting from the third page, index 2, makes both outcomes visible: the first page's box
        // has to move the tabs to 1, while the mirror has to leave them where they are.
        dialog.Pages()->setCurrentIndex(2);
        QCheckBox* clicked = clickMirror ? dialog.ExtendedMirror() : dialog.Special();
        QCheckBox* mirror = clickMirror ? dialog.Special() : dialog.ExtendedMirror();

        // click() emits clicked() as a user's press does; setChecked() would emit only toggled().
        clicked->click();
        QVERIFY(mirror->isChecked());
        QVERIFY(ConditionsEnabled(dialog, true));
        QCOMPARE(dialog.Pages()->currentIndex(), tabAfterChecking);

        // Unchecking either box, the clicked one or its mirror, disables them again.
        mirror->click();
        QVERIFY(!clicked->isChecked());
        QVERIFY(ConditionsEnabled(dialog, false));
        // Leaving the extended mode disables the conditions but must keep this box usable, or the
        // mode could not be entered again from it.
        QVERIFY(dialog.ExtendedMirror()->isEnabled());
    }

    void methodItemsFollowTheFoundSet_data() {
        QTest::addColumn<bool>("foundSet");
        QTest::newRow("empty found set") << false;
        QTest::newRow("found set") << true;
    }
    void methodItemsFollowTheFoundSet() {
        QFETCH(bool, foundSet);
        FindDialog dialog;
        dialog.SetFoundSetAvailable(foundSet);
        // The page and the method are deliberately moved off their first entries before show(), so
        // the zeros checked below can come only from the reset that showing does. setChecked()
        // works on a disabled item too, so the row with no found set really starts from item 2.
        dialog.Pages()->setCurrentIndex(2);
        dialog.MethodItem(2)->setChecked(true);
        dialog.show();

        QCOMPARE(dialog.Pages()->currentIndex(), 0);
        QVERIFY(dialog.MethodItem(0)->isEnabled());
        QCOMPARE(dialog.MethodItem(1)->isEnabled(), foundSet);
        QCOMPARE(dialog.MethodItem(2)->isEnabled(), foundSet);
        // The method goes back to the first item each time the dialog is shown.
        QVERIFY(dialog.MethodItem(0)->isChecked());
        QCOMPARE(dialog.Request().Method, search::SearchMethod::All);
        // An editable combo box and its line edit share the focus, so either may be reported.
        // Asking the dialog rather than the application gives its focus child even when the window
        // is not active.
        QVERIFY(dialog.focusWidget() == dialog.FindWord() ||
                dialog.focusWidget() == dialog.FindWord()->lineEdit());
    }

    // The limit is what the request must make of the count's text: "12" gives 12, while "1f" gives
    // 0 and not 31, since the letters the edit lets through are not read as a number. With
    // extended mode off the limit is 0 whatever was typed, here "5". The method is both the index
    // of the item checked and the value of the enum expected.
    void yieldsTheRequest_data() {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("method");
        QTest::newRow("normal mode has no limit") << false << "5" << 0 << 0;
        QTest::newRow("extended with a limit, within found") << true << "12" << 12 << 1;
        QTest::newRow("hexadecimal letters mean no limit") << true << "1f" << 0 << 2;
        QTest::newRow("an empty count means no limit") << true << "" << 0 << 0;
    }
    void yieldsTheRequest() {
        QFETCH(bool, extended);
        QFETCH(QString, count);
        QFETCH(int, limit);
        QFETCH(int, method);
        FindDialog dialog;
        dialog.FindWord()->setEditText(Cz("kočka & !pes"));
        dialog.CaseSensitive()->setChecked(true);
        dialog.IgnoreDiacritics()->setChecked(true);
        dialog.SubjectToo()->setChecked(false);
        // The count takes keys only while the extended mode enables it.
        dialog.Special()->click();
        dialog.SubjectEdit()->setText(Cz("Řeč"));
        dialog.FromMode()->setCurrentIndex(1);
        dialog.FromEdit()->setText(Cz("novák"));
        dialog.DateEdit()->setText("2003");
        // The count starts as "0", so it has to be selected and deleted first; otherwise the typed
        // digits would join it and the text would not equal the row's. For the row with an empty
        // count nothing is typed after this, and the edit stays empty.
        QTest::keyClick(dialog.Count(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(dialog.Count(), Qt::Key_Delete);
        QTest::keyClicks(dialog.Count(), count);
        QCOMPARE(dialog.Count()->text(), count);
        // The mode is switched off only after the conditions are filled in. The checks below
        // expect their texts and modes in both cases, so a normal request still carries them and
        // is told apart by Extended and Limit.
        if (!extended) dialog.Special()->click();
        dialog.MethodItem(method)->setChecked(true);

        const search::SearchRequest request = dialog.Request();
        // The request holds its texts as CP1250 bytes, not as the QString the edit shows, so the
        // expected values are converted the same way.
        QCOMPARE(request.Expression, cp1250::FromUtf8("kočka & !pes"));
        QVERIFY(request.CaseSensitive);
        QVERIFY(request.IgnoreDiacritics);
        QVERIFY(!request.SubjectToo);
        QCOMPARE(request.Extended, extended);
        QCOMPARE(request.SubjectText, cp1250::FromUtf8("Řeč"));
        QCOMPARE(request.SubjectMode, search::ConditionMode::And);
        QCOMPARE(request.AuthorText, cp1250::FromUtf8("novák"));
        // Index 1 of the mode list stands for Not; the subject's list was left at index 0 and so
        // gives And.
        QCOMPARE(request.AuthorMode, search::ConditionMode::Not);
        QCOMPARE(request.DateText, std::string("2003"));
        QCOMPARE(request.Limit, limit);
        QCOMPARE(static_cast<int>(request.Method), method);
    }

    // Typing "1x-f" leaves "1f": x and the minus are dropped one key at a time, and the keys
    // around them still arrive. The edit is cleared first because it starts as "0".
    void countSwallowsWhatIsNoHexadecimalDigit() {
        FindDialog dialog;
        dialog.Special()->click();
        dialog.Count()->clear();
        QTest::keyClicks(dialog.Count(), "1x-f");
        QCOMPARE(dialog.Count()->text(), QString("1f"));
    }

    // A combo box filled from empty selects its first item and would put that into the edit, here
    // "kočka" over the typed "pes". SetHistory has to keep the text through that, and again when
    // an empty history removes all the items.
    void historyFillsTheListAndKeepsTheTypedText() {
        FindDialog dialog;
        dialog.FindWord()->setEditText("pes");
        dialog.SetHistory({cp1250::FromUtf8("kočka"), "pes | kocour"});
        QCOMPARE(dialog.FindWord()->count(), 2);
        QCOMPARE(dialog.FindWord()->itemText(0), Cz("kočka"));
        QCOMPARE(dialog.FindWord()->currentText(), QString("pes"));
        dialog.SetHistory({});
        QCOMPARE(dialog.FindWord()->count(), 0);
        QCOMPARE(dialog.FindWord()->currentText(), QString("pes"));
    }

    // "Hofman" is the beginning of both entries, so a combo box that completes inline would extend
    // it to one of them and Return would run that. The text is checked before Return and after it,
    // as the completion could slip in at either step.
    void enterRunsTheTextAsTypedNotACompletionFromTheHistory() {
        FindDialog dialog;
        dialog.SetHistory({"Hofmann and Novak", "Hofmannova"});
        dialog.show();
        // The filled history may have left an entry in the edit, so it is emptied before typing.
        dialog.FindWord()->setEditText(QString());
        QTest::keyClicks(dialog.FindWord()->lineEdit(), "Hofman");
        QCOMPARE(dialog.FindWord()->currentText(), QString("Hofman"));
        QTest::keyClick(dialog.FindWord()->lineEdit(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.ExpressionText(), std::string("Hofman"));
        // The history is still offered in the drop-down.
        QCOMPARE(dialog.FindWord()->count(), 2);
    }
};

QTEST_MAIN(FindDialogTest)
#include "FindDialogTest.moc"
