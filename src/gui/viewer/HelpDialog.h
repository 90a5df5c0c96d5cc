// HelpDialog: the short Czech user guide shipped inside the program (importing, reading, searching,
// selections, bookmarks, the command-line tool), shown without a browser or a network.
#pragma once

#include <QDialog>

class QTextBrowser;

namespace tolvaro::gui {

class HelpDialog : public QDialog {
    Q_OBJECT
  public:
    explicit HelpDialog(QWidget* parent = nullptr);

    QTextBrowser* Browser() const { return browser_; }

  private:
    QTextBrowser* browser_;
};

}  // namespace tolvaro::gui
