// Every message box of the program goes through here, so that each one carries the Czech
// titles ("Chyba", "Varování", "Informace", "Potvrzení") and button captions ("&Ano", "&Ne",
// "&Vše", "&Storno"; "OK" stays) whatever language Qt itself speaks. They are shown through the
// prompts of the parent's window (UserPrompts::ShowMessage), so that tests answer them.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace tolvaro::gui {

enum class MessageKind { Error, Warning, Information, Plain, Confirmation };

// The box's text with the program's "\r" line breaks (alone or as "\r\n") turned into "\n".
QString MessageText(const QString& text);

QString MessageTitle(MessageKind kind);

// The box as it would be shown, built but not executed.
std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* parent, MessageKind kind,
                                             const QString& text);

// Gives the standard buttons a box already holds their Czech captions.
void TranslateButtons(QMessageBox& box);

void ShowError(QWidget* parent, const QString& text);
void ShowWarning(QWidget* parent, const QString& text);
void ShowInformation(QWidget* parent, const QString& text);
// A box without icon, titled with the application's name.
void ShowPlainMessage(QWidget* parent, const QString& text);
// A confirmation with "&Ano" and "&Ne"; true when the user chose "&Ano".
bool AskYesNo(QWidget* parent, const QString& text);

// The same for texts in code page 1250, as the core's messages come.
void ShowError(QWidget* parent, const std::string& cp1250Text);
void ShowWarning(QWidget* parent, const std::string& cp1250Text);
void ShowInformation(QWidget* parent, const std::string& cp1250Text);
void ShowPlainMessage(QWidget* parent, const std::string& cp1250Text);
bool AskYesNo(QWidget* parent, const std::string& cp1250Text);

// Does a slot's work: whatever it throws is shown in the error box over the parent, so that
// nothing leaves the slot for the event dispatch.
void ShowFailuresOf(QWidget* parent, const std::function<void()>& work);

}  // namespace tolvaro::gui
