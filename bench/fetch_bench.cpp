// What fetching a list from the web costs against importing the same files from disk: the
// import benchmark's generated mbox (mailbox_generator.h, seed 2003) cut into 24 months, each
// gzip'd as Mailman 2 publishes them under a pipermail page, served by the tests' web server on
// 127.0.0.1 (tests/core/fetch/server/archive_server.py, a separate process). In turns, RUNS
// times: the 24 files imported one after another through RunImport into a new database, and
// the same months fetched through RunFetch into another (pause 0). Then an update of the
// fetched database, whose months are all unchanged: the requests it sends and what it imports.
//
// Wall-clock and processor time of this process (the server's own time is not in it), best of
// the runs; the ratio of the fetch to the import of the same run.
//
// Usage: tolvaro_fetch_bench [COUNT] (messages, default 20000, about 48 MB of mbox). Environment:
// TOLVARO_BENCH_RUNS (default 3).
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Timing.h"
#include "core/fetch/ArchiveServer.h"
#include "core/fetch/FetchRun.h"
#include "core/import/ImportRun.h"
#include "core/store/MessageStore.h"
#include "mailbox_generator.h"

namespace {

namespace fs = std::filesystem;
using tolvaro::bench::Time;
using tolvaro::bench::Timed;

constexpr int kMonths = 24;
const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteGzip(const std::string& path, std::string_view bytes) {
    gzFile file = gzopen(path.c_str(), "wb6");
    gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(file);
}

std::string MonthFileName(int month) {
    return std::to_string(2025 + month / 12) + "-" + kMonthNames[month % 12] + ".txt.gz";
}

// The mbox cut at message starts into kMonths parts of about the same size, each gzip'd, under a
// pipermail page. Gives the months' files.
std::vector<std::string> WriteArchive(const fs::path& dir, const std::string& mbox) {
    fs::create_directories(dir);
    std::vector<std::string> files;
    std::string page = "<html><body><table>\n";
    size_t start = 0;
    for (int month = 0; month < kMonths; ++month) {
        size_t end = mbox.size();
        if (month + 1 < kMonths) {
            end = mbox.find("\nFrom ", mbox.size() * (month + 1) / kMonths);
            end = end == std::string::npos ? mbox.size() : end + 1;
        }
        const std::string name = MonthFileName(month);
        WriteGzip((dir / name).string(), std::string_view(mbox).substr(start, end - start));
        files.push_back((dir / name).string());
        page += "<tr><td><a href=\"" + name + "\">[ Gzip'd Text ]</a></td></tr>\n";
        start = end;
    }
    std::ofstream(dir / "index.html") << page << "</table></body></html>\n";
    return files;
}

void Remove(const std::string& database) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(database + suffix);
}

int64_t ImportFiles(const std::string& database, const std::vector<std::string>& files) {
    Remove(database);
    tolvaro::store::MessageStore::Create(database);
    auto store = tolvaro::store::MessageStore::Open(database);
    int64_t stored = 0;
    for (const std::string& file : files) {
        tolvaro::store::MessageWriter writer(store);
        const auto result = tolvaro::import::RunImport({tolvaro::import::InputKind::Mbox, file, {}},
                                                       {}, writer, {});
        stored += result.final.storedCount;
    }
    return stored;
}

tolvaro::fetch::FetchResult FetchInto(const std::string& database, const std::string& address) {
    tolvaro::fetch::FetchSettings settings;
    settings.pause = std::chrono::milliseconds(0);
    auto store = tolvaro::store::MessageStore::Open(database);
    return tolvaro::fetch::RunFetch({address, {}, {}, database}, settings, {}, store, {});
}

}  // namespace

int main(int argc, char** argv) {
    const int64_t count = argc > 1 ? std::atoll(argv[1]) : 20000;
    const char* runsText = std::getenv("TOLVARO_BENCH_RUNS");
    const int runs = runsText ? std::max(1, std::atoi(runsText)) : 3;
    const fs::path dir =
        fs::temp_directory_path() / ("tolvaro-fetch-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string mboxPath = (dir / "corpus.mbox").string();
    const auto size =
        tolvaro::bench::WriteMailbox(mboxPath, count, 2003, tolvaro::bench::CorpusFormat::Mbox);
    const std::vector<std::string> files =
        WriteArchive(dir / "web/pipermail/konf", ReadWhole(mboxPath));
    fs::remove(mboxPath);
    int64_t gzipped = 0;
    for (const std::string& file : files) gzipped += static_cast<int64_t>(fs::file_size(file));
    std::printf("corpus: %lld messages, %.1f MB of mbox, %d months, %.1f MB gzip'd\n",
                static_cast<long long>(size.messages), size.bytes / 1e6, kMonths, gzipped / 1e6);

    tolvaro::fetchtest::ArchiveServer server(dir / "web");
    const std::string address = server.Url("/pipermail/konf/");
    const std::string imported = (dir / "imported.db").string();
    const std::string fetched = (dir / "fetched.db").string();
    Timed bestImport{1e9, 1e9}, bestFetch{1e9, 1e9};
    for (int run = 1; run <= runs; ++run) {
        int64_t importStored = 0;
        const Timed import = Time([&] { importStored = ImportFiles(imported, files); });
        Remove(fetched);
        tolvaro::store::MessageStore::Create(fetched);
        tolvaro::fetch::FetchResult result;
        const Timed fetch = Time([&] { result = FetchInto(fetched, address); });
        std::printf(
            "run %d: import %.2f s wall %.2f s cpu (%lld stored); fetch %.2f s wall %.2f s "
            "cpu (%lld stored, %d months); ratio wall %.2f cpu %.2f\n",
            run, import.wall, import.processor, static_cast<long long>(importStored), fetch.wall,
            fetch.processor, static_cast<long long>(result.final.messagesStored),
            result.monthsImported, fetch.wall / import.wall, fetch.processor / import.processor);
        bestImport = {std::min(bestImport.wall, import.wall),
                      std::min(bestImport.processor, import.processor)};
        bestFetch = {std::min(bestFetch.wall, fetch.wall),
                     std::min(bestFetch.processor, fetch.processor)};
    }
    std::printf(
        "best: import %.2f s wall %.2f s cpu; fetch %.2f s wall %.2f s cpu; ratio wall "
        "%.2f cpu %.2f\n",
        bestImport.wall, bestImport.processor, bestFetch.wall, bestFetch.processor,
        bestFetch.wall / bestImport.wall, bestFetch.processor / bestImport.processor);

    const std::string before = server.Command("counts");
    tolvaro::fetch::FetchResult update;
    const Timed updated = Time([&] { update = FetchInto(fetched, {}); });
    std::printf(
        "update of unchanged months: %.3f s wall %.3f s cpu; %d requests (%d conditional), "
        "%d answered 304, %d months imported, %lld messages read\n",
        updated.wall, updated.processor, update.requests, update.conditionalRequests,
        update.monthsUnchanged, update.monthsImported,
        static_cast<long long>(update.final.messagesRead));
    std::printf("server before the update: %s\nserver after:  %s\n", before.c_str(),
                server.Command("counts").c_str());
    fs::remove_all(dir);
    return 0;
}
