// "Tisk příspěvku" (print) and "Náhled tisku" (printPreview): the shown message with its
// subject, author and date, through the desktop's print dialog, which also prints into a PDF
// file, or into the preview.
#pragma once

#include <QObject>

#include "core/store/MessageStore.h"
#include "gui/viewer/TextPrinter.h"

namespace tolvaro::gui {

class WindowServices;

class PrintCommand : public QObject {
    Q_OBJECT

  public:
    explicit PrintCommand(WindowServices& window);

  private:
    void Print();
    void PrintPreview();
    PrintedMessage ShownMessage() const;
    store::MessageRecord CurrentRow() const;

    WindowServices& window_;
};

}  // namespace tolvaro::gui
