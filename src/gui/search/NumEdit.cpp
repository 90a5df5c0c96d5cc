#include "gui/search/NumEdit.h"

#include <QKeyEvent>

namespace tolvaro::gui {

namespace {

// Tab, Enter and Esc belong to the dialog (focus, default and cancel button), not to the
// edit, so they pass whatever the filter says.
bool IsDialogKey(QChar ch) {
    return ch == QLatin1Char('\t') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n') ||
           ch == QChar(27);
}

}  // namespace

NumEdit::NumEdit(QWidget* parent) : QLineEdit(parent) {
    setText(QStringLiteral("1"));
    connect(this, &QLineEdit::textChanged, this, &NumEdit::TextChanged);
}

bool NumEdit::IsAllowedChar(QChar ch, bool hex) {
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9') return true;
    return hex && ((c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'));
}

bool NumEdit::IsAllowedKeyChar(QChar ch, bool hex) {
    const char16_t c = ch.unicode();
    return c == 3 || c == 8 || c == 22 || c == 24 || IsAllowedChar(ch, hex);
}

QString NumEdit::Filtered(const QString& text, bool hex) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar ch : text) {
        if (IsAllowedChar(ch, hex)) kept += ch;
    }
    return kept;
}

void NumEdit::SetAcceptsHex(bool enable) {
    const bool switchedOff = acceptsHex_ && !enable;
    acceptsHex_ = enable;
    if (!switchedOff) return;
    const QString kept = Filtered(text(), acceptsHex_);
    if (kept != text()) setText(kept);
}

void NumEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (typed.size() == 1 && !IsDialogKey(typed[0]) && !IsAllowedKeyChar(typed[0], acceptsHex_)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumEdit::TextChanged(const QString& text) {
    const QString kept = Filtered(text, acceptsHex_);
    if (kept != text) {
        // The caret stays behind the same allowed character it followed before.
        const int caret =
            static_cast<int>(Filtered(text.left(cursorPosition()), acceptsHex_).size());
        setText(kept);  // raises the change once more, with nothing left to remove
        setCursorPosition(caret);
        return;
    }
    emit numberChanged(text);
}

}  // namespace tolvaro::gui
