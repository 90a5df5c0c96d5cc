/*
 * Edits a list of words as plain text, one entry a line, and converts between that text and
 * encoded strings. SetWords joins the entries into the edit, and Words takes them out again
 * through EditLines, so an empty entry comes back even when it is the last. Both convert with
 * texts_, so SetTexts has to come before either of them when the words are not in the default
 * encoding.
 */
#include "gui/search/FindInTextDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/util/DialogButtons.h"
#include "gui/util/QtText.h"

namespace tolvaro::gui {

std::vector<QString> EditLines(const QString& text) {
    std::vector<QString> lines;
    // Splitting an empty text gives one empty part, so without this return an empty edit would
    // yield one empty word.
    if (text.isEmpty()) return lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(line);
    // "a\nb\n" splits into "a", "b" and "", and the last part goes; "\n" alone splits into two
    // empty parts and keeps one.
    if (text.endsWith(QLatin1Char('\n'))) lines.pop_back();
    return lines;
}

FindInTextDialog::FindInTextDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("findInTextDialog");
    setWindowTitle(Cz("Vyhledávání v textu"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    words_ = new QPlainTextEdit;
    words_->setObjectName("words");
    // Every line is one entry of the list, so a long one scrolls rather than wraps.
    words_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the buttons, so it cannot put a tab character into a word.
    words_->setTabChangesFocus(true);
    words_->setFixedSize(300, 160);
    auto* label = new QLabel(Cz("&Hledané slova (každé slovo na nový řádek):"));
    label->setObjectName("wordsLabel");
    label->setBuddy(words_);

    buttons_ = DialogButtons(*this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(words_);
    layout->addWidget(buttons_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::vector<std::string> FindInTextDialog::Words() const {
    std::vector<std::string> words;
    for (const QString& line : EditLines(words_->toPlainText()))
        words.push_back(FromQt(line, texts_));
    return words;
}

void FindInTextDialog::SetWords(const std::vector<std::string>& words) {
    QStringList lines;
    for (const std::string& word : words) lines << ToQt(word, texts_);
    QString text = lines.join(QLatin1Char('\n'));
    // A last empty line needs its own line break, or reading the edit back would lose it.
    if (!words.empty() && words.back().empty()) text += QLatin1Char('\n');
    words_->setPlainText(text);
}

void FindInTextDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget()) {
        const QWidget* owner = parentWidget()->window();
        // rect() starts at 0,0, so its centre is half the dialog's size, and the difference is the
        // top left corner that centres it over the owner.
        move(owner->frameGeometry().center() - rect().center());
    }
    words_->setFocus();
}

}  // namespace tolvaro::gui
