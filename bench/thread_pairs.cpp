// The threads of a database as pairs of messages: how many pairs share a thread, how large the
// largest thread is, and, given another program's threads of the same messages, on how many of
// those pairs the two agree. A thread of n messages holds n(n-1)/2 pairs, so a subject rule that
// lumps a patch series' versions together shows at once.
//
//   tolvaro_thread_pairs DATABASE [THEIRS]
//
// THEIRS, when given, holds one line per message: its Message-ID (brackets optional), a blank
// and a label of its thread there, the same label for the messages of one thread. Messages are
// matched by Message-ID; the comparison counts only those found in both. It prints the pairs
// of each side, the pairs both have, and the agreement: both / (ours + theirs - both).
//
// The database is opened for reading only; keys it lacks are computed in temporary tables.

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/conversation/ThreadMembership.h"
#include "core/store/MessageStore.h"
#include "core/store/Sqlite.h"
#include "core/util/UserError.h"

namespace {

using tolvaro::conversation::ThreadMembership;
using tolvaro::store::MessageStore;
using tolvaro::store::Statement;

int64_t PairsOf(int64_t n) {
    return n * (n - 1) / 2;
}

// Pairs sharing a group, for groups given by their sizes.
template <typename Map>
int64_t PairsOfGroups(const Map& sizes) {
    int64_t pairs = 0;
    for (const auto& [group, size] : sizes) pairs += PairsOf(size);
    return pairs;
}

std::string WithoutBrackets(std::string id) {
    if (id.size() >= 2 && id.front() == '<' && id.back() == '>') id = id.substr(1, id.size() - 2);
    return id;
}

void PrintOurs(MessageStore& store, const ThreadMembership& membership) {
    std::unordered_map<int32_t, int64_t> sizes;
    int64_t messages = 0;
    for (const int32_t id : store.ListIds(tolvaro::store::SortOrder::ById)) {
        const int32_t thread = membership.ThreadOf(id);
        if (thread < 0) continue;
        ++sizes[thread];
        ++messages;
    }
    int32_t largest = -1;
    int64_t alone = 0;
    for (const auto& [thread, size] : sizes) {
        if (largest < 0 || size > sizes[largest]) largest = thread;
        if (size == 1) ++alone;
    }
    std::printf("messages: %lld\nthreads: %zu (%lld of one message)\n",
                static_cast<long long>(messages), sizes.size(), static_cast<long long>(alone));
    std::printf("pairs sharing a thread: %lld\n", static_cast<long long>(PairsOfGroups(sizes)));
    if (largest >= 0) {
        const int32_t first = membership.FirstIdOf(largest);
        const auto subject = store.FetchSubject(first);
        std::printf("largest thread: %lld messages, first ID %d, subject \"%s\"\n",
                    static_cast<long long>(sizes[largest]), first, subject ? subject->c_str() : "");
    }
}

void PrintComparison(MessageStore& store, const ThreadMembership& membership,
                     const std::string& theirsPath) {
    if (!store.HasMessageLinks()) {
        std::printf("compared with %s: the database holds no Message-IDs to match\n",
                    theirsPath.c_str());
        return;
    }
    std::unordered_map<std::string, std::string> theirs;
    std::ifstream in(theirsPath);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", theirsPath.c_str());
        return;
    }
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string id, label;
        if (fields >> id >> label) theirs[WithoutBrackets(id)] = label;
    }
    std::unordered_map<int32_t, int64_t> ourSizes;
    std::unordered_map<std::string, int64_t> theirSizes;
    std::map<std::pair<int32_t, std::string>, int64_t> bothSizes;
    int64_t matched = 0;
    Statement links(store.Db(), "SELECT ID, MESSAGE_ID FROM message_links");
    while (links.Step()) {
        const auto found = theirs.find(links.ColumnBytes(1));
        const int32_t thread = membership.ThreadOf(links.ColumnInt(0));
        if (found == theirs.end() || thread < 0) continue;
        ++matched;
        ++ourSizes[thread];
        ++theirSizes[found->second];
        ++bothSizes[{thread, found->second}];
    }
    const int64_t ours = PairsOfGroups(ourSizes);
    const int64_t theirPairs = PairsOfGroups(theirSizes);
    const int64_t both = PairsOfGroups(bothSizes);
    const int64_t either = ours + theirPairs - both;
    std::printf("compared with %s: %lld messages in both\n", theirsPath.c_str(),
                static_cast<long long>(matched));
    std::printf("pairs: ours %lld, theirs %lld, both %lld, agreement %.1f %%\n",
                static_cast<long long>(ours), static_cast<long long>(theirPairs),
                static_cast<long long>(both), either > 0 ? 100.0 * both / either : 100.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s DATABASE [THEIRS]\n", argv[0]);
        return 2;
    }
    try {
        MessageStore store = MessageStore::OpenForReading(argv[1]);
        const ThreadMembership membership = ThreadMembership::Of(store.Threads());
        PrintOurs(store, membership);
        if (argc == 3) PrintComparison(store, membership, argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
