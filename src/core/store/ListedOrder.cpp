/*
 * Builds the list of IDs for an order: the store's own list, reversed when descending, or for
 * threads the IDs of a thread order, whose descending form is rebuilt from sort times.
 */
#include "core/store/ListedOrder.h"

#include <algorithm>
#include <optional>

#include "core/conversation/NewestThreadsFirst.h"
#include "core/store/OrderKeys.h"

namespace tolvaro::store {

std::vector<int32_t> ListIds(MessageStore& store, SortOrder order, SortDirection direction) {
    if (order == SortOrder::ByThreads) {
        const conversation::ThreadOrder threads = ThreadsInDirection(store, direction);
        return {threads.Ids().begin(), threads.Ids().end()};
    }
    std::vector<int32_t> ids = store.ListIds(order);
    if (direction == SortDirection::Descending) std::reverse(ids.begin(), ids.end());
    return ids;
}

conversation::ThreadOrder ThreadsInDirection(MessageStore& store, SortDirection direction) {
    const conversation::ThreadOrder& all = store.Threads();
    if (direction == SortDirection::Ascending) return all;
    // One entry for each row of the thread order, empty until a message's key fills it; keys whose
    // ID has no row there are skipped.
    std::vector<std::optional<int64_t>> sortTimes(all.RowCount());
    store.VisitAllOrderKeys([&](const StoredOrderKeys& keys) {
        if (const std::optional<size_t> row = all.RowOf(keys.id)) sortTimes[*row] = keys.sortTime;
        return true;
    });
    return conversation::NewestThreadsFirst(all, sortTimes);
}

}  // namespace tolvaro::store
