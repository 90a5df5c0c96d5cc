// Export to mbox at scale: a database of synthetic Czech discussion-list messages, exported
// whole to an mbox file, beside two yardsticks measured in the same run on the same data:
//   - reading the same rows through the store's field reader, touching every byte (the floor
//     of any export: what remains is conversion and writing);
//   - copying the written file (what the disk and page cache give for writing that many bytes).
// The export also as the window runs it (a connection of its own, progress reports): the same
// core function. Then the statistics of the same messages (months, authors, threads), by
// reading every message and from the keys of the orders.
// Each is run three times in turns; the best of each is printed, in MB/s of the mbox file, and
// the export as a multiple of each yardstick's time.
//
// Usage: tolvaro_export_bench [COUNT] (default 100000). TOLVARO_BENCH_DIR (default: the
// system's temporary directory) holds the database and the files; all are removed at the end.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/export/MboxExport.h"
#include "core/stats/ArchiveStats.h"
#include "core/store/MessageStore.h"
#include "core/util/Cp1250.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kWordsUtf8[] = {
    "konference", "dotaz",      "problém", "tiskárna", "síť",     "ovladač", "instalace",
    "Linux",      "nefunguje",  "pomoc",   "prosím",   "zpráva",  "pošta",   "soubor",
    "čeština",    "klávesnice", "písmo",   "kódování", "počítač", "disk",    "paměť",
    "řešení",     "návod",      "ještě",   "už",       "děkuji",  "zdravím", "From",
    "a",          "je",         "to",      "na",       "se",      "v",       "že"};
constexpr const char* kAuthorsUtf8[] = {
    "Jan Novák <jan.novak@example.cz>", "Eva Dvořáková <eva@example.cz>",
    "Petr Šťastný <petr@example.cz>", "anna@example.cz", "Jiří Černý <jiri@example.cz>"};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Processor time of this process, user and system: the machine is shared, and wall time then
// measures the neighbours too.
double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Best {
    double wall = 1e9, cpu = 1e9;
    void Take(Clock::time_point start, double cpuStart) {
        wall = std::min(wall, Seconds(Clock::now() - start));
        cpu = std::min(cpu, CpuSeconds() - cpuStart);
    }
};

void Fill(const std::string& db, int count) {
    std::vector<std::string> words;
    for (const char* w : kWordsUtf8) words.push_back(tolvaro::cp1250::FromUtf8(w));
    std::vector<std::string> authors;
    for (const char* a : kAuthorsUtf8) authors.push_back(tolvaro::cp1250::FromUtf8(a));
    std::mt19937 random(19);
    tolvaro::store::MessageStore::Create(db);
    auto store = tolvaro::store::MessageStore::Open(db);
    tolvaro::store::MessageWriter writer(store);
    std::string mail, subject, line;
    for (int i = 0; i < count; ++i) {
        subject = words[random() % words.size()] + " " + words[random() % words.size()] + " " +
                  std::to_string(i);
        const size_t size = 500 + random() % 2500;
        mail.clear();
        line.clear();
        while (mail.size() < size) {
            line += words[random() % words.size()];
            line += ' ';
            if (line.size() > 60) {
                mail += line;
                mail += "\r\n";
                line.clear();
            }
        }
        const int64_t seconds = 1041379200 + int64_t{i} * 300;
        const std::string date =
            tolvaro::exporting::InternetDate(seconds);  // a standard date, as most mail has
        writer.Insert(subject, authors[random() % authors.size()], date, mail);
        if (i % 10000 == 9999) writer.Commit();
    }
    writer.Commit();
}

int64_t ReadAll(tolvaro::store::MessageStore& store, const std::vector<int32_t>& ids) {
    tolvaro::store::MessageFieldReader reader(store);
    int64_t bytes = 0;
    unsigned checksum = 0;
    for (const int32_t id : ids) {
        if (!reader.Read(id)) continue;
        for (const std::string_view field :
             {reader.Subject(), reader.Author(), reader.Date(), reader.Mail()}) {
            bytes += static_cast<int64_t>(field.size());
            for (const char c : field) checksum += static_cast<unsigned char>(c);
        }
    }
    return bytes + (checksum == 1 ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const char* dirEnv = std::getenv("TOLVARO_BENCH_DIR");
    const fs::path dir = fs::path(dirEnv ? dirEnv : fs::temp_directory_path().string()) /
                         ("tolvaro-export-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string db = (dir / "konf.db").string();
    const std::string out = (dir / "out.mbox").string();
    const std::string copy = (dir / "copy.mbox").string();

    std::printf("filling %d messages ...\n", count);
    Fill(db, count);
    auto store = tolvaro::store::MessageStore::Open(db);
    const std::vector<int32_t> ids = store.ListIds(tolvaro::store::SortOrder::ById);

    Best read, exported, windowPath, copied, counted, countedFromKeys;
    int64_t stored = 0, written = 0, windowWritten = 0;
    std::atomic<bool> stopAsked = false;
    for (int round = 0; round < 3; ++round) {
        auto start = Clock::now();
        double cpu = CpuSeconds();
        stored = ReadAll(store, ids);
        read.Take(start, cpu);

        start = Clock::now();
        cpu = CpuSeconds();
        written = tolvaro::exporting::ExportToMbox(store, ids, out).bytes;
        exported.Take(start, cpu);

        start = Clock::now();
        cpu = CpuSeconds();
        {
            // As the window exports: a connection of its own, a progress report every 200th.
            auto reader = store.ReopenForReading();
            tolvaro::exporting::ExportHooks hooks;
            hooks.every = std::max<int64_t>(1, static_cast<int64_t>(ids.size()) / 200);
            hooks.progress = [&](const tolvaro::exporting::ExportProgress&) {
                return stopAsked.load();
            };
            windowWritten = tolvaro::exporting::ExportToMbox(reader, ids, out, hooks).bytes;
        }
        windowPath.Take(start, cpu);

        start = Clock::now();
        cpu = CpuSeconds();
        const auto collected = tolvaro::stats::CollectStatsByReading(store, ids);
        if (collected.stats.messages != count) std::printf("stats counted wrongly\n");
        counted.Take(start, cpu);

        start = Clock::now();
        cpu = CpuSeconds();
        const auto fromKeys = tolvaro::stats::CollectStatsOfAll(store);
        if (!(fromKeys.stats == collected.stats)) std::printf("stats from the keys differ\n");
        countedFromKeys.Take(start, cpu);

        fs::remove(copy);
        start = Clock::now();
        cpu = CpuSeconds();
        fs::copy_file(out, copy);
        copied.Take(start, cpu);
    }
    const double mb = static_cast<double>(written) / 1e6;
    std::printf("messages            %d\n", count);
    std::printf("stored bytes        %.1f MB\n", static_cast<double>(stored) / 1e6);
    std::printf("mbox file           %.1f MB\n", mb);
    std::printf(
        "best of 3           wall s   MB/s  | processor s   MB/s   (MB of the mbox file)\n");
    auto line = [&](const char* name, const Best& best) {
        std::printf("%-18s %7.3f %7.1f | %9.3f %7.1f\n", name, best.wall, mb / best.wall, best.cpu,
                    mb / best.cpu);
    };
    line("read rows (floor)", read);
    line("export to mbox", exported);
    line("  the window's way", windowPath);
    line("copy of the file", copied);
    std::printf("statistics, read    %7.3f s wall  %7.3f s processor  (%.2f x the read)\n",
                counted.wall, counted.cpu, counted.cpu / read.cpu);
    std::printf("statistics, keys    %7.3f s wall  %7.3f s processor  (%.3f x the reading's)\n",
                countedFromKeys.wall, countedFromKeys.cpu, countedFromKeys.cpu / counted.cpu);
    if (windowWritten != written) std::printf("the window's way wrote another file\n");
    std::printf("export / read       %5.2f x wall  %5.2f x processor\n", exported.wall / read.wall,
                exported.cpu / read.cpu);
    std::printf("export / copy       %5.2f x wall  %5.2f x processor\n",
                exported.wall / copied.wall, exported.cpu / copied.cpu);
    fs::remove_all(dir);
    return 0;
}
