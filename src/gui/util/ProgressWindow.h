// The plain progress window of long work: a title, a line of text, a bar from 0 to 100 and
// "&Stop" (Esc too). The order keys, the index, the exports, the overview and the conversion
// show it.
#pragma once

#include <QProgressDialog>
#include <QString>
#include <functional>
#include <string_view>

#include "gui/util/ProgressView.h"

class QWidget;

namespace tolvaro::gui {

class ProgressWindow : public ProgressView {
  public:
    struct Look {
        // The window's object name: tests find the window, and tell its work's reports, by it.
        const char* objectName = "";
        QString title;
        QString label;
        // 0 shows the window as the work starts; otherwise it shows only once the work has taken
        // this long (in milliseconds), so that short work never flashes it.
        int showAfterMs = 0;
    };

    // Over the parent, not shown yet.
    ProgressWindow(QWidget* parent, const Look& look);
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    std::string_view WorkName() const override { return objectName_; }
    void Begin(std::function<void()> stop) override;
    void ShowShare(int64_t done, int64_t total) override;
    void End() override;

    // A step that has nothing to count: the text changes and the bar only shows that the work
    // goes on.
    void ShowUncountedStep(const QString& label);
    // A new line of text, the bar as it is.
    void SetLabel(const QString& label);

  private:
    QProgressDialog window_;
    const char* const objectName_;
    const bool showAtOnce_;
    // Set while the work runs: closing the window at the end emits the same signal as Stop.
    std::function<void()> stop_;
};

}  // namespace tolvaro::gui
