#include "gui/viewer/PrintCommand.h"

#include <QAction>
#include <QLabel>
#include <QTextBlock>
#include <QTextEdit>

#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/viewer/CommandSet.h"
#include "gui/viewer/WindowServices.h"

namespace tolvaro::gui {

PrintCommand::PrintCommand(WindowServices& window)
    : QObject(window.DialogParent()), window_(window) {
    connect(window.Commands().print, &QAction::triggered, this,
            [this] { ShowFailuresOf(window_.DialogParent(), [this] { Print(); }); });
    connect(window.Commands().printPreview, &QAction::triggered, this,
            [this] { ShowFailuresOf(window_.DialogParent(), [this] { PrintPreview(); }); });
}

// The lines as the pane holds them (its first line is empty), and the info panel's fields of
// the row shown.
PrintedMessage PrintCommand::ShownMessage() const {
    PrintedMessage message;
    message.subject = window_.InfoValue(0)->text();
    message.author = window_.InfoValue(1)->text();
    message.date = window_.InfoValue(2)->text();
    const QTextDocument* document = window_.Pane()->document();
    for (QTextBlock line = document->begin(); line.isValid(); line = line.next())
        message.lines << line.text();
    return message;
}

// Without a printer installed the dialog still offers printing into a PDF file.
void PrintCommand::Print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(window_.InfoValue(0)->text());
    if (!ActivePrintDialogs().print(printer, window_.DialogParent())) return;
    PrintMessage(printer, ShownMessage(), window_.DialogParent());
}

void PrintCommand::PrintPreview() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(window_.InfoValue(0)->text());
    const PrintedMessage message = ShownMessage();
    ActivePrintDialogs().preview(
        printer,
        [this, &message](QPrinter& target) {
            PrintMessage(target, message, window_.DialogParent());
        },
        window_.DialogParent());
}

}  // namespace tolvaro::gui
