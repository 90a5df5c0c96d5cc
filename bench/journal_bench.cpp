// What the write-ahead log costs the import: the same input imported into a new database of
// format 4 with the write-ahead log (as the program imports) and with the rollback journal, in
// turns, each import in this process through RunImport as the command line runs it, timed until
// the store is closed (the log's last checkpoint included).
//
// The rollback journal is had as on a file system without the shared memory the log needs: the
// connections go through SQLite's "unix-none" file system layer, whose files have no shared
// memory, so that the store stays in the rollback-journal mode as it does there. That layer
// takes no locks either, which a single writer does not miss.
//
// For each input and mode: the best and the median wall-clock time of the runs, the median
// processor time (all threads), and the ratio of the log's throughput to the journal's, by the
// best times and by the medians. The page size and the page cache are the program's own
// (TOLVARO_IMPORT_CACHE_MB sets the import's cache, as for the program).
//
// Usage: tolvaro_journal_bench [COUNT] (default 100000 messages of the import benchmark's
// generated corpus, seed 2003, with thread fields). Environment: TOLVARO_BENCH_RUNS (default 5).
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Timing.h"
#include "core/import/ImportRun.h"
#include "core/settings/ImportRules.h"
#include "core/store/MessageStore.h"
#include "core/store/StoreFormat.h"
#include "mailbox_generator.h"

namespace {

namespace fs = std::filesystem;
using tolvaro::bench::Time;
using tolvaro::bench::Timed;
using tolvaro::import::InputKind;

enum class Journal { WriteAheadLog, Rollback };

// Every connection opened from here on goes through the file system layer of the mode.
void UseFilesFor(Journal journal) {
    sqlite3_vfs* layer = sqlite3_vfs_find(journal == Journal::Rollback ? "unix-none" : "unix");
    if (layer == nullptr || sqlite3_vfs_register(layer, 1) != SQLITE_OK) {
        std::fprintf(stderr, "no file system layer for the mode\n");
        std::exit(1);
    }
}

struct Imported {
    Timed time;
    std::string mode;  // the journal mode the store was in after the import
};

Imported ImportInto(const std::string& database, InputKind kind, const std::string& input,
                    Journal journal) {
    fs::remove(database);
    fs::remove(database + "-wal");
    fs::remove(database + "-shm");
    fs::remove(fs::path(database).replace_extension(".ini"));
    UseFilesFor(journal);
    tolvaro::store::MessageStore::Create(database, tolvaro::store::kFirstFormatInUnicode);
    Imported imported;
    imported.time = Time([&] {
        auto store = tolvaro::store::MessageStore::Open(database);
        {
            tolvaro::store::MessageWriter writer(store);
            tolvaro::import::ImportRequest request;
            request.kind = kind;
            request.inputName = input;
            tolvaro::import::RunImport(request, tolvaro::settings::ImportRules{}, writer, {});
            writer.Commit();
            tolvaro::store::Statement mode(store.Db(), "PRAGMA journal_mode");
            if (mode.Step()) imported.mode = mode.ColumnBytes(0);
        }
    });
    return imported;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Compare(const char* name, InputKind kind, const std::string& input, const fs::path& dir,
             int runs) {
    constexpr Journal kModes[] = {Journal::Rollback, Journal::WriteAheadLog};
    std::vector<double> wall[2], processor[2];
    std::string mode[2];
    for (int run = 0; run < runs; ++run) {
        for (int m = 0; m < 2; ++m) {
            const Imported one = ImportInto((dir / "journal.db").string(), kind, input, kModes[m]);
            wall[m].push_back(one.time.wall);
            processor[m].push_back(one.time.processor);
            mode[m] = one.mode;
        }
    }
    UseFilesFor(Journal::WriteAheadLog);
    const double inputMegabytes = static_cast<double>(fs::file_size(input)) / 1e6;
    double best[2], median[2];
    for (int m = 0; m < 2; ++m) {
        best[m] = *std::min_element(wall[m].begin(), wall[m].end());
        median[m] = Median(wall[m]);
        std::printf("| %-22s | %6.1f | %-8s | %5.2f | %5.2f | %5.2f |", name, inputMegabytes,
                    mode[m].c_str(), best[m], median[m], Median(processor[m]));
        for (const double w : wall[m]) std::printf(" %.2f", w);
        std::printf(" |\n");
    }
    std::printf("| %-22s | | log / journal | %5.2f | %5.2f | %5.2f | |\n", name, best[0] / best[1],
                median[0] / median[1], Median(processor[0]) / Median(processor[1]));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int64_t count = argc > 1 ? std::atoll(argv[1]) : 100000;
    const char* runsVariable = std::getenv("TOLVARO_BENCH_RUNS");
    const int runs = runsVariable ? std::max(1, std::atoi(runsVariable)) : 5;
    const fs::path dir =
        fs::temp_directory_path() / ("tolvaro-journal-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string mbox = (dir / "generated.mbox").string();
    const std::string text = (dir / "generated.txt").string();
    tolvaro::bench::WriteMailbox(mbox, count, 2003, tolvaro::bench::CorpusFormat::Mbox, true);
    tolvaro::bench::WriteMailbox(text, count, 2003, tolvaro::bench::CorpusFormat::MailboxText,
                                 true);

    std::printf(
        "| input | MB | mode | best s | median s | median cpu s | wall-clock times, in turns "
        "|\n|---|---:|---|---:|---:|---:|---|\n");
    Compare("generated text export", InputKind::MailboxFile, text, dir, runs);
    Compare("generated mbox", InputKind::Mbox, mbox, dir, runs);
    fs::remove_all(dir);
    return 0;
}
