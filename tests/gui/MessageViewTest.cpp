// The message pane's rendering of a long message: a slice of lines at a time from the event
// loop behind the stop dialog, Stop ending it where it is, a newer message taking its place.
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <string>

#include "gui/viewer/MessageView.h"
#include "gui/viewer/StopReadDialog.h"

using namespace tolvaro::gui;

namespace {

// Lines of 25 bytes: 1000 of them make a long message.
std::string Lines(int count) {
    std::string mail;
    for (int line = 0; line < count; ++line)
        mail += "radek zpravy cislo " + std::to_string(100000 + line) + "\r\n";
    return mail;
}

}  // namespace

class MessageViewTest : public QObject {
    Q_OBJECT
  private slots:
    void aShortMessageIsShownAtOnce() {
        QTextEdit pane;
        MessageView view(&pane);
        view.Render(Lines(10), {}, {});
        QVERIFY(!view.Rendering());
        QCOMPARE(pane.document()->blockCount(), 11);
        QVERIFY(!pane.window()->findChild<StopReadDialog*>());
    }

    void aLongMessageComesInSlicesAndWhole() {
        QTextEdit pane;
        pane.show();
        MessageView view(&pane);
        int64_t shownLength = 0;
        view.Render(Lines(1000), {}, [&shownLength](int64_t length) { shownLength = length; });
        QCOMPARE(shownLength, int64_t(27000));
        // Only the first line is in; the pane still shows what it showed.
        QVERIFY(view.Rendering());
        QCOMPARE(pane.document()->blockCount(), 1);
        auto* dialog = pane.window()->findChild<StopReadDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        QTRY_VERIFY(!view.Rendering());
        QCOMPARE(pane.document()->blockCount(), 1001);
        QVERIFY(!dialog->isVisible());
    }

    void stopShowsWhatWasRendered() {
        QTextEdit pane;
        pane.show();
        MessageView view(&pane);
        view.Render(Lines(1000), {}, {});
        auto* dialog = pane.window()->findChild<StopReadDialog*>();
        QTest::mouseClick(dialog->StopButton(), Qt::LeftButton);
        // The next slice renders one line, sees the flag and ends there.
        QTRY_VERIFY(!view.Rendering());
        QCOMPARE(pane.document()->blockCount(), 3);
        QVERIFY(!dialog->isVisible());
    }

    void aNewerMessageTakesThePlaceOfTheLongOne() {
        QTextEdit pane;
        pane.show();
        MessageView view(&pane);
        view.Render(Lines(1000), {}, {});
        view.Render(Lines(5), {}, {});
        QVERIFY(!view.Rendering());
        QCOMPARE(pane.document()->blockCount(), 6);
        QCoreApplication::processEvents();
        QCOMPARE(pane.document()->blockCount(), 6);
    }
};

QTEST_MAIN(MessageViewTest)
#include "MessageViewTest.moc"
