// The font dialog of the settings: face, style, size, underline, strike-out and colour. Qt's
// font dialog has no colour, so it sits inside a dialog of our own beside a colour button. It is
// asked through the window's UserPrompts, so that tests can answer it without a person.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>
#include <optional>

namespace tolvaro::gui {

struct FontChoice {
    QFont font;
    QColor color;
};

// Returns the confirmed font and colour, or nothing when the user cancels; through the prompts
// of the parent's window (UserPrompts::ChooseFont).
std::optional<FontChoice> ChooseFont(QWidget* parent, const FontChoice& initial);

// The dialog, preset with the initial font and colour.
std::optional<FontChoice> ChooseFontWithDialog(QWidget* parent, const FontChoice& initial);

}  // namespace tolvaro::gui
