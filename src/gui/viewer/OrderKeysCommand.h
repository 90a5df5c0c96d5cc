// The keys the date, author and thread orders read, computed for a database made before them
// the first time such an order is chosen: on a worker thread with its own connection to the
// file, behind a progress window with Stop. What was computed before a Stop is kept, and the
// next choice of such an order computes only the rest.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>

#include "core/store/OrderKeys.h"
#include "core/viewer/DatabaseSession.h"

class QProgressDialog;
class QWidget;

namespace tolvaro::gui {

// For tests: called on the computation's thread at each progress report, before Stop is looked
// at.
extern std::function<void(const store::OrderKeyProgress&)> orderKeysGate;

class OrderKeysCommand : public QObject {
    Q_OBJECT
  public:
    OrderKeysCommand(QWidget& window, viewer::DatabaseSession& session);

    // True when every message of the open database has its keys, computed now if needed;
    // false when Stop was pressed or the computation failed (the failure is told).
    bool Prepare();
    // Asks a running computation to stop at its next progress report.
    void RequestStop() { stop_ = true; }

  private:
    void ShowProgress(const store::OrderKeyProgress& progress);

    QWidget& window_;
    viewer::DatabaseSession& session_;
    QProgressDialog* progress_ = nullptr;
    std::atomic<bool> stop_ = false;
};

}  // namespace tolvaro::gui
