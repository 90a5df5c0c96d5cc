// Links in the message pane and the copy popup: the pointer turns into a hand over a
// link, two left presses in quick succession open it, and the popup opens or copies the link,
// copies an info-panel value or the selection, or starts a reply to the author in the mail
// program. URLs go to the desktop's opener as URLs; nothing from a message becomes a command.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <string>

namespace tolvaro::gui {

class WindowServices;

// The clock that times the pane's left presses, in milliseconds. When set, it replaces the
// system's clock; tests set it, the program never does.
using ClickClock = std::function<double()>;
extern ClickClock clickClockHook;

class LinkCommands : public QObject {
    Q_OBJECT

  public:
    // Two left presses closer than this open the link under the pointer: 3.574074e-6 of a day.
    static constexpr double kDoubleClickMs = 3.574074e-6 * 24 * 60 * 60 * 1000;

    explicit LinkCommands(WindowServices& window);

    // The link text under the pointer (code page 1250), empty when the pointer is not over one.
    const std::string& CurrentURL() const { return currentUrl_; }
    const QString& CopyText() const { return copyText_; }

    // Shows the copy popup at the pointer's screen position with the text its copy entry copies.
    void ShowCopyMenu(const QString& copyText, const QPoint& globalPos);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void PaneMouseMove(const QPoint& viewportPos);
    bool PaneLeftPress();
    void OpenLinkUnderPointer();
    void PanePopup(const QPoint& viewportPos);
    void InfoPopup(int field);
    void OpenLink();
    void CopyLink();
    void CopyPaneText();
    void MailToAuthor();
    void SetCurrentUrl(std::string url);
    void ShowLinkCommands();

    WindowServices& window_;
    // The pane's viewport, whose events the filter takes. Kept here because the window's
    // QWidget part still sends it events (hiding it) after the main window's own part is destroyed.
    QObject* paneViewport_;
    std::string currentUrl_;
    QString copyText_;
    double lastClickTime_;
    // The press that opened a link is followed by Qt's double-click event, which would select
    // a word of the pane again.
    bool swallowDoubleClick_ = false;
};

}  // namespace tolvaro::gui
