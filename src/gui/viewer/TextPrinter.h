// The printout of a message: the subject, author and date at the top of the first page, then
// the message's lines as the pane holds them in a fixed-width font, wrapped to the page, and
// "Strana N z M" at the foot of every page. The print and preview dialogs are asked through the
// window's UserPrompts, so that tests print into a PDF file without a modal dialog.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace tolvaro::gui {

struct PrintedMessage {
    QString subject, author, date;
    QStringList lines;
};

// Through the prompts of the parent's window (UserPrompts::AskToPrint and ShowPreview).
bool AskToPrint(QPrinter& printer, QWidget* parent);
void ShowPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& render,
                      QWidget* parent);

// Qt's print and preview dialogs, as the real prompts show them.
bool AskToPrintWithDialog(QPrinter& printer, QWidget* parent);
void PreviewWithDialog(QPrinter& printer, const std::function<void(QPrinter&)>& render,
                       QWidget* parent);

// Courier, 11 points, fixed pitch, no style.
QFont PrinterFont();

// Prints the message on the printer. Reports its own failures ("Nepodařilo se inicializovat
// tiskárnu" when the printer cannot be opened, "Chyba tisku" when a page cannot be started) and
// returns whether the whole printout was written.
bool PrintMessage(QPrinter& printer, const PrintedMessage& message, QWidget* messageParent);

// A printout of several messages, one after another, each from a new page with its own head
// and its own page numbers, as if printed one by one. Added a message at a time, so that the
// caller can show progress between them. Each step reports its own failures as PrintMessage
// does and returns whether it succeeded; after a failure the printout is over.
class Printout {
  public:
    Printout(QPrinter& printer, QWidget* messageParent);
    ~Printout();
    Printout(const Printout&) = delete;
    Printout& operator=(const Printout&) = delete;

    bool Begin();
    bool Add(const PrintedMessage& message);
    bool End();

  private:
    QPrinter& printer_;
    QWidget* messageParent_;
    std::unique_ptr<QPainter> painter_;
    int messages_ = 0;
};

// The footer of a page.
QString PageFooter(int page, int pageCount);

}  // namespace tolvaro::gui
