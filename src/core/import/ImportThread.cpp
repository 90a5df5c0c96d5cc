#include "core/import/ImportThread.h"

#include <utility>

#include "core/store/MessageStore.h"

namespace tolvaro::import {

ImportThread::ImportThread(ImportRequest request, settings::ImportRules rules,
                           std::string databasePath, ImportCallbacks callbacks,
                           std::function<void()> done)
    : request_(std::move(request)),
      rules_(std::move(rules)),
      databasePath_(std::move(databasePath)),
      callbacks_(std::move(callbacks)) {
    thread_ = std::thread([this, done = std::move(done)] { Run(done); });
}

ImportThread::~ImportThread() {
    if (thread_.joinable()) thread_.join();
}

void ImportThread::Run(const std::function<void()>& done) {
    try {
        store::MessageStore own = store::MessageStore::Open(databasePath_);
        store::MessageWriter writer(own);
        result_ = RunImport(request_, rules_, writer, callbacks_);
    } catch (...) {
        error_ = std::current_exception();
    }
    if (done) done();
}

ImportResult ImportThread::Result() {
    if (thread_.joinable()) thread_.join();
    if (error_) std::rethrow_exception(error_);
    return *result_;
}

}  // namespace tolvaro::import
