// Links and the copy popup in the real window: the pointer over the pane's lines, left presses
// timed by a replaced clock, URLs caught by a replaced opener, the clipboard read back.
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTextBlock>
#include <QUrlQuery>

#include "WindowFixture.h"
#include "WindowParts.h"
#include "gui/util/UrlOpener.h"
#include "gui/viewer/LinkCommands.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using namespace tolvaro::gui::testing;

namespace {

// Pane lines 1 to 7 (line 0 stays empty); lines 6 and 7 hold one link, wrapped.
const char* const kMail =
    "viz http://a.cz/x dale\r\n"
    "(http://b.cz/y)\r\n"
    "HTTP://C.CZ/Z\r\n"
    "ftp://d.cz/soubor.txt\r\n"
    "HTTPS://e.cz/bezpecne a dal\r\n"
    "viz <http://f.cz/dlouha/\r\n"
    "cesta.html> konec";

}  // namespace

// init() builds a window on one message and replaces the URL opener and the click clock. The tests
// then turn a line and column into a point, send mouse events there, and read the results from the
// pointer shape, the commands, opened_ and the clipboard. The link commands act on the link last
// pointed at, so a MoveTo comes before them.
class LinkCommandsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WindowFixture> fixture_;
    std::unique_ptr<MainWindow> window_;
    QList<QUrl> opened_;
    // What the replaced opener answers; a test sets it to false to play a browser that does not
    // start.
    bool openerWorks_ = true;
    // The time in milliseconds that the replaced clock gives. It moves in PressAt alone and init()
    // does not reset it, so it keeps growing from test to test.
    double now_ = 1000000;

    QWidget* Viewport() const { return PaneOf(*window_)->viewport(); }

    // The middle of the character at the column (from 1) of a pane line, in viewport
    // coordinates.
    QPoint CharacterAt(int line, int column) const {
        QTextCursor at(PaneOf(*window_)->document()->findBlockByNumber(line));
        at.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column - 1);
        const QRect left = PaneOf(*window_)->cursorRect(at);
        // One more step right gives the character's other edge. The column must lie within the
        // line, because a step from its end would go on to the next block and spoil the average.
        at.movePosition(QTextCursor::Right);
        const QRect right = PaneOf(*window_)->cursorRect(at);
        return QPoint((left.x() + right.x()) / 2, left.center().y());
    }

    void MoveTo(const QPoint& point) {
        // sendEvent delivers the move before it returns, so the pointer shape and the commands can
        // be checked on the next line.
        QMouseEvent move(QEvent::MouseMove, point, Viewport()->mapToGlobal(point), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
    }

    void PressAt(const QPoint& point, double afterMs) {
        // The clock moves before the press, so afterMs is the gap since the previous press. Tests
        // give the first press 5000 to keep it from pairing with an earlier one.
        now_ += afterMs;
        QMouseEvent press(QEvent::MouseButtonPress, point, Viewport()->mapToGlobal(point),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, point, Viewport()->mapToGlobal(point),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &release);
    }

    bool HandShown() const { return Viewport()->cursor().shape() == Qt::PointingHandCursor; }

  private slots:
    void init() {
        fixture_ = std::make_unique<WindowFixture>();
        opened_.clear();
        openerWorks_ = true;
        // The URL is recorded before the answer is given, so a failed opening can be seen in
        // opened_ too.
        urlOpenerHook = [this](const QUrl& url) {
            opened_ << url;
            return openerWorks_;
        };
        clickClockHook = [this] { return now_; };
        // The subject holds "&" and "?" on purpose: both have a meaning in a URL, and the test of
        // the reply needs them to survive.
        const std::string db =
            fixture_->DatabaseWith({{"Tom & Jerry ?", kMail, "Jan Novák <Jan.Novak@Example.CZ>"}});
        window_ = fixture_->NewWindow(db);
        window_->resize(900, 500);
        window_->ShowMail();
        QCOMPARE(PaneOf(*window_)->document()->findBlockByNumber(1).text(),
                 QString("viz http://a.cz/x dale"));
    }

    // Takes things down in the reverse order. The window goes first, while the hooks and the
    // fixture it was built on still exist; the hooks capture this object and are cleared before
    // the next init() sets them again. Qt Test calls this after a failed test as well.
    void cleanup() {
        window_.reset();
        urlOpenerHook = nullptr;
        clickClockHook = nullptr;
        fixture_.reset();
    }

    void thePointerBecomesAHandOverALink_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("hand");
        QTest::newRow("link start") << 1 << 5 << true;
        QTest::newRow("inside the link") << 1 << 12 << true;
        QTest::newRow("space before the link") << 1 << 4 << false;
        QTest::newRow("word after the link") << 1 << 20 << false;
        QTest::newRow("after a bracket") << 2 << 5 << true;
        QTest::newRow("the closing bracket") << 2 << 15 << false;
        QTest::newRow("a wrapped link's first part") << 6 << 10 << true;
        QTest::newRow("a wrapped link's second part") << 7 << 3 << true;
        QTest::newRow("after the wrapped link") << 7 << 11 << false;
        QTest::newRow("upper case") << 3 << 3 << true;
        QTest::newRow("ftp") << 4 << 10 << true;
        QTest::newRow("secure scheme") << 5 << 9 << true;
        QTest::newRow("after the secure link") << 5 << 24 << false;
        QTest::newRow("plain word") << 1 << 2 << false;
    }

    void thePointerBecomesAHandOverALink() {
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(bool, hand);
        MoveTo(CharacterAt(line, column));
        QCOMPARE(HandShown(), hand);
        // The pointer shape and both link commands must agree: the opening command is hidden away
        // from a link, the copying one is only disabled.
        QCOMPARE(window_->Commands().openLink->isVisible(), hand);
        QCOMPARE(window_->Commands().copyLink->isEnabled(), hand);
    }

    void beyondTheEndOfALineThereIsNoLink() {
        // Starts on the link so that the hand has to be taken away again, not merely never shown.
        MoveTo(CharacterAt(3, 5));
        QVERIFY(HandShown());
        const QPoint end = CharacterAt(3, 13);
        MoveTo(QPoint(end.x() + 40, end.y()));
        QVERIFY(!HandShown());
        QVERIFY(!window_->Commands().openLink->isVisible());
    }

    // The limit lies between the second and third rows: a gap of 300 ms still opens the link, one
    // of 310 ms does not.
    void twoQuickPressesOpenTheLinkOnce_data() {
        QTest::addColumn<double>("gapMs");
        QTest::addColumn<int>("opens");
        QTest::newRow("0.2 s") << 200.0 << 1;
        QTest::newRow("0.3 s") << 300.0 << 1;
        QTest::newRow("0.31 s") << 310.0 << 0;
        QTest::newRow("0.4 s") << 400.0 << 0;
    }

    void twoQuickPressesOpenTheLinkOnce() {
        QFETCH(double, gapMs);
        QFETCH(int, opens);
        const QPoint link = CharacterAt(1, 8);
        MoveTo(link);
        PressAt(link, 5000);
        PressAt(link, gapMs);
        QCOMPARE(opened_.size(), opens);
        // Guards first(), which must not be called on the empty list of the slow rows.
        if (opens) {
            // Only the part before the space opens, and no word stays selected.
            QCOMPARE(opened_.first(), QUrl("http://a.cz/x"));
            QVERIFY(!PaneOf(*window_)->textCursor().hasSelection());
        }
    }

    // Either part of a wrapped link opens the whole link.
    void aWrappedLinkOpensWhole() {
        for (const QPoint& part : {CharacterAt(6, 12), CharacterAt(7, 4)}) {
            opened_.clear();
            MoveTo(part);
            PressAt(part, 5000);
            PressAt(part, 100);
            QCOMPARE(opened_, QList<QUrl>{QUrl("http://f.cz/dlouha/cesta.html")});
        }
    }

    // The desktop's double click (its own interval, which may be longer than the press rule's
    // window) opens the link too, once, and leaves no word selected.
    void theDesktopsDoubleClickOpensTheLinkOnce() {
        const QPoint link = CharacterAt(5, 10);
        MoveTo(link);
        PressAt(link, 5000);
        // 400 ms is too slow for the press rule, as the next check confirms, so the opening seen
        // afterwards can only come from the double-click event.
        PressAt(link, 400);
        QVERIFY(opened_.isEmpty());
        QMouseEvent twice(QEvent::MouseButtonDblClick, link, Viewport()->mapToGlobal(link),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &twice);
        QCOMPARE(opened_, QList<QUrl>{QUrl("HTTPS://e.cz/bezpecne")});
        QVERIFY(!PaneOf(*window_)->textCursor().hasSelection());

        // A quick double click opens at its second press; the double-click event that follows
        // does not open it again.
        opened_.clear();
        PressAt(link, 5000);
        PressAt(link, 100);
        // The presses 100 ms apart have already opened the link, so the count must stay at 1 after
        // this event.
        QApplication::sendEvent(Viewport(), &twice);
        QCOMPARE(opened_.size(), 1);
    }

    void quickPressesBesideALinkOpenNothing() {
        // The same timing that opens a link, but on the "i" of "viz", so only the place makes the
        // difference.
        const QPoint word = CharacterAt(1, 2);
        MoveTo(word);
        PressAt(word, 5000);
        PressAt(word, 100);
        QVERIFY(opened_.isEmpty());
    }

    void aLinkTheBrowserCannotOpenIsReported() {
        openerWorks_ = false;
        MoveTo(CharacterAt(4, 3));
        // Triggered straight from the command, which takes the link the pointer was last moved to.
        // The URL reaches the opener, and its false answer brings up the one message.
        window_->Commands().openLink->trigger();
        QCOMPARE(opened_, QList<QUrl>{QUrl("ftp://d.cz/soubor.txt")});
        QCOMPARE(fixture_->messages, QStringList{Cz("Nepodařilo se spustit prohlížeč")});
    }

    void copiesTheLinkProper() {
        MoveTo(CharacterAt(1, 6));
        window_->Commands().copyLink->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("http://a.cz/x"));
    }

    // The field numbers are those InfoValueOf takes. init() gives no date, so the expected one
    // comes from the fixture.
    void theInfoPanelPopupCopiesTheValue_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("subject") << 0 << "Tom & Jerry ?";
        QTest::newRow("author") << 1 << Cz("Jan Novák <Jan.Novak@Example.CZ>");
        QTest::newRow("date") << 2 << "1 Jan 2003";
    }

    void theInfoPanelPopupCopiesTheValue() {
        QFETCH(int, field);
        QFETCH(QString, value);
        // Emits the signal a right click would cause. The menu must be visible as soon as the
        // handler returns, so it may not wait for a choice.
        emit InfoValueOf(*window_, field)->customContextMenuRequested(QPoint(2, 2));
        QVERIFY(PaneMenuOf(*window_)->isVisible());
        // The value to copy has to outlast the menu, since the command runs after the menu is
        // hidden.
        PaneMenuOf(*window_)->hide();
        window_->Commands().copyToClipboard->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), value);
    }

    void thePanePopupCopiesTheSelectionOrNothing() {
        QTextCursor selection(PaneOf(*window_)->document()->findBlockByNumber(1));
        selection.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 3);
        PaneOf(*window_)->setTextCursor(selection);
        emit PaneOf(*window_)->customContextMenuRequested(QPoint(5, 5));
        PaneMenuOf(*window_)->hide();
        window_->Commands().copyToClipboard->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("viz"));

        // A cursor at the start of the document selects nothing. Copying then has to empty the
        // clipboard, which still holds "viz" from the first half.
        PaneOf(*window_)->setTextCursor(QTextCursor(PaneOf(*window_)->document()));
        emit PaneOf(*window_)->customContextMenuRequested(QPoint(5, 5));
        PaneMenuOf(*window_)->hide();
        window_->Commands().copyToClipboard->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    // Both sources of the popup are tried, the pane and an information value, since each has a
    // signal of its own.
    void noPopupWithoutAnOpenDatabase() {
        window_->CloseDatabase();
        emit PaneOf(*window_)->customContextMenuRequested(QPoint(5, 5));
        emit InfoValueOf(*window_, 0)->customContextMenuRequested(QPoint(2, 2));
        QVERIFY(!PaneMenuOf(*window_)->isVisible());
    }

    // The reply goes to the name and address, with the subject and the text quoted, every part
    // encoded so that "&" and "?" stay in their parts.
    void mailsTheAuthorWithAnEncodedSubjectAndTheQuotedText() {
        window_->Commands().mailToAuthor->trigger();
        QCOMPARE(opened_.size(), 1);
        const QUrl& url = opened_.first();
        QCOMPARE(url.scheme(), QString("mailto"));
        QCOMPARE(url.path(), Cz("\"Jan Novák\" <Jan.Novak@Example.CZ>"));
        const QUrlQuery query(url);
        // A bare "&" would end the item, and the subject would read "Re: Tom ". Getting the whole
        // text back shows that it was encoded.
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), QString("Re: Tom & Jerry ?"));
        const QString body = query.queryItemValue("body", QUrl::FullyDecoded);
        QVERIFY2(body.startsWith("> viz http://a.cz/x dale\r\n> (http://b.cz/y)\r\n"),
                 qPrintable(body));
        // The mail does not end in a line break, so nothing may follow its last quoted line.
        QVERIFY2(body.endsWith("> cesta.html> konec"), qPrintable(body));
        QVERIFY(!query.hasQueryItem("In-Reply-To"));  // a mailbox text file's message has none
        QVERIFY(fixture_->messages.isEmpty());
    }
};

QTEST_MAIN(LinkCommandsTest)
#include "LinkCommandsTest.moc"
