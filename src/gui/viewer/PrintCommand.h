// "Tisk příspěvku" (acPrint): the shown message, line by line as the pane holds it, as plain
// text on the default printer. Fonts, colours and the info panel are not printed.
#pragma once

#include <QObject>

namespace tolvaro::gui {

class MainWindow;

class PrintCommand : public QObject {
    Q_OBJECT

  public:
    explicit PrintCommand(MainWindow& window);

  private:
    void acPrintExecute();

    MainWindow& window_;
};

}  // namespace tolvaro::gui
