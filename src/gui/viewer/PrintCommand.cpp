#include "viewer/PrintCommand.h"

#include <QTextBlock>

#include "viewer/MainWindow.h"
#include "viewer/TextPrinter.h"

namespace tolvaro::gui {

PrintCommand::PrintCommand(MainWindow& window) : QObject(&window), window_(window) {
    connect(window.Commands().acPrint, &QAction::triggered, this, [this] {
        acPrintExecute();
        window_.UpdateCommands();
    });
}

void PrintCommand::acPrintExecute() {
    TextPrinter printer(&window_);
    if (!printer.Open()) return;
    // The pane's first line is empty, so the printout starts with an empty line too.
    const QTextDocument* document = window_.Pane()->document();
    for (QTextBlock line = document->begin(); line.isValid(); line = line.next()) {
        if (!printer.WriteLine(line.text())) return;
    }
    printer.Close();
}

}  // namespace tolvaro::gui
