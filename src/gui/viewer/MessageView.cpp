#include "gui/viewer/MessageView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include "core/viewer/LineSegments.h"
#include "gui/util/QtText.h"
#include "gui/viewer/StopReadDialog.h"

namespace tolvaro::gui {

MessageView::MessageView(QTextEdit* pane) : pane_(pane) {}

MessageView::~MessageView() = default;

void MessageView::Clear() {
    ++generation_;
    AbandonLongRender();
    pane_->clear();
}

void MessageView::Render(const std::string& mail, const DisplayStyle& style,
                         const std::function<void(int64_t length)>& onSize) {
    const unsigned generation = ++generation_;
    AbandonLongRender();

    std::vector<std::string> lines = viewer::SplitMailLines(mail);
    const auto length = static_cast<int64_t>(viewer::MailShownLength(lines));
    if (onSize) onSize(length);

    // The text is built in a document of its own that no view lays out yet, and handed to the
    // pane whole: laying out once is far cheaper than after every insertion, and the pane keeps
    // showing the previous message until then.
    auto* document = new QTextDocument(pane_);
    document->setDefaultFont(pane_->document()->defaultFont());
    if (length <= kLongMessage) {
        QTextCursor cursor(document);
        for (size_t number = 0; number < lines.size(); ++number)
            RenderLine(cursor, lines[number], number > 0 ? lines[number - 1] : std::string(),
                       style);
        ShowDocument(document);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!stopDialog_) stopDialog_ = std::make_unique<StopReadDialog>(pane_->window());
    stopDialog_->ShowOver(pane_);
    longRender_ =
        std::make_unique<LongRender>(LongRender{generation, std::move(lines), style, document, 0});
    ContinueLongRender(generation);
}

void MessageView::RenderLine(QTextCursor& cursor, const std::string& text,
                             const std::string& previous, const DisplayStyle& style) {
    const viewer::RenderedLine line =
        viewer::SegmentLine(text, style.findWords, style.markFindWords, style.ignoreDiacritics,
                            style.texts, viewer::LinkContinuation(previous, text));
    const QTextCharFormat& lineFormat = line.quote ? style.quote : style.normal;
    // Every message line starts a new pane line, so the pane's first line stays empty.
    cursor.insertBlock(QTextBlockFormat(), lineFormat);
    for (const viewer::Segment& segment : line.segments) {
        const QTextCharFormat& format = segment.kind == viewer::SegmentKind::Link ? style.href
                                        : segment.kind == viewer::SegmentKind::FoundWord
                                            ? style.find
                                            : lineFormat;
        cursor.insertText(ToQt(segment.text, style.texts), format);
    }
}

// One slice of lines, up to the next multiple of 50, then the rest from the event loop; the
// stop dialog's flag ends the message where it is, and what was rendered is shown.
void MessageView::ContinueLongRender(unsigned generation) {
    if (!longRender_ || longRender_->generation != generation) return;
    LongRender& render = *longRender_;
    QTextCursor cursor(render.document);
    cursor.movePosition(QTextCursor::End);
    bool stopped = false;
    while (render.next < render.lines.size()) {
        const size_t number = render.next++;
        RenderLine(cursor, render.lines[number],
                   number > 0 ? render.lines[number - 1] : std::string(), render.style);
        if (stopDialog_->StopFlag()) {
            stopped = true;
            break;
        }
        if (number % 50 == 0) break;
    }
    if (!stopped && render.next < render.lines.size()) {
        QTimer::singleShot(0, pane_, [this, generation] { ContinueLongRender(generation); });
        return;
    }
    QTextDocument* document = render.document;
    longRender_.reset();
    QApplication::restoreOverrideCursor();
    ShowDocument(document);
    stopDialog_->hide();
}

void MessageView::ShowDocument(QTextDocument* document) {
    pane_->setDocument(document);  // the previous document, a child of the pane, goes with it
    pane_->moveCursor(QTextCursor::Start);
}

// A newer display owns the pane now: the long message's document goes unseen.
void MessageView::AbandonLongRender() {
    if (!longRender_) return;
    delete longRender_->document;
    longRender_.reset();
    QApplication::restoreOverrideCursor();
}

}  // namespace tolvaro::gui
