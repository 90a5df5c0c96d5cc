#include "gui/viewer/MessageView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "core/viewer/LineSegments.h"
#include "gui/util/QtText.h"
#include "gui/viewer/StopReadDialog.h"

namespace tolvaro::gui {

MessageView::MessageView(QTextEdit* pane) : pane_(pane) {}

MessageView::~MessageView() = default;

void MessageView::Clear() {
    ++generation_;
    pane_->clear();
}

void MessageView::Render(const std::string& mail, const DisplayStyle& style,
                         const std::function<void(int64_t length)>& onSize) {
    const unsigned generation = ++generation_;

    const std::vector<std::string> lines = viewer::SplitMailLines(mail);
    const auto length = static_cast<int64_t>(viewer::MailShownLength(lines));
    if (onSize) onSize(length);

    const bool isLong = length > kLongMessage;
    if (isLong) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (!stopDialog_) stopDialog_ = std::make_unique<StopReadDialog>(pane_->window());
        stopDialog_->ShowOver(pane_);
        QApplication::processEvents();
    }

    // The text is built in a document of its own that no view lays out yet, and handed to the
    // pane whole: laying out once is far cheaper than after every insertion, and the pane keeps
    // showing the previous message until then.
    auto* document = new QTextDocument(pane_);
    document->setDefaultFont(pane_->document()->defaultFont());
    const bool superseded =
        !RenderLines(*document, lines, style, isLong, generation) && generation != generation_;
    if (isLong) QApplication::restoreOverrideCursor();
    if (superseded) {  // a newer display owns the pane and the stop dialog now
        delete document;
        return;
    }
    pane_->setDocument(document);  // the previous document, a child of the pane, goes with it
    pane_->moveCursor(QTextCursor::Start);
    if (isLong) stopDialog_->hide();
}

bool MessageView::RenderLines(QTextDocument& document, const std::vector<std::string>& lines,
                              const DisplayStyle& style, bool isLong, unsigned generation) {
    QTextCursor cursor(&document);
    for (size_t number = 0; number < lines.size(); ++number) {
        const viewer::RenderedLine line = viewer::SegmentLine(
            lines[number], style.findWords, style.markFindWords, style.ignoreDiacritics);
        const QTextCharFormat& lineFormat = line.quote ? style.quote : style.normal;
        // Every message line starts a new pane line, so the pane's first line stays empty.
        cursor.insertBlock(QTextBlockFormat(), lineFormat);
        for (const viewer::Segment& segment : line.segments) {
            const QTextCharFormat& format = segment.kind == viewer::SegmentKind::Link ? style.href
                                            : segment.kind == viewer::SegmentKind::FoundWord
                                                ? style.find
                                                : lineFormat;
            cursor.insertText(ToQt(segment.text), format);
        }
        if (!isLong) continue;
        if (number % 50 == 0) {
            QApplication::processEvents();
            if (generation != generation_) return false;
        }
        if (stopDialog_->StopFlag()) return false;
    }
    return true;
}

}  // namespace tolvaro::gui
