// The prompts a test gives the window: each question it has an answer for is answered by that
// function, without a dialog; one without an answer shows the real dialog (which a test then
// answers from the event loop, WhenShown).
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "gui/import/KindDialog.h"
#include "gui/settings/FontDialog.h"
#include "gui/util/FileChooser.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/UserPrompts.h"

namespace tolvaro::gui::testing {

struct ScriptedPrompts : UserPrompts {
    // Receives the box's kind, title and text (its line breaks as "\n"); returns the answer,
    // true for "&Ano".
    std::function<bool(MessageKind kind, const QString& title, const QString& text)> messageBox;
    std::function<QString(QWidget* parent, const FileRequest& request)> fileChooser;
    std::function<QString(QWidget* parent, const QString& caption, const QString& directory)>
        directoryChooser;
    std::function<std::optional<FontChoice>(QWidget* parent, const FontChoice& initial)>
        fontChooser;
    std::function<std::optional<import::InputKind>(KindDialog& dialog)> kindChooser;
    std::function<bool(QPrinter& printer, QWidget* parent)> print;
    std::function<void(QPrinter& printer, const std::function<void(QPrinter&)>& render,
                       QWidget* parent)>
        preview;

    bool ShowMessage(QWidget* parent, MessageKind kind, const QString& text) override {
        if (messageBox) return messageBox(kind, MessageTitle(kind), MessageText(text));
        return desktop.ShowMessage(parent, kind, text);
    }
    QString ChooseFile(QWidget* parent, const FileRequest& request) override {
        return fileChooser ? fileChooser(parent, request) : desktop.ChooseFile(parent, request);
    }
    QString ChooseDirectory(QWidget* parent, const QString& caption,
                            const QString& directory) override {
        return directoryChooser ? directoryChooser(parent, caption, directory)
                                : desktop.ChooseDirectory(parent, caption, directory);
    }
    std::optional<FontChoice> ChooseFont(QWidget* parent, const FontChoice& initial) override {
        return fontChooser ? fontChooser(parent, initial) : desktop.ChooseFont(parent, initial);
    }
    std::optional<import::InputKind> ChooseKind(KindDialog& dialog) override {
        return kindChooser ? kindChooser(dialog) : desktop.ChooseKind(dialog);
    }
    bool AskToPrint(QPrinter& printer, QWidget* parent) override {
        return print ? print(printer, parent) : desktop.AskToPrint(printer, parent);
    }
    void ShowPreview(QPrinter& printer, const std::function<void(QPrinter&)>& render,
                     QWidget* parent) override {
        if (preview)
            preview(printer, render, parent);
        else
            desktop.ShowPreview(printer, render, parent);
    }

    DesktopPrompts desktop;
};

}  // namespace tolvaro::gui::testing
