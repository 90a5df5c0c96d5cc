// The date, author and thread orders at scale, and what their keys cost the import.
//
// What it prints:
//   1. A database of TOLVARO_BENCH_ROWS synthetic messages (default 1,000,000) filled through
//      MessageWriter as the import fills it, with Message-IDs, In-Reply-To and References on
//      the replies. On a store opened afresh: the first listing in date, author and thread
//      order (the thread order read from the keys and links and threaded), then switching the
//      cursor between the orders as the window does, after that first computation.
//   2. The overview's counting (months, years, authors, busiest threads) of the whole database and
//      of a found set of half its messages, every message read as before and from the keys.
//   3. The same database as a version before the orders left it (their tables dropped): the
//      first computation of the keys, with progress, then the thread order by subjects.
//   4. The import of an mbox corpus whose replies carry the thread fields (TOLVARO_BENCH_IMPORT
//      messages, default 30,000) into a new database, with the keys and links kept and without
//      them (the writer's measuring switch), taking turns three times; the ratio of the medians.
// Times are wall clock and processor time of the process; each also as a multiple of a
// yardstick measured in the same run (std::sort of as many random IDs as the table has rows),
// so that runs on different machines compare.
//
// Environment: TOLVARO_BENCH_ROWS, TOLVARO_BENCH_IMPORT, TOLVARO_BENCH_DIR (default: the
// system's temporary directory; about 1 KB a row), TOLVARO_BENCH_KEEP=1 keeps the files.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Timing.h"
#include "core/import/ImportRun.h"
#include "core/settings/ImportRules.h"
#include "core/stats/ArchiveStats.h"
#include "core/store/MessageCursor.h"
#include "core/store/MessageStore.h"
#include "core/util/Cp1250.h"
#include "mailbox_generator.h"

namespace {

namespace fs = std::filesystem;
using namespace tolvaro;
using Clock = std::chrono::steady_clock;
using tolvaro::bench::ProcessorSeconds;
using tolvaro::bench::Time;
using tolvaro::bench::Timed;

int64_t EnvNumber(const char* name, int64_t fallback) {
    const char* value = std::getenv(name);
    return value ? std::atoll(value) : fallback;
}

double g_yardstick = 1;

void Report(const char* what, const Timed& t) {
    std::printf("| %-58s | %8.3f | %8.3f | %7.2f |\n", what, t.wall, t.processor,
                t.wall / g_yardstick);
    std::fflush(stdout);
}

const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A date field as mail programs write it, in one of a few zones, about a minute apart.
std::string DateField(int64_t n, std::mt19937& random) {
    const int64_t minutes = n + static_cast<int64_t>(random() % 30);
    const int64_t day = minutes / (24 * 60);
    char text[64];
    static const char* kZones[] = {"+0100", "+0200", "-0500", "GMT", "+0000 (UTC)"};
    std::snprintf(text, sizeof text, "%d %s %d %02d:%02d:%02d %s", static_cast<int>(day % 28 + 1),
                  kMonths[(day / 28) % 12], static_cast<int>(2000 + day / (28 * 12)),
                  static_cast<int>(minutes / 60 % 24), static_cast<int>(minutes % 60),
                  static_cast<int>(random() % 60), kZones[random() % 5]);
    return text;
}

std::string IdOf(int64_t n) {
    std::string id = std::to_string(n);
    id += ".";
    id += std::to_string(n * 7919 % 100003);
    id += "@lists.example.cz";
    return id;
}

// Threads of replies as a list has them: recent threads busiest, one in every few hundred
// messages starting a new one; a tenth of the answers change the subject, one in a hundred
// dates cannot be read.
void Fill(const std::string& path, int64_t rows) {
    store::MessageStore::Create(path);
    store::MessageStore store = store::MessageStore::Open(path);
    store::MessageWriter writer(store);
    std::mt19937 random(2003);
    struct Thread {
        std::string subject;
        std::vector<int64_t> messages;
    };
    std::vector<Thread> threads;
    std::vector<std::string> authors;
    for (int i = 0; i < 3000; ++i) {
        std::string author = cp1250::FromUtf8(i % 3 ? "Jiří Novák" : "Šárka Dvořáková");
        author += " ";
        author += std::to_string(i);
        author += " <user";
        author += std::to_string(i);
        author += "@example.cz>";
        authors.push_back(author);
    }
    const std::string body(900, 'x');
    for (int64_t n = 0; n < rows; ++n) {
        if (threads.empty() || random() % 300 == 0) {
            std::string subject = cp1250::FromUtf8("Téma číslo ");
            subject += std::to_string(threads.size());
            threads.push_back({subject, {}});
        }
        const size_t back = std::min<size_t>(threads.size(), 1 + random() % 60);
        Thread& thread = threads[threads.size() - back];
        store::MessageLinks links;
        links.messageId = IdOf(n);
        std::string subject = thread.subject;
        if (!thread.messages.empty()) {
            const int64_t parent = thread.messages[random() % thread.messages.size()];
            links.inReplyTo = IdOf(parent);
            links.references = IdOf(thread.messages.front());
            links.references += ' ';
            links.references += IdOf(parent);
            if (random() % 10 == 0) subject += " (jinak)";
        }
        thread.messages.push_back(n);
        const std::string date = random() % 100 == 0 ? "nevim" : DateField(n, random);
        writer.Insert(subject, authors[random() % authors.size()], date, body, links);
        if (n % 50000 == 49999) writer.Commit();
    }
}

void DropOrderTables(const std::string& path) {
    store::MessageStore store = store::MessageStore::Open(path);
    store.Db().Execute(
        "DROP TABLE message_keys; DROP TABLE message_links; DROP TABLE thread_rows;"
        " DROP TABLE thread_stamp");
}

Timed Import(const std::string& dbPath, const std::string& mbox, bool withOrderKeys) {
    fs::remove(dbPath);
    store::MessageStore::Create(dbPath);
    store::MessageStore store = store::MessageStore::Open(dbPath);
    return Time([&] {
        store::MessageWriter writer(store, withOrderKeys);
        import::ImportRequest request;
        request.kind = import::InputKind::Mbox;
        request.inputName = mbox;
        const import::ImportResult result =
            import::RunImport(request, settings::ImportRules{}, writer, {});
        writer.Commit();
        if (result.exit != import::ImportExit::Regular) {
            std::fprintf(stderr, "import failed\n");
            std::exit(1);
        }
    });
}

Timed MedianOf(std::vector<Timed> times) {
    std::vector<double> wall, processor;
    for (const Timed& t : times) {
        wall.push_back(t.wall);
        processor.push_back(t.processor);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(processor.begin(), processor.end());
    return {wall[wall.size() / 2], processor[processor.size() / 2]};
}

// The overview's counting as the window runs it: on a connection of its own opened for the count
// (so the thread order is read back from the file each time), the busiest 15 threads, a progress
// report every hundredth of the messages. Before: the IDs listed, then every message's date,
// author and subject read; after: the keys of the orders (and the thread order), of the whole
// database without listing its IDs first. Three turns each, taking turns; medians, and the
// figures compared.
void ReportOverview(store::MessageStore& store, const char* scope,
                    const std::vector<int32_t>* ids) {
    stats::StatsOptions options;
    options.threads = 15;
    options.every = 0;
    options.progress = [](int64_t, int64_t) { return false; };
    std::vector<Timed> before, after;
    stats::CollectedStats read, keyed;
    for (int round = 0; round < 3; ++round) {
        before.push_back(Time([&] {
            store::MessageStore reader = store.ReopenForReading();
            read = stats::CollectStatsByReading(
                reader, ids ? *ids : reader.ListIds(store::SortOrder::ById), options);
        }));
        after.push_back(Time([&] {
            store::MessageStore reader = store.ReopenForReading();
            keyed = ids ? stats::CollectStats(reader, *ids, options)
                        : stats::CollectStatsOfAll(reader, options);
        }));
    }
    const Timed old = MedianOf(before);
    const Timed now = MedianOf(after);
    std::string what = std::string("overview of ") + scope;
    Report((what + ": every message read (before)").c_str(), old);
    Report((what + ": from the keys (after)").c_str(), now);
    std::printf(
        "%s: after/before %.3f wall, %.3f processor (medians of 3); figures %s;"
        " busiest thread %lld messages (by %s), %lld by subject\n",
        what.c_str(), now.wall / old.wall, now.processor / old.processor,
        keyed.stats == read.stats && keyed.places == read.places ? "equal" : "DIFFER",
        keyed.threads.empty() ? 0LL : static_cast<long long>(keyed.threads[0].ids.size()),
        keyed.grouping == stats::ThreadGrouping::ByReferences ? "references" : "subject",
        read.threads.empty() ? 0LL : static_cast<long long>(read.threads[0].ids.size()));
}

}  // namespace

int main() {
    const int64_t rows = std::max<int64_t>(EnvNumber("TOLVARO_BENCH_ROWS", 1000000), 1000);
    const int64_t importMessages = std::max<int64_t>(EnvNumber("TOLVARO_BENCH_IMPORT", 30000), 100);
    const char* dirEnv = std::getenv("TOLVARO_BENCH_DIR");
    const fs::path dir = fs::path(dirEnv ? dirEnv : fs::temp_directory_path().string()) /
                         ("tolvaro-order-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string db = (dir / "orders.db").string();

    {
        std::vector<int32_t> ids(static_cast<size_t>(rows));
        std::mt19937 random(7);
        for (int32_t& id : ids) id = static_cast<int32_t>(random());
        g_yardstick = Time([&] { std::sort(ids.begin(), ids.end()); }).wall;
    }
    double load[3] = {};
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = -1;
        std::fclose(f);
    }
    std::printf("rows %lld, yardstick (std::sort of %lld IDs) %.3f s, load average %.1f\n\n",
                static_cast<long long>(rows), static_cast<long long>(rows), g_yardstick, load[0]);
    std::printf("| %-58s | %8s | %8s | %7s |\n|%s|---:|---:|---:|\n", "", "wall s", "cpu s",
                "x yard", std::string(60, '-').c_str());

    Report("fill through MessageWriter (keys and links kept)", Time([&] { Fill(db, rows); }));
    std::printf("database %.0f MB\n", static_cast<double>(fs::file_size(db)) / 1e6);
    {
        store::MessageStore store = store::MessageStore::Open(db);
        store::MessageCursor cursor;
        Report("open in ID order", Time([&] { cursor.Open(store, store::SortOrder::ById); }));
        Report("first listing by date", Time([&] { store.ListIds(store::SortOrder::ByDate); }));
        Report("first listing by author", Time([&] { store.ListIds(store::SortOrder::ByAuthor); }));
        Report("first thread order (read keys and links, thread, keep)",
               Time([&] { store.Threads(); }));
        for (int round = 0; round < 2; ++round) {
            Report("switch cursor to date order",
                   Time([&] { cursor.Open(store, store::SortOrder::ByDate); }));
            Report("switch cursor to author order",
                   Time([&] { cursor.Open(store, store::SortOrder::ByAuthor); }));
            Report("switch cursor to thread order",
                   Time([&] { cursor.Open(store, store::SortOrder::ByThreads); }));
            Report("switch cursor to subject order",
                   Time([&] { cursor.Open(store, store::SortOrder::BySubject); }));
        }
        cursor.Open(store, store::SortOrder::ByThreads);
        cursor.SetFilter([](int32_t id) { return id % 10 == 0; });
        Report("found view of a tenth in thread order",
               Time([&] { cursor.Open(store, store::SortOrder::ByThreads); }));
    }
    {
        store::MessageStore store = store::MessageStore::Open(db);
        store::MessageCursor cursor;
        cursor.Open(store, store::SortOrder::ById);
        Report("reopened: switch to thread order (kept in the file)",
               Time([&] { cursor.Open(store, store::SortOrder::ByThreads); }));
        Report("reopened: switch to date order",
               Time([&] { cursor.Open(store, store::SortOrder::ByDate); }));
        Report("reopened: switch to author order",
               Time([&] { cursor.Open(store, store::SortOrder::ByAuthor); }));
    }
    {
        store::MessageStore store = store::MessageStore::Open(db);
        const std::vector<int32_t> all = store.ListIds(store::SortOrder::ById);
        std::vector<int32_t> half;
        std::mt19937 random(19);
        for (const int32_t id : all)
            if (random() % 2 == 0) half.push_back(id);
        ReportOverview(store, "the whole database", nullptr);
        ReportOverview(store, "a found set of half", &half);
    }

    DropOrderTables(db);
    {
        store::MessageStore store = store::MessageStore::Open(db);
        int64_t updates = 0;
        Report("old database: first computation of the keys", Time([&] {
                   store.PrepareOrderKeys([&](const store::OrderKeyProgress&) {
                       ++updates;
                       return false;
                   });
               }));
        std::printf("(%lld progress updates)\n", static_cast<long long>(updates));
        Report("old database: thread order by subjects and dates, keep",
               Time([&] { store.Threads(); }));
    }
    {
        store::MessageStore store = store::MessageStore::Open(db);
        store::MessageCursor cursor;
        cursor.Open(store, store::SortOrder::ById);
        Report("old database reopened: switch to date order",
               Time([&] { cursor.Open(store, store::SortOrder::ByDate); }));
        Report("old database reopened: switch to author order",
               Time([&] { cursor.Open(store, store::SortOrder::ByAuthor); }));
        Report("old database reopened: switch to thread order",
               Time([&] { cursor.Open(store, store::SortOrder::ByThreads); }));
    }

    const std::string mbox = (dir / "threads.mbox").string();
    bench::WriteMailbox(mbox, importMessages, 2003, bench::CorpusFormat::Mbox, true);
    std::vector<double> with, without, withCpu, withoutCpu;
    for (int round = 0; round < 3; ++round) {
        const Timed before = Import((dir / "without.db").string(), mbox, false);
        const Timed after = Import((dir / "with.db").string(), mbox, true);
        without.push_back(before.wall);
        withoutCpu.push_back(before.processor);
        with.push_back(after.wall);
        withCpu.push_back(after.processor);
    }
    for (auto* values : {&with, &without, &withCpu, &withoutCpu})
        std::sort(values->begin(), values->end());
    std::printf(
        "\nimport of %lld mbox messages: without keys %.2f s (%.0f msg/s), with keys and links"
        " %.2f s (%.0f msg/s), time ratio with/without %.3f (medians of 3)\n",
        static_cast<long long>(importMessages), without[1],
        static_cast<double>(importMessages) / without[1], with[1],
        static_cast<double>(importMessages) / with[1], with[1] / without[1]);
    std::printf("processor time: without %.2f s, with %.2f s, ratio %.3f (medians of 3)\n",
                withoutCpu[1], withCpu[1], withCpu[1] / withoutCpu[1]);

    if (!std::getenv("TOLVARO_BENCH_KEEP")) fs::remove_all(dir);
    return 0;
}
