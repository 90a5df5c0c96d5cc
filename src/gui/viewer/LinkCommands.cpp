#include "gui/viewer/LinkCommands.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextLayout>
#include <QUrl>

#include "core/store/OrderKeys.h"
#include "core/viewer/LinkUnderPointer.h"
#include "core/viewer/MailUrl.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/util/TextOffsets.h"
#include "gui/util/UrlOpener.h"
#include "gui/viewer/CommandSet.h"
#include "gui/viewer/SessionModel.h"
#include "gui/viewer/WindowServices.h"

namespace tolvaro::gui {

// When set, this replaces the system clock for timing clicks and must return milliseconds. A hook
// with another time base has to be in place before LinkCommands is constructed, because the
// constructor takes the first time from it.
ClickClock clickClockHook;

namespace {

double NowMs() {
    if (clickClockHook) return clickClockHook();
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch());
}

// The message line (the pane's block) under a point of the pane's viewport, the column (from 1)
// of the character there, and the lines around it, where a wrapped link goes on; the column
// lies beyond the line's end when the point is right of its text or below every line.
struct PaneLine {
    QString text;
    size_t column = 0;
    QString previous, next;
};

PaneLine PaneLineAt(const QTextEdit& pane, const QPoint& viewportPos) {
    const QPointF documentPos(viewportPos.x() + pane.horizontalScrollBar()->value(),
                              viewportPos.y() + pane.verticalScrollBar()->value());
    const QTextDocument* document = pane.document();
    const int position = document->documentLayout()->hitTest(documentPos, Qt::FuzzyHit);
    const QTextBlock block = document->findBlock(std::max(position, 0));
    const QTextLayout* layout = block.layout();
    if (!block.isValid() || !layout) return {};
    const QPointF inBlock = documentPos - layout->position();
    for (int index = 0; index < layout->lineCount(); ++index) {
        const QTextLine line = layout->lineAt(index);
        if (inBlock.y() < line.y() || inBlock.y() >= line.y() + line.height()) continue;
        PaneLine found{block.text(), 0, block.previous().text(), block.next().text()};
        if (inBlock.x() >= line.x() + line.naturalTextWidth()) {
            // Right of a wrapped pane line's text is no character of the message line either.
            found.column = static_cast<size_t>(found.text.size()) + 1;
        } else {
            const int character = line.xToCursor(inBlock.x(), QTextLine::CursorOnCharacter);
            found.column = static_cast<size_t>(std::max(character, 0)) + 1;
        }
        return found;
    }
    return {};
}

}  // namespace

LinkCommands::LinkCommands(WindowServices& window)
    : QObject(window.DialogParent()),
      window_(window),
      paneViewport_(window.Pane()->viewport()),
      lastClickTime_(NowMs()) {
    QTextEdit* pane = window.Pane();
    pane->viewport()->setMouseTracking(true);
    pane->viewport()->installEventFilter(this);
    connect(pane, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PanePopup(at); });
    for (int field = 0; field < 3; ++field) {
        connect(window.InfoValue(field), &QWidget::customContextMenuRequested, this,
                [this, field] { InfoPopup(field); });
    }

    const CommandSet& c = window.Commands();
    auto on = [this](QAction* action, void (LinkCommands::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] {
            ShowFailuresOf(window_.DialogParent(), [this, handler] { (this->*handler)(); });
        });
    };
    on(c.openLink, &LinkCommands::OpenLink);
    on(c.copyLink, &LinkCommands::CopyLink);
    on(c.copyToClipboard, &LinkCommands::CopyPaneText);
    on(c.mailToAuthor, &LinkCommands::MailToAuthor);
    // A link found under the pointer belongs to the message shown; another message (or none)
    // has none until the pointer moves over one of its own.
    for (auto change : {&SessionModel::databaseChanged, &SessionModel::currentChanged})
        connect(&window.Model(), change, this, [this] { SetCurrentUrl({}); });
    ShowLinkCommands();
}

// Returning true keeps an event from the text edit; moves and ordinary clicks are passed on, so
// selecting text works as usual.
bool LinkCommands::eventFilter(QObject* watched, QEvent* event) {
    if (watched != paneViewport_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseMove:
            PaneMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                return PaneLeftPress();
            break;
        case QEvent::MouseButtonDblClick:
            // The press before this event has already opened the link. Passing the double click on
            // would open it a second time or select a word.
            if (swallowDoubleClick_) {
                swallowDoubleClick_ = false;
                return true;
            }
            // A double click slower than the press rule's window but within the desktop's own
            // double-click interval: the text edit would select the word under the pointer;
            // over a link, the link opens instead.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                !currentUrl_.empty()) {
                OpenLinkUnderPointer();
                return true;
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void LinkCommands::PaneMouseMove(const QPoint& viewportPos) {
    const PaneLine line = PaneLineAt(*window_.Pane(), viewportPos);
    // The link is looked for in the line's bytes, so the column is counted in bytes too: a
    // character before it may take several.
    const TextEncoding texts = window_.Model().Texts();
    const size_t column =
        line.column == 0
            ? 0
            : ByteOffsetAt(line.text, static_cast<qsizetype>(line.column) - 1, texts) + 1;
    SetCurrentUrl(viewer::LinkUnderPointer(FromQt(line.text, texts), column,
                                           FromQt(line.previous, texts), FromQt(line.next, texts)));
    window_.Pane()->viewport()->setCursor(currentUrl_.empty() ? Qt::ArrowCursor
                                                              : Qt::PointingHandCursor);
}

bool LinkCommands::PaneLeftPress() {
    const double now = NowMs();
    // Two left presses less than kDoubleClickMs apart open the link under the pointer. The time is
    // renewed on every left press, opening or not, so the gap is always measured from the latest
    // one.
    const bool opens = now - lastClickTime_ < kDoubleClickMs && !currentUrl_.empty();
    lastClickTime_ = now;
    swallowDoubleClick_ = false;
    if (!opens) return false;
    OpenLinkUnderPointer();
    swallowDoubleClick_ = true;
    return true;
}

void LinkCommands::OpenLinkUnderPointer() {
    QTextCursor caret = window_.Pane()->textCursor();
    // The earlier click may have left a selection in the pane. textCursor returns a copy, so the
    // cleared cursor has to be set back.
    caret.clearSelection();
    window_.Pane()->setTextCursor(caret);
    OpenLink();
}

void LinkCommands::SetCurrentUrl(std::string url) {
    // Only a change between link and no link matters to the actions; moving straight from one link
    // to another just replaces the address.
    const bool changed = url.empty() != currentUrl_.empty();
    currentUrl_ = std::move(url);
    if (changed) ShowLinkCommands();
}

// The link entries of the pane's popup are there only while the pointer is over a link.
void LinkCommands::ShowLinkCommands() {
    const bool link = !currentUrl_.empty();
    const CommandSet& c = window_.Commands();
    for (QAction* action : {c.openLink, c.copyLink}) {
        action->setEnabled(link);
        action->setVisible(link);
    }
}

void LinkCommands::ShowCopyMenu(const QString& copyText, const QPoint& globalPos) {
    // popup returns at once and the copy action is triggered later, so the text is kept in a
    // member until then.
    copyText_ = copyText;
    window_.PaneMenu()->popup(globalPos);
}

void LinkCommands::PanePopup(const QPoint& viewportPos) {
    if (!window_.Model().IsOpen()) return;
    const QTextCursor selection = window_.Pane()->textCursor();
    ShowCopyMenu(
        selection.hasSelection() ? QTextDocumentFragment(selection).toPlainText() : QString(),
        window_.Pane()->viewport()->mapToGlobal(viewportPos));
}

void LinkCommands::InfoPopup(int field) {
    SessionModel& model = window_.Model();
    if (!model.IsOpen() || !model.Cursor().IsOpen()) return;
    QString value;
    if (model.HasCurrent()) {
        const store::MessageRecord row = model.RowAt(model.Cursor().Position());
        value = ToQt(field == 0   ? row.subject
                     : field == 1 ? row.author
                                  : row.date,
                     window_.Model().Texts());
    }
    ShowCopyMenu(value, QCursor::pos());
}

void LinkCommands::OpenLink() {
    currentUrl_ = viewer::LinkProper(currentUrl_);
    if (currentUrl_.empty()) return;
    if (!OpenUrl(QUrl(ToQt(currentUrl_, window_.Model().Texts()), QUrl::TolerantMode)))
        ShowPlainMessage(window_.DialogParent(), Cz("Nepodařilo se spustit prohlížeč"));
}

void LinkCommands::CopyLink() {
    currentUrl_ = viewer::LinkProper(currentUrl_);
    QGuiApplication::clipboard()->setText(ToQt(currentUrl_, window_.Model().Texts()));
}

void LinkCommands::CopyPaneText() {
    QGuiApplication::clipboard()->setText(copyText_);
}

void LinkCommands::MailToAuthor() {
    SessionModel& model = window_.Model();
    if (!model.HasCurrent()) return;
    // The whole row: the text is quoted.
    const store::MessageRecord row = model.Current();
    const store::MessageLinks links = store::StoredLinksOf(model.Reader().Db(), row.id);
    const TextEncoding texts = window_.Model().Texts();
    const viewer::ReplyTo reply{text::ToUtf8(row.author, texts), text::ToUtf8(row.subject, texts),
                                text::ToUtf8(row.mail, texts), links.messageId, links.references};
    // No mail program is not reported.
    OpenUrl(QUrl::fromEncoded(QByteArray::fromStdString(viewer::ReplyMailUrl(reply)),
                              QUrl::StrictMode));
}

}  // namespace tolvaro::gui
