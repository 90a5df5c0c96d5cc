// "Přehled" from the Informace menu and the toolbar: collects the archive's figures on a worker
// thread with its own read-only connection (behind a progress window with Stop), shows them in
// the overview window, and turns a click there into the found view of the grid, through the
// same found set a search fills, so that F3, selections, printing and export work on it.
// The figures are counted from the keys the date, author and thread orders keep, and the threads
// follow the thread order where messages name their parents; a database that lacks them gets
// them first, as when such an order is chosen (SessionModel::PrepareOrder), and keeps them.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/stats/ArchiveStats.h"

namespace tolvaro::gui {

class OverviewWindow;
class WindowServices;

class OverviewCommand : public QObject {
    Q_OBJECT
  public:
    explicit OverviewCommand(WindowServices& window);

    // Null until the overview was opened once.
    OverviewWindow* Window() const { return overview_; }

  private:
    void Open();
    bool Collect(bool overFoundSet);
    // Of the IDs, or of the whole database when there are none.
    stats::CollectedStats CollectOnWorker(const std::vector<int32_t>* ids);
    void ShowMessages(const std::vector<int32_t>& ids);
    void DatabaseChanged();

    WindowServices& window_;
    OverviewWindow* overview_ = nullptr;
};

}  // namespace tolvaro::gui
