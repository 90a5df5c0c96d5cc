// StopReadDialog: the small box over the message pane while a long message is rendered. Its one
// button sets the stop flag, which the rendering loop polls between lines.
#pragma once

#include <QDialog>

class QPushButton;

namespace tolvaro::gui {

class StopReadDialog : public QDialog {
    Q_OBJECT
  public:
    explicit StopReadDialog(QWidget* parent = nullptr);

    // Clears the flag, places the box centred over the pane, shows it without blocking,
    // paints it at once and gives its button the focus.
    void ShowOver(QWidget* pane);

    bool StopFlag() const { return stopFlag_; }
    void ClearStopFlag() { stopFlag_ = false; }

    QPushButton* StopButton() const { return stopButton_; }

    // The top left corner that centres a box of this size over the pane, in screen coordinates.
    static QPoint CentredOver(const QRect& paneOnScreen, const QSize& box);

    // Esc presses the Stop button.
    void reject() override;

  protected:
    bool event(QEvent* event) override;

  private:
    void RequestStop();
    void FocusStopButton();

    bool stopFlag_ = false;
    QPushButton* stopButton_;
};

}  // namespace tolvaro::gui
