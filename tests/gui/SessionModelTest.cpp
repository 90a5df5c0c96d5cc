// The session model tells its views what changed: the found view switched, the cursor moved.
#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include "WindowFixture.h"
#include "core/search/FoundSet.h"
#include "gui/viewer/SessionModel.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using namespace tolvaro::gui::testing;

namespace {

std::vector<TestMessage> FiveMessages() {
    return std::vector<TestMessage>(5, TestMessage{"Zprava", "text\r\n"});
}

}  // namespace

class SessionModelTest : public QObject {
    Q_OBJECT
  private slots:
    void theFoundViewIsToldOnceAndShowsTheFoundSet() {
        WindowFixture f;
        SessionModel model([](const tolvaro::Failure&) {});
        model.Session().Open(f.DatabaseWith(FiveMessages()), store::SortOrder::ById);
        model.Search().found = search::FoundSet(std::vector<int32_t>{2, 4});
        QSignalSpy view(&model, &SessionModel::viewChanged);

        model.ShowFoundView(true);
        QCOMPARE(view.count(), 1);
        QVERIFY(model.FoundViewShown());
        QCOMPARE(model.Session().Cursor().RecordCount(), 2);

        model.ShowFoundView(false);
        QCOMPARE(view.count(), 2);
        QVERIFY(!model.FoundViewShown());
        QCOMPARE(model.Session().Cursor().RecordCount(), 5);
    }

    void aMoveOfTheCursorIsTold() {
        WindowFixture f;
        SessionModel model([](const tolvaro::Failure&) {});
        model.Session().Open(f.DatabaseWith(FiveMessages()), store::SortOrder::ById);
        model.Session().Cursor().MoveTo(0);
        QCOMPARE(model.Session().Cursor().Position(), 0);
        QSignalSpy current(&model, &SessionModel::currentChanged);
        model.Session().Cursor().MoveTo(3);
        QCOMPARE(current.count(), 1);
        QCOMPARE(model.Session().Cursor().Position(), 3);
    }

    // The window's commands follow the model: a found set announced and shown enables the
    // view commands without the window being asked to refresh them.
    void theWindowsCommandsFollowTheModel() {
        WindowFixture f;
        auto window = f.NewWindow(f.DatabaseWith(FiveMessages()));
        const CommandSet& c = window->Commands();
        QVERIFY(!c.showFound->isEnabled());
        window->Model().Search().found = search::FoundSet(std::vector<int32_t>{1});
        window->Model().AnnounceFoundSetChanged();
        QVERIFY(c.showFound->isEnabled());
        QVERIFY(c.saveSelection->isEnabled());
        window->Model().ShowFoundView(true);
        QVERIFY(c.showFound->isChecked());
        QVERIFY(!c.showAll->isChecked());
        window->CloseDatabase();
        QVERIFY(!c.showFound->isEnabled());
        QVERIFY(!c.find->isEnabled());
    }
};

QTEST_MAIN(SessionModelTest)
#include "SessionModelTest.moc"
