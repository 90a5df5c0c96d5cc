// The printer as a text device: open it, write lines, close it, which ends the job. Lines wider
// than the page wrap, and a new page starts where the next line would not fit. The printer
// itself stands behind a replaceable pair of functions so that tests can print into a PDF file.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace tolvaro::gui {

struct PrinterAccess {
    // Whether the system has any printer installed.
    std::function<bool()> anyPrinterInstalled;
    // A printer bound to the default printer.
    std::function<std::unique_ptr<QPrinter>()> defaultPrinter;
};

// The access in use: the system's printers unless a test has put another in its place.
PrinterAccess& ActivePrinterAccess();

// Courier, 11 points, fixed pitch, no style.
QFont PrinterFont();

class TextPrinter {
  public:
    explicit TextPrinter(QWidget* messageParent) : messageParent_(messageParent) {}

    // Opens the default printer for text. Reports its own failures and returns whether
    // printing can go on.
    bool Open();
    // Writes one line and a line end. On failure it reports "Chyba tisku", closes the output and
    // returns false.
    bool WriteLine(const QString& line);
    // Ends the job; the pages written so far go to the printer.
    void Close();

  private:
    bool StartNewPage();
    void ReportWriteFailure();

    QWidget* messageParent_;
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    qreal top_ = 0;
};

}  // namespace tolvaro::gui
