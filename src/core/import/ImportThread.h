// One import run on a thread of its own, so that the window's thread stays free while a large
// input is read. The run writes through a connection of its own to the database file, opened on
// its thread; the caller's connection may go on reading meanwhile (it sees the messages as each
// commit lands). The callbacks are called on the run's thread.
#pragma once

#include <functional>
#include <string>

#include "core/import/ImportRun.h"
#include "core/settings/ImportRules.h"
#include "core/util/WorkerThread.h"

namespace tolvaro::import {

class ImportThread {
  public:
    // Starts the run of the request into the database file with the settings (copied), the
    // callbacks called on the run's thread; done is the last thing the thread does. Throws
    // std::system_error when no thread can be started.
    ImportThread(ImportRequest request, settings::ImportRules rules, std::string databasePath,
                 ImportCallbacks callbacks, std::function<void()> done);
    // Waits for the run; the callbacks decide when it stops. Never throws.
    ~ImportThread();
    ImportThread(const ImportThread&) = delete;
    ImportThread& operator=(const ImportThread&) = delete;

    // Waits for the run, then returns how it ended, or rethrows what kept it from starting
    // (the database file could not be opened once more). Once only.
    ImportResult Result();

  private:
    ImportResult Run();

    const ImportRequest request_;
    const settings::ImportRules rules_;
    const std::string databasePath_;
    const ImportCallbacks callbacks_;
    // Last: it is the first to go, waiting for the run before what the run reads goes.
    WorkerThread<ImportResult> run_;
};

}  // namespace tolvaro::import
