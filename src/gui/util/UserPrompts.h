// The questions the window puts to the user in dialogs: the message boxes, the file and
// directory choosers, the font dialog, the kind of an input, and the print and preview
// dialogs. A window is given one UserPrompts (the real dialogs unless told otherwise), and
// whatever is shown over the window asks that one, found through the parent it is shown over.
// Tests give the window scripted prompts, so that no dialog waits for a person.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "core/import/InputKind.h"
#include "gui/util/MessageBoxes.h"

class QPrinter;
class QWidget;

namespace tolvaro::gui {

class KindDialog;
struct FileRequest;
struct FontChoice;

class UserPrompts {
  public:
    virtual ~UserPrompts() = default;

    // Shows the box; for a confirmation true when the user chose "&Ano", otherwise true.
    virtual bool ShowMessage(QWidget* parent, MessageKind kind, const QString& text) = 0;
    // The chosen path, or an empty string when the user cancels.
    virtual QString ChooseFile(QWidget* parent, const FileRequest& request) = 0;
    // The chosen directory, or an empty string when the user cancels; an empty starting
    // directory starts at the process's current directory.
    virtual QString ChooseDirectory(QWidget* parent, const QString& caption,
                                    const QString& directory) = 0;
    // The confirmed font and colour, or nothing when the user cancels.
    virtual std::optional<FontChoice> ChooseFont(QWidget* parent, const FontChoice& initial) = 0;
    // The kind selected in the dialog when the user pressed OK, nothing otherwise.
    virtual std::optional<import::InputKind> ChooseKind(KindDialog& dialog) = 0;
    // Lets the user choose the printer (or a PDF file) and the pages; true to print.
    virtual bool AskToPrint(QPrinter& printer, QWidget* parent) = 0;
    // Shows the preview; render draws the printout on the printer the preview hands it.
    virtual void ShowPreview(QPrinter& printer, const std::function<void(QPrinter&)>& render,
                             QWidget* parent) = 0;
};

// The real dialogs: Qt's and the program's own.
class DesktopPrompts : public UserPrompts {
  public:
    bool ShowMessage(QWidget* parent, MessageKind kind, const QString& text) override;
    QString ChooseFile(QWidget* parent, const FileRequest& request) override;
    QString ChooseDirectory(QWidget* parent, const QString& caption,
                            const QString& directory) override;
    std::optional<FontChoice> ChooseFont(QWidget* parent, const FontChoice& initial) override;
    std::optional<import::InputKind> ChooseKind(KindDialog& dialog) override;
    bool AskToPrint(QPrinter& printer, QWidget* parent) override;
    void ShowPreview(QPrinter& printer, const std::function<void(QPrinter&)>& render,
                     QWidget* parent) override;
};

// The widget and whatever is shown over it (its children, and dialogs it parents) ask these
// prompts; they must outlive the widget.
void GivePrompts(QWidget& widget, UserPrompts& prompts);

// The prompts given to the widget or the nearest of its parents; the real dialogs when none
// was given one.
UserPrompts& PromptsOf(const QWidget* widget);

}  // namespace tolvaro::gui
