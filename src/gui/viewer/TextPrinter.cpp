#include "viewer/TextPrinter.h"

#include <QPrinterInfo>
#include <QTextLayout>

#include "util/MessageBoxes.h"
#include "util/QtText.h"

namespace tolvaro::gui {

PrinterAccess& ActivePrinterAccess() {
    static PrinterAccess access{
        [] { return !QPrinterInfo::availablePrinters().isEmpty(); },
        [] { return std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter()); }};
    return access;
}

QFont PrinterFont() {
    QFont font(QStringLiteral("Courier"), 11);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

bool TextPrinter::Open() {
    const PrinterAccess& access = ActivePrinterAccess();
    if (!access.anyPrinterInstalled()) {
        ShowPlainMessage(messageParent_, Cz("Nemáte nainstalovanou žádnou tiskárnu."));
        return false;
    }
    printer_ = access.defaultPrinter();
    if (!printer_ || !painter_.begin(printer_.get())) {
        printer_.reset();
        ShowError(messageParent_, Cz("Nepodařilo se inicializovat tiskarnu"));
        return false;
    }
    painter_.setFont(QFont(PrinterFont(), printer_.get()));
    painter_.setPen(Qt::black);
    top_ = 0;
    return true;
}

bool TextPrinter::WriteLine(const QString& line) {
    if (!painter_.isActive()) return false;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QFontMetricsF metrics(painter_.font(), printer_.get());
    option.setTabStopDistance(8 * metrics.horizontalAdvance(QLatin1Char(' ')));
    QTextLayout layout(line, painter_.font(), printer_.get());
    layout.setTextOption(option);

    const qreal pageWidth = printer_->width();
    const qreal pageHeight = printer_->height();
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine part = layout.createLine(); part.isValid(); part = layout.createLine()) {
        part.setLineWidth(pageWidth);
        part.setPosition(QPointF(0, height));
        height += part.height();
    }
    layout.endLayout();

    for (int index = 0; index < layout.lineCount(); ++index) {
        const QTextLine part = layout.lineAt(index);
        if (top_ > 0 && top_ + part.height() > pageHeight && !StartNewPage()) {
            ReportWriteFailure();
            return false;
        }
        part.draw(&painter_, QPointF(0, top_ - part.y()));
        top_ += part.height();
    }
    if (printer_->printerState() == QPrinter::Error) {
        ReportWriteFailure();
        return false;
    }
    return true;
}

bool TextPrinter::StartNewPage() {
    top_ = 0;
    return printer_->newPage();
}

void TextPrinter::ReportWriteFailure() {
    painter_.end();
    printer_.reset();
    ShowError(messageParent_, Cz("Chyba tisku"));
}

void TextPrinter::Close() {
    if (painter_.isActive() && !painter_.end()) ShowError(messageParent_, Cz("Chyba tisku"));
    printer_.reset();
}

}  // namespace tolvaro::gui
