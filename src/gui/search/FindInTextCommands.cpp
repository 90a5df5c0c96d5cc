// Find in text: the word list edited in FindInTextDialog, and F3 walking through the listed words
// in the shown message, on to the next messages when the settings ask for it.
#include <QTextCursor>
#include <QTextEdit>

#include "core/search/FindInText.h"
#include "gui/search/FindInTextDialog.h"
#include "gui/search/SearchCommands.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/util/TextOffsets.h"
#include "gui/viewer/SessionModel.h"
#include "gui/viewer/WindowServices.h"

namespace tolvaro::gui {

void SearchCommands::EditFindWords() {
    findInTextDialog_->SetTexts(window_.Model().SearchTexts());
    findInTextDialog_->SetWords(window_.Model().Search().findWords);
    const bool accepted = findInTextDialog_->exec() == QDialog::Accepted;
    // The edit is the list: what was typed stays, also when the dialog was cancelled, and the
    // pane's highlighting follows it once the first word was looked for.
    const std::vector<std::string> words = findInTextDialog_->Words();
    if (accepted) {
        if (words.empty())
            ShowPlainMessage(window_.DialogParent(), Cz("Nebylo zadáno žádné slovo!"));
        else
            FindNextInText(words);
    }
    window_.Model().SetFindWords(words);
}

void SearchCommands::FindNextWord() {
    if (window_.Model().Search().findWords.empty()) {
        EditFindWords();
        return;
    }
    FindNextInText(window_.Model().Search().findWords);
}

// The words are looked for in the pane's text in the database's encoding, where the hit is
// counted in bytes; the pane's selection counts UTF-16 code units.
void SearchCommands::FindNextInText(const std::vector<std::string>& words) {
    QTextEdit* pane = window_.Pane();
    const TextEncoding texts = window_.Model().SearchTexts();
    const QString shown = pane->toPlainText();
    const std::string text = FromQt(shown, texts);
    const size_t start = ByteOffsetAt(shown, pane->textCursor().selectionEnd(), texts);
    if (const auto hit = search::FindNextInText(
            text, start, words, window_.Settings().searchOptions.ignoreDiacritics, texts)) {
        const qsizetype from = PositionOfByte(shown, hit->position, texts);
        const qsizetype to = PositionOfByte(shown, hit->position + hit->length, texts);
        SelectInPane(static_cast<size_t>(from), static_cast<size_t>(to - from));
        return;
    }
    SessionModel& model = window_.Model();
    const store::MessageCursor& cursor = model.Cursor();
    if (window_.Settings().searchOptions.findInNext && model.IsOpen() && cursor.IsOpen() &&
        !cursor.AtEnd()) {
        model.Next();
        if (!cursor.AtEnd()) {
            // The display timer shows the next message; the next F3 searches it from the top.
            pane->moveCursor(QTextCursor::Start);
            return;
        }
    }
    window_.ShowStatusText(Cz("Další hledaná slova nebyla v nalezena"));
}

void SearchCommands::SelectInPane(size_t position, size_t length) {
    QTextEdit* pane = window_.Pane();
    QTextCursor selection = pane->textCursor();
    selection.setPosition(static_cast<int>(position));
    selection.setPosition(static_cast<int>(position + length), QTextCursor::KeepAnchor);
    pane->setTextCursor(selection);
    if (pane->hasFocus()) return;
    // The pane scrolls to the selection while it has the focus; the grid keeps the keys.
    pane->setFocus();
    pane->ensureCursorVisible();
    window_.FocusGrid();
}

}  // namespace tolvaro::gui
