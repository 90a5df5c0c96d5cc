// A database, the tests' web server on a tree of archives, and a fetch into the one from the
// other with everything its callbacks saw.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/fetch/ArchiveFixtures.h"
#include "core/fetch/ArchiveServer.h"
#include "core/fetch/FetchRun.h"
#include "core/store/MessageStore.h"
#include "core/store/OriginalStore.h"
#include "core/store/StoreTestSupport.h"

namespace tolvaro::fetchtest {

// Every original of the database, in ID order.
inline std::vector<std::string> OriginalsOf(const std::string& database) {
    // The database is opened for this call alone, so call it after a fetch has returned, when the
    // fetch's own store is closed.
    auto store = store::MessageStore::Open(database);
    std::vector<std::string> originals;
    for (int32_t id : store.ListIds(store::SortOrder::ById))
        originals.push_back(store::ReadOriginal(store.Db(), id).bytes);
    return originals;
}

// Counts what is stored in the database, whichever run put it there, while a fetch's result counts
// that run alone.
inline int64_t MessageCount(const std::string& database) {
    auto store = store::MessageStore::Open(database);
    return static_cast<int64_t>(store.ListIds(store::SortOrder::ById).size());
}

// The order of the members matters: the database's path and the tree are built from dir_, and
// since members are destroyed in reverse, the server stops before its directory is removed.
class FetchFixture : public ::testing::Test {
  protected:
    store::testing::TempDir dir_;
    std::string database_ = dir_ / "konf.db";
    ArchiveTree tree_{dir_ / "web"};
    std::unique_ptr<ArchiveServer> server_;
    fetch::FetchSettings settings_;
    settings::ImportRules rules_;
    std::vector<fetch::FetchProgress> updates_;
    // Asked with each update; true stops the run.
    std::function<bool(const fetch::FetchProgress&)> stopAt_;
    // Once set it stays true, so a test that fetches again after a stop must clear it.
    std::atomic<bool> stop_{false};

    void SetUp() override {
        // The tests' server is asked directly, whatever proxy the machine's environment names.
        ::setenv("no_proxy", "127.0.0.1", 1);
        store::MessageStore::Create(database_);
        std::filesystem::create_directories(tree_.root);
        // The pause between requests would only slow the tests.
        settings_.pause = std::chrono::milliseconds(0);
        settings_.timeout = std::chrono::seconds(10);
    }

    // Started on first use, so a test that never needs a server runs without one. After a reset,
    // the next call starts another, possibly on a different port.
    ArchiveServer& Server() {
        if (!server_) server_ = std::make_unique<ArchiveServer>(tree_.root);
        return *server_;
    }

    // An empty path stays an empty address, which means an update of the remembered lists, and
    // starts no server.
    fetch::FetchResult Fetch(const std::string& path, std::optional<fetch::YearMonth> since = {},
                             std::optional<fetch::YearMonth> until = {}) {
        return FetchAddress(path.empty() ? std::string() : Server().Url(path), since, until);
    }

    fetch::FetchResult FetchAddress(const std::string& address,
                                    std::optional<fetch::YearMonth> since = {},
                                    std::optional<fetch::YearMonth> until = {}) {
        fetch::FetchCallbacks callbacks;
        // Stopping takes two steps: the progress callback sets the flag when stopAt_ agrees, and
        // the run learns of it when it next asks here.
        callbacks.stopAsked = [this] { return stop_.load(); };
        callbacks.progress = [this](const fetch::FetchProgress& progress) {
            updates_.push_back(progress);
            if (stopAt_ && stopAt_(progress)) stop_ = true;
        };
        // The store lives as long as this call, so the helpers that open the database afterwards
        // find it closed.
        auto store = store::MessageStore::Open(database_);
        return fetch::RunFetch({address, since, until, database_}, settings_, rules_, store,
                               callbacks);
    }
};

}  // namespace tolvaro::fetchtest
