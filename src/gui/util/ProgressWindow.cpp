#include "gui/util/ProgressWindow.h"

#include <utility>

#include "gui/util/QtText.h"

namespace tolvaro::gui {
namespace {

constexpr int kBarMaximum = 100;

}  // namespace

ProgressWindow::ProgressWindow(QWidget* parent, const Look& look)
    : window_(look.label, Cz("&Stop"), 0, kBarMaximum, parent),
      objectName_(look.objectName),
      showAtOnce_(look.showAfterMs == 0) {
    window_.setObjectName(look.objectName);
    window_.setWindowTitle(look.title);
    // Over every window of the program, so that nothing starts a second piece of work meanwhile.
    window_.setWindowModality(Qt::ApplicationModal);
    // The window's own timer shows it after this long unless it is shown before.
    window_.setMinimumDuration(look.showAfterMs);
    window_.setAutoClose(false);
    window_.setAutoReset(false);
    QObject::connect(&window_, &QProgressDialog::canceled, &window_, [this] {
        if (stop_) stop_();
    });
    // Esc is Stop's shortcut while the window is active; before the window manager has made it
    // active, Esc reaches the dialog itself, whose reject then stops the work too.
    QObject::connect(&window_, &QDialog::rejected, &window_, [this] {
        if (stop_) stop_();
    });
}

void ProgressWindow::Begin(std::function<void()> stop) {
    stop_ = std::move(stop);
    if (showAtOnce_) window_.show();
}

void ProgressWindow::ShowShare(int64_t done, int64_t total) {
    if (total <= 0) return;
    window_.setValue(static_cast<int>(done * kBarMaximum / total));
}

void ProgressWindow::End() {
    stop_ = nullptr;
    window_.close();
}

void ProgressWindow::SetLabel(const QString& label) {
    window_.setLabelText(label);
}

void ProgressWindow::ShowUncountedStep(const QString& label) {
    window_.setLabelText(label);
    window_.setRange(0, 0);
}

}  // namespace tolvaro::gui
