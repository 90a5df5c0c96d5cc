/*
 * Searches the message pane for the one string typed in the bar, selects the hit and marks the
 * occurrences. Typing, the buttons and the filtered keys differ only in the byte offset and
 * direction they hand to Find, which wraps round once, gives a hit to Select and renews the marks
 * through Mark. No position is kept between searches: the pane's own selection is the current
 * place, so moving the cursor there moves the start of the next search. The pane's text is encoded
 * anew for each search.
 */
#include "gui/search/FindBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <string>
#include <vector>

#include "gui/util/QtText.h"
#include "gui/util/TextOffsets.h"
#include "gui/viewer/DisplayFonts.h"
#include "gui/viewer/SessionModel.h"
#include "gui/viewer/WindowServices.h"

namespace tolvaro::gui {

FindBar::FindBar(WindowServices& window, QWidget* parent)
    : QWidget(parent),
      window_(window),
      pane_(window.Pane()),
      edit_(new QLineEdit),
      next_(new QPushButton(Cz("Další"))),
      previous_(new QPushButton(Cz("Předchozí"))),
      close_(new QToolButton),
      notFound_(new QLabel(Cz("nenalezeno"))) {
    setObjectName("findBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    auto* label = new QLabel(Cz("Najít:"));
    label->setBuddy(edit_);
    edit_->setObjectName("findBarEdit");
    next_->setObjectName("findBarNext");
    previous_->setObjectName("findBarPrevious");
    close_->setObjectName("findBarClose");
    close_->setText(QStringLiteral("×"));
    close_->setToolTip(Cz("Zavřít"));
    close_->setAutoRaise(true);
    notFound_->setObjectName("findBarNotFound");
    notFound_->setStyleSheet("QLabel { color: #c00000; }");
    notFound_->hide();
    // Inside a dialog a push button is auto-default and could answer Enter itself; Enter in the
    // edit belongs to the event filter.
    for (QPushButton* button : {next_, previous_}) button->setAutoDefault(false);
    layout->addWidget(label);
    layout->addWidget(edit_, 1);
    layout->addWidget(next_);
    layout->addWidget(previous_);
    layout->addWidget(notFound_);
    layout->addWidget(close_);
    hide();

    // textEdited comes from the user's editing and not from setText, so filling the edit from code
    // starts no search.
    connect(edit_, &QLineEdit::textEdited, this, [this] { Typed(); });
    connect(next_, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(previous_, &QPushButton::clicked, this, [this] { FindPrevious(); });
    connect(close_, &QToolButton::clicked, this, [this] { Close(); });
    // Another message in the pane: the marks were the last one's.
    connect(pane_, &QTextEdit::textChanged, this, [this] { Unmark(); });
    // Both are watched, since F3 or Esc may come while the focus is in the edit or in the message.
    edit_->installEventFilter(this);
    pane_->installEventFilter(this);
}

// The edit still holds the last search's text: it is selected, so that typing replaces it, and
// looked for from the top of the message, wherever the pane's selection is.
void FindBar::Open() {
    show();
    edit_->setFocus(Qt::ShortcutFocusReason);
    edit_->selectAll();
    if (!edit_->text().isEmpty()) Find(0, Direction::Forward);
}

// The pane's selection and the edit's text stay, so the last hit remains selected and the next
// Open looks for the same text.
void FindBar::Close() {
    Unmark();
    notFound_->hide();
    hide();
    pane_->setFocus(Qt::OtherFocusReason);
}

// Typing goes on from where the hit began, so that a longer word stays on the same place.
void FindBar::Typed() {
    // With "ho" selected at 20 to 22, adding "f" searches from 20 again and can find "hof" there;
    // from 22 it would be passed over. An emptied edit goes on to Find too, which then takes the
    // marks and the label away.
    const QString shown = pane_->toPlainText();
    const TextEncoding texts = window_.Model().SearchTexts();
    Find(ByteOffsetAt(shown, pane_->textCursor().selectionStart(), texts), Direction::Forward);
}

void FindBar::FindNext() {
    if (edit_->text().isEmpty()) return;
    const QString shown = pane_->toPlainText();
    // Starting at the selection's end passes over the hit already selected; without a selection
    // both ends are the cursor.
    Find(ByteOffsetAt(shown, pane_->textCursor().selectionEnd(), window_.Model().SearchTexts()),
         Direction::Forward);
}

void FindBar::FindPrevious() {
    if (edit_->text().isEmpty()) return;
    const QString shown = pane_->toPlainText();
    Find(ByteOffsetAt(shown, pane_->textCursor().selectionStart(), window_.Model().SearchTexts()),
         Direction::Back);
}

// The words are looked for in the pane's text in the database's encoding, where a hit is counted
// in bytes; the pane counts UTF-16 code units.
void FindBar::Find(size_t from, Direction direction) {
    const QString shown = pane_->toPlainText();
    const TextEncoding texts = window_.Model().SearchTexts();
    const std::string text = FromQt(shown, texts);
    const std::vector<std::string> words{FromQt(edit_->text(), texts)};
    const bool ignoreDiacritics = window_.Settings().searchOptions.ignoreDiacritics;
    std::optional<search::WordHit> hit;
    if (!words.front().empty()) {
        if (direction == Direction::Forward) {
            hit = search::FindNextInText(text, from, words, ignoreDiacritics, texts);
            // The second search takes the whole text from the top, so the message's only hit is
            // found again instead of being reported as missing.
            if (!hit) hit = search::FindNextInText(text, 0, words, ignoreDiacritics, texts);
        } else {
            hit = search::FindPreviousInText(text, from, words, ignoreDiacritics, texts);
            if (!hit)
                hit = search::FindPreviousInText(text, text.size(), words, ignoreDiacritics, texts);
        }
    }
    // An empty edit counts as nothing to look for, not as a failed search, so the label stays
    // hidden.
    notFound_->setVisible(!words.front().empty() && !hit);
    if (hit) Select(*hit, shown);
    Mark(shown);
}

// The hit must come from this same text, or its offsets point elsewhere. Both ends are converted
// from bytes separately, because a length in bytes is no length in the pane: "č" is one UTF-16
// code unit but would be two bytes in UTF-8.
void FindBar::Select(const search::WordHit& hit, const QString& shown) {
    const TextEncoding texts = window_.Model().SearchTexts();
    QTextCursor selection = pane_->textCursor();
    selection.setPosition(static_cast<int>(PositionOfByte(shown, hit.position, texts)));
    selection.setPosition(static_cast<int>(PositionOfByte(shown, hit.position + hit.length, texts)),
                          QTextCursor::KeepAnchor);
    pane_->setTextCursor(selection);
    pane_->ensureCursorVisible();
}

// Every hit in the message, marked as the pane marks the find words.
void FindBar::Mark(const QString& shown) {
    QList<QTextEdit::ExtraSelection> marks;
    const TextEncoding texts = window_.Model().SearchTexts();
    const std::string text = FromQt(shown, texts);
    const std::vector<std::string> words{FromQt(edit_->text(), texts)};
    const bool ignoreDiacritics = window_.Settings().searchOptions.ignoreDiacritics;
    const QTextCharFormat format =
        CharFormatOf(window_.Settings().display.findFont, pane_->palette());
    size_t from = 0;
    // Each round goes on behind the last hit: one at byte 10 with length 4 continues at 14, so
    // marks don't overlap. The step is at least one byte, as a hit of length 0 would otherwise
    // repeat for ever.
    while (!words.front().empty()) {
        const auto hit = search::FindNextInText(text, from, words, ignoreDiacritics, texts);
        if (!hit) break;
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(pane_->document());
        mark.cursor.setPosition(static_cast<int>(PositionOfByte(shown, hit->position, texts)));
        mark.cursor.setPosition(
            static_cast<int>(PositionOfByte(shown, hit->position + hit->length, texts)),
            QTextCursor::KeepAnchor);
        mark.format = format;
        marks << mark;
        from = hit->position + std::max<size_t>(hit->length, 1);
    }
    // The list replaces the pane's earlier one whole; for an empty edit or no hit it is empty,
    // which removes the old marks.
    pane_->setExtraSelections(marks);
}

void FindBar::Unmark() {
    if (!pane_->extraSelections().isEmpty()) pane_->setExtraSelections({});
}

bool FindBar::TakesKey(const QKeyEvent& key) const {
    const QKeyCombination combination = key.keyCombination();
    if (combination == QKeyCombination(Qt::ControlModifier, Qt::Key_F)) return true;
    // While the bar is hidden, F3 is left to the window's shortcuts; only Ctrl+F is claimed then.
    // The comparisons are exact, so Ctrl+F3 is not taken either.
    if (!isVisible()) return false;
    return combination == QKeyCombination(Qt::Key_F3) ||
           combination == QKeyCombination(Qt::ShiftModifier, Qt::Key_F3);
}

bool FindBar::HandleKey(const QKeyEvent& key) {
    const QKeyCombination combination = key.keyCombination();
    if (combination == QKeyCombination(Qt::ControlModifier, Qt::Key_F)) {
        Open();
        return true;
    }
    // False lets the key go on to the widget it was meant for, so a closed bar takes neither Esc
    // nor F3 from the pane.
    if (!isVisible()) return false;
    if (combination == QKeyCombination(Qt::Key_Escape)) {
        Close();
        return true;
    }
    if (combination == QKeyCombination(Qt::Key_F3)) {
        FindNext();
        return true;
    }
    if (combination == QKeyCombination(Qt::ShiftModifier, Qt::Key_F3)) {
        FindPrevious();
        return true;
    }
    return false;
}

// The pane's and the bar's keys come here before the window's shortcuts see them: a shortcut
// override taken makes the key a plain key press of the widget.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != pane_ && watched != edit_) return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // Both event types let through above are delivered as QKeyEvent, which this cast relies on.
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // Nothing is searched at this stage: accepting only claims the key, and the key press that
        // follows does the work. A key not claimed stays open to the shortcuts.
        if (!TakesKey(key)) return false;
        event->accept();
        return true;
    }
    // Enter searches only from the edit; in the pane it falls through to HandleKey, which doesn't
    // take it.
    if (watched == edit_) {
        const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
        if (enter && key.modifiers() == Qt::ShiftModifier) {
            FindPrevious();
            return true;
        }
        if (enter) {
            FindNext();
            return true;
        }
    }
    return HandleKey(key);
}

}  // namespace tolvaro::gui
