// The name dialog: what AskName returns for each way of closing it, and the field it offers.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "BookmarkTestSupport.h"
#include "gui/settings/NewBookmarkDialog.h"
#include "gui/util/QtText.h"

using namespace tolvaro::gui;
using tolvaro::gui::testing::WhenShown;

class NewBookmarkDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void askNameAnswers_data() {
        QTest::addColumn<QString>("closing");
        QTest::addColumn<QString>("answer");
        QTest::newRow("OK") << "ok"
                            << "Indexy";
        QTest::newRow("Enter") << "enter"
                               << "Indexy";
        QTest::newRow("Zrušit") << "cancel"
                                << "";
        QTest::newRow("Esc") << "escape"
                             << "";
        QTest::newRow("close box") << "close"
                                   << "";
    }

    void askNameAnswers() {
        QFETCH(QString, closing);
        QFETCH(QString, answer);
        NewBookmarkDialog dialog;
        dialog.NameField()->setText("Indexy");
        bool focusedAndSelected = false;
        WhenShown<NewBookmarkDialog>([&](NewBookmarkDialog* shown) {
            // The field the dialog gave the focus to; hasFocus() would also need the window
            // system to have activated the dialog, which it may not have done yet.
            focusedAndSelected = shown->focusWidget() == shown->NameField() &&
                                 shown->NameField()->selectedText() == "Indexy";
            if (closing == "ok") shown->OkButton()->click();
            if (closing == "enter") QTest::keyClick(shown->NameField(), Qt::Key_Return);
            if (closing == "cancel") shown->CancelButton()->click();
            if (closing == "escape") QTest::keyClick(shown, Qt::Key_Escape);
            if (closing == "close") shown->close();
        });
        QCOMPARE(dialog.AskName(Cz("Nová záložka"), Cz("Název nové záložky:")), answer);
        QVERIFY(focusedAndSelected);
        QCOMPARE(dialog.windowTitle(), Cz("Nová záložka"));
        QCOMPARE(dialog.PromptLabel()->text(), Cz("Název nové záložky:"));
        QCOMPARE(dialog.PromptLabel()->objectName(), QString("nameLabel"));
        QCOMPARE(dialog.NameField()->objectName(), QString("name"));
        QCOMPARE(dialog.OkButton()->text(), Cz("&OK"));
        QCOMPARE(dialog.CancelButton()->text(), Cz("&Zrušit"));
        // The field keeps its text for the next use.
        QCOMPARE(dialog.NameField()->text(), QString("Indexy"));
    }
};

QTEST_MAIN(NewBookmarkDialogTest)
#include "NewBookmarkDialogTest.moc"
