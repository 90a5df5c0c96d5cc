// Fills the message pane: every message line becomes one pane line, quote lines in their own
// font, links and searched words in theirs. Text goes in as plain text with character formats,
// never as markup. A long message shows the stop dialog and is rendered a slice of lines at a
// time from the event loop, so that the dialog's Stop is heard; a new request while one is being
// rendered cancels the running one.
#pragma once

#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextEdit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/util/TextEncoding.h"

namespace tolvaro::gui {

class StopReadDialog;

struct DisplayStyle {
    QTextCharFormat normal;
    QTextCharFormat quote;
    QTextCharFormat href;
    QTextCharFormat find;
    std::vector<std::string> findWords;  // in the encoding of the texts
    bool markFindWords = true;
    // The searched words are found with letters folded to their base letters.
    bool ignoreDiacritics = false;
    // The encoding of the message and the words: the database's.
    TextEncoding texts = TextEncoding::Cp1250;
};

class MessageView {
  public:
    // Messages longer than this show the stop dialog while they are rendered.
    static constexpr int64_t kLongMessage = 20000;

    explicit MessageView(QTextEdit* pane);
    ~MessageView();

    // Renders the message text (in style.texts, lines ending in CR LF, CR or LF). onSize gets
    // the message's length as shown before any line is rendered.
    void Render(const std::string& mail, const DisplayStyle& style,
                const std::function<void(int64_t length)>& onSize);

    void Clear();

    // Whether a long message is still being rendered.
    bool Rendering() const { return static_cast<bool>(longRender_); }

  private:
    // A long message on its way into a document of its own.
    struct LongRender {
        unsigned generation;
        std::vector<std::string> lines;
        DisplayStyle style;
        QTextDocument* document;
        size_t next = 0;
    };

    void RenderLine(QTextCursor& cursor, const std::string& text, const std::string& previous,
                    const DisplayStyle& style);
    void ContinueLongRender(unsigned generation);
    void ShowDocument(QTextDocument* document);
    void AbandonLongRender();

    QTextEdit* pane_;
    std::unique_ptr<StopReadDialog> stopDialog_;
    std::unique_ptr<LongRender> longRender_;
    unsigned generation_ = 0;
};

}  // namespace tolvaro::gui
