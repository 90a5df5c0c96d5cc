// The keys the date, author and thread orders read, computed for a database made before them
// the first time such an order is chosen: on a worker thread with its own connection to the
// file, behind a progress window with Stop. What was computed before a Stop is kept, and the
// next choice of such an order computes only the rest. For the thread order the worker also
// threads the messages when no current thread order is stored (seconds on a large database),
// and stores it; the window then reads it back. The session model asks it whenever it lists
// messages in such an order (SessionModel::PrepareOrder).
#pragma once

#include <QObject>

#include "core/store/MessageStore.h"

namespace tolvaro::gui {

class WindowServices;

class OrderKeysCommand : public QObject {
    Q_OBJECT
  public:
    explicit OrderKeysCommand(WindowServices& window);

    // True when every message of the open database has the keys the order reads (and, for the
    // thread order, its threads are at hand), computed now if needed; false when Stop was
    // pressed or the computation failed (the failure is told).
    bool Prepare(store::SortOrder order);

  private:
    WindowServices& window_;
};

}  // namespace tolvaro::gui
