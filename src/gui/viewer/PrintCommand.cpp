#include "gui/viewer/PrintCommand.h"

#include <QAction>
#include <QTextBlock>
#include <QTextEdit>

#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/viewer/CommandSet.h"
#include "gui/viewer/SessionModel.h"
#include "gui/viewer/WindowServices.h"

namespace tolvaro::gui {

PrintCommand::PrintCommand(WindowServices& window)
    : QObject(window.DialogParent()), window_(window) {
    connect(window.Commands().print, &QAction::triggered, this,
            [this] { ShowFailuresOf(window_.DialogParent(), [this] { Print(); }); });
    connect(window.Commands().printPreview, &QAction::triggered, this,
            [this] { ShowFailuresOf(window_.DialogParent(), [this] { PrintPreview(); }); });
}

// The lines as the pane holds them (its first line is empty), and the fields of the current
// message.
PrintedMessage PrintCommand::ShownMessage() const {
    PrintedMessage message;
    const store::MessageRecord row = CurrentRow();
    const TextEncoding texts = window_.Model().Texts();
    message.subject = ToQt(row.subject, texts);
    message.author = ToQt(row.author, texts);
    message.date = ToQt(row.date, texts);
    const QTextDocument* document = window_.Pane()->document();
    for (QTextBlock line = document->begin(); line.isValid(); line = line.next())
        message.lines << line.text();
    return message;
}

// Empty without a current message, or when it cannot be read: the info panel shows no fields
// then either.
store::MessageRecord PrintCommand::CurrentRow() const {
    SessionModel& model = window_.Model();
    if (!model.HasCurrent()) return {};
    try {
        return model.RowAt(model.Cursor().Position());
    } catch (const store::EngineError&) {
        return {};
    }
}

// Without a printer installed the dialog still offers printing into a PDF file.
void PrintCommand::Print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(ToQt(CurrentRow().subject, window_.Model().Texts()));
    if (!AskToPrint(printer, window_.DialogParent())) return;
    PrintMessage(printer, ShownMessage(), window_.DialogParent());
}

void PrintCommand::PrintPreview() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(ToQt(CurrentRow().subject, window_.Model().Texts()));
    const PrintedMessage message = ShownMessage();
    ShowPrintPreview(
        printer,
        [this, &message](QPrinter& target) {
            PrintMessage(target, message, window_.DialogParent());
        },
        window_.DialogParent());
}

}  // namespace tolvaro::gui
