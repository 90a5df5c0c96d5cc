// The search run at scale: a store of synthetic Czech discussion-list messages (made through
// MessageWriter, as the import makes them) is searched case-insensitively (subject too) for one,
// three and ten words and for two words that occur nowhere, and the throughput (MB of SUBJECT +
// MAIL a second) is printed beside two floors, grep and rg:
//   - floor, scan: SQLite reading the same SUBJECT and MAIL bytes in one table scan, nothing else;
//   - floor, reader: the same bytes read the way the run reads them, in the cursor's order;
//   - grep -c -i -F (and rg -c -i -F when installed) with the same words over the same bytes
//     written to one file (LC_ALL=C).
// Times are wall-clock seconds, what the user waits for, the best of three runs (five for the
// run); beside them the processor seconds of the same run (user and system, the tools'
// included), which show the work done on all processors together: the run judges messages on
// every processor, the floors and grep use one. Every figure is also given as a ratio to the scan
// floor measured in the same run, and a last table holds the goals: the run at half the floor's
// throughput or better, no slower than grep, no allocation per message, and with diacritics
// ignored within 10 % of the throughput without (the two runs alternate, so a change in the
// machine's load hits both).
//
// Environment: TOLVARO_BENCH_ROWS (default 200000), TOLVARO_BENCH_DIR (default: the system's
// temporary directory), TOLVARO_BENCH_KEEP=1 keeps the files and reuses kept files of the same
// number of rows.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/search/SearchRun.h"
#include "core/store/MessageCursor.h"
#include "core/store/MessageStore.h"
#include "core/store/Sqlite.h"
#include "core/util/Cp1250.h"

// Every allocation of the program is counted, to show that a run allocates nothing per
// message (SQLite's own allocations do not pass through here).
std::atomic<int64_t> gAllocations{0};

void* operator new(size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

namespace fs = std::filesystem;
using tolvaro::cp1250::FromUtf8;

constexpr const char* kWordsUtf8[] = {
    "konference", "dotaz",      "problém",  "tiskárna",  "síť",     "ovladač", "instalace",
    "nefunguje",  "pomoc",      "prosím",   "zpráva",    "pošta",   "soubor",  "čeština",
    "klávesnice", "písmo",      "kódování", "počítač",   "disk",    "paměť",   "výkon",
    "chyba",      "otázka",     "řešení",   "návod",     "nabídka", "program", "verze",
    "jádro",      "překlad",    "účet",     "heslo",     "přístup", "server",  "databáze",
    "zkušenosti", "doporučení", "oprava",   "cena",      "nový",    "starý",   "další",
    "první",      "český",      "dobrý",    "špatný",    "žádný",   "protože", "ale",
    "nebo",       "také",       "ještě",    "myslím",    "funguje", "děkuji",  "zdravím",
    "ahoj",       "odpověď",    "příloha",  "připojení", "Praha",   "Brno",    "Šumava",
    "Čechy",      "Ústí",       "kniha",    "článek",    "stránka", "odkaz",   "adresa"};

struct Message {
    std::string subject, author, date, mail;
};

class Corpus {
  public:
    Corpus() {
        for (const char* w : kWordsUtf8) words_.push_back(FromUtf8(w));
    }
    Message Next(int64_t n) {
        Message m;
        for (size_t i = 0, count = 2 + Pick(4); i < count; ++i) {
            if (i > 0) m.subject += ' ';
            m.subject += words_[Pick(words_.size())];
        }
        m.author = FromUtf8("Jan Novák ") + std::to_string(Pick(2000));
        m.date = "Mon, 1 Jan 2003 " + std::to_string(n);
        const size_t size = 500 + Pick(2500);
        while (m.mail.size() < size) {
            std::string line = Pick(5) == 0 ? "> " : "";
            while (line.size() < 60 + Pick(15)) {
                line += words_[Pick(words_.size())];
                line += ' ';
            }
            m.mail += line;
            m.mail += "\r\n";
        }
        return m;
    }

  private:
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    std::mt19937_64 random_{7};
    std::vector<std::string> words_;
};

// Processor time (user and system) of this process and of the children it waited for. The text
// files and the database sit in the page cache, so reading is processor time too.
double ProcessorSeconds() {
    double seconds = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        ::getrusage(who, &usage);
        for (const timeval& t : {usage.ru_utime, usage.ru_stime}) {
            seconds += static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
        }
    }
    return seconds;
}

struct Times {
    double wall = 1e300;
    double processor = 1e300;
};

// The fastest of several runs by the wall clock, with its processor time.
template <typename F>
Times Best(int times, F&& work) {
    Times best;
    for (int i = 0; i < times; ++i) {
        const double processorStart = ProcessorSeconds();
        const auto start = std::chrono::steady_clock::now();
        work();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (wall < best.wall) best = {wall, ProcessorSeconds() - processorStart};
    }
    return best;
}

// The best of several runs of two kinds taken in turns, so that a change in the machine's load
// falls on both alike.
template <typename F, typename G>
std::pair<Times, Times> BestInTurns(int times, F&& first, G&& second) {
    std::pair<Times, Times> best;
    for (int i = 0; i < times; ++i) {
        const Times a = Best(1, first);
        if (a.wall < best.first.wall) best.first = a;
        const Times b = Best(1, second);
        if (b.wall < best.second.wall) best.second = b;
    }
    return best;
}

std::string CpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    }
    return "unknown";
}

// Fills the store and writes the same SUBJECT and MAIL bytes to one text file. Returns the bytes.
int64_t Fill(const std::string& dbPath, const std::string& textPath, int64_t rows) {
    tolvaro::store::MessageStore::Create(dbPath);
    auto store = tolvaro::store::MessageStore::Open(dbPath);
    tolvaro::store::MessageWriter writer(store);
    std::ofstream text(textPath, std::ios::binary);
    Corpus corpus;
    int64_t bytes = 0;
    for (int64_t n = 1; n <= rows; ++n) {
        const Message m = corpus.Next(n);
        writer.Insert(m.subject, m.author, m.date, m.mail);
        text << m.subject << "\r\n" << m.mail;
        bytes += static_cast<int64_t>(m.subject.size() + m.mail.size());
        if (n % 10000 == 0) writer.Commit();
    }
    writer.Commit();
    return bytes;
}

int64_t FloorScan(tolvaro::store::MessageStore& store) {
    tolvaro::store::Statement s(store.Db(), "SELECT SUBJECT, MAIL FROM messages");
    int64_t sum = 0;
    while (s.Step()) sum += static_cast<int64_t>(s.ColumnView(0).size() + s.ColumnView(1).size());
    return sum;
}

// What the run reads: the store's field reader, in the cursor's order.
int64_t FloorReader(tolvaro::store::MessageStore& store, tolvaro::store::MessageCursor& cursor) {
    tolvaro::store::MessageFieldReader reader(store);
    int64_t sum = 0;
    for (cursor.First(); !cursor.AtEnd(); cursor.Next()) {
        if (reader.Read(cursor.CurrentId())) {
            sum += static_cast<int64_t>(reader.Subject().size() + reader.Mail().size());
        }
    }
    return sum;
}

// The searched words: the first count of these. Most occur in nearly every message, so a run
// can stop reading a text early; "xylofon" and "zebra" occur nowhere, so the last case reads
// every byte of every text.
std::vector<std::string> Words(size_t first, size_t count) {
    static const char* kSearched[] = {"tiskárna", "ovladač", "Šumava", "xylofon",  "paměť",
                                      "zdravím",  "překlad", "účet",   "kódování", "zebra"};
    std::vector<std::string> words;
    for (size_t i = first; i < first + count; ++i) words.push_back(FromUtf8(kSearched[i]));
    return words;
}

struct WordCase {
    const char* name;
    std::vector<std::string> words;
};

std::vector<WordCase> WordCases() {
    std::vector<std::string> absent = Words(3, 1);
    absent.push_back(Words(9, 1)[0]);
    return {{"1 word", Words(0, 1)},
            {"3 words", Words(0, 3)},
            {"10 words", Words(0, 10)},
            {"2 absent words", absent}};
}

int32_t Search(tolvaro::search::SearchState& state, tolvaro::store::MessageStore& store,
               tolvaro::store::MessageCursor& cursor, const std::vector<std::string>& words,
               bool ignoreDiacritics = false) {
    tolvaro::search::SearchRequest request;
    request.IgnoreDiacritics = ignoreDiacritics;
    for (const std::string& w : words) {
        if (!request.Expression.empty()) request.Expression += " OR ";
        request.Expression += w;
    }
    return tolvaro::search::SearchMessages(state, request, store, cursor, {}).found;
}

// A text search tool (grep or rg) over the text file, counting matching lines; returns its exit
// status (0 when it counted matches).
int Count(const char* tool, const std::string& textPath, const std::vector<std::string>& words) {
    std::string command = "LC_ALL=C ";
    command.append(tool).append(" -c -i -F");
    for (const std::string& w : words) command.append(" -e '").append(w).append("'");
    // Not to /dev/null: GNU grep then stops at the first match, as with -q.
    command.append(" '").append(textPath).append("' > '").append(textPath).append(".count'");
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Installed(const char* tool) {
    const std::string command = std::string("command -v ") + tool + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace

int main() {
    const char* rowsText = std::getenv("TOLVARO_BENCH_ROWS");
    const int64_t rows = rowsText != nullptr ? std::max(1000LL, std::atoll(rowsText)) : 200000;
    const fs::path dir = std::getenv("TOLVARO_BENCH_DIR") != nullptr
                             ? fs::path(std::getenv("TOLVARO_BENCH_DIR"))
                             : fs::temp_directory_path();
    // Kept files are named by their size, so the next run with the same size reuses them.
    const bool keep = std::getenv("TOLVARO_BENCH_KEEP") != nullptr;
    const std::string stem = "tolvaro-search-bench-" + std::to_string(keep ? rows : ::getpid());
    const std::string dbPath = (dir / (stem + ".db")).string();
    const std::string textPath = (dir / (stem + ".txt")).string();

    std::printf("Machine: %u hardware threads, %s\n", std::thread::hardware_concurrency(),
                CpuModel().c_str());
    const bool reuse = keep && fs::exists(dbPath) && fs::exists(textPath);
    const double fill = reuse ? 0.0 : Best(1, [&] { Fill(dbPath, textPath, rows); }).wall;
    const int64_t bytes = static_cast<int64_t>(fs::file_size(textPath)) - 2 * rows;
    std::printf("Rows: %lld, SUBJECT + MAIL %.1f MB, filled in %.1f s\n\n",
                static_cast<long long>(rows), static_cast<double>(bytes) / 1e6, fill);

    auto store = tolvaro::store::MessageStore::Open(dbPath);
    tolvaro::store::MessageCursor cursor;
    cursor.Open(store, tolvaro::store::SortOrder::ById);
    tolvaro::search::SearchState state;

    const Times floorScan = Best(3, [&] { FloorScan(store); });
    const Times floorReader = Best(3, [&] { FloorReader(store, cursor); });
    std::printf("| Case-insensitive, %lld messages | s | MB/s | x floor (scan) | processor s |\n",
                static_cast<long long>(rows));
    std::printf("|---|---:|---:|---:|---:|\n");
    const auto line = [&](const std::string& what, Times times) {
        std::printf("| %s | %.3f | %.0f | %.2f | %.3f |\n", what.c_str(), times.wall,
                    static_cast<double>(bytes) / 1e6 / times.wall, floorScan.wall / times.wall,
                    times.processor);
        std::fflush(stdout);
    };
    line("floor: SQLite table scan of SUBJECT, MAIL", floorScan);
    line("floor: the run's field reader in cursor order", floorReader);
    const bool rg = Installed("rg");
    struct Goal {
        std::string name;
        double ofFloor, grepOverRun, allocationsPerMessage, foldedOverPlain;
    };
    std::vector<Goal> goals;
    for (const WordCase& c : WordCases()) {
        int32_t found = 0;
        int32_t foundFolded = 0;
        const auto [search, folded] = BestInTurns(
            5, [&] { found = Search(state, store, cursor, c.words); },
            [&] { foundFolded = Search(state, store, cursor, c.words, true); });
        line(std::string("search run, ") + c.name + ", " + std::to_string(found) + " found",
             search);
        line(std::string("search run, ") + c.name + ", diacritics ignored, " +
                 std::to_string(foundFolded) + " found",
             folded);
        const Times grep = Best(3, [&] { Count("grep", textPath, c.words); });
        line(std::string("grep -c -i -F, ") + c.name, grep);
        // rg takes patterns in UTF-8 only: the code page's bytes of a word with diacritics make
        // it stop at once with an error (exit status 2), which is no figure.
        if (rg && Count("rg", textPath, c.words) <= 1)
            line(std::string("rg -c -i -F, ") + c.name,
                 Best(3, [&] { Count("rg", textPath, c.words); }));
        else if (rg)
            std::printf("| rg -c -i -F, %s: refuses the code page's bytes | | | | |\n", c.name);
        const int64_t before = gAllocations.load();
        Search(state, store, cursor, c.words);
        const double allocations = static_cast<double>(gAllocations.load() - before);
        goals.push_back({c.name, floorScan.wall / search.wall, grep.wall / search.wall,
                         allocations / static_cast<double>(rows), search.wall / folded.wall});
    }
    if (!rg) std::printf("\n(rg is not installed: no rg lines.)\n");

    std::printf(
        "\n| Goals | run / floor throughput (>= 0.50) | grep time / run time (>= 1.00) "
        "| allocations a message | diacritics ignored / kept, throughput (>= 0.90) |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    for (const Goal& g : goals) {
        std::printf("| %s | %.2f | %.2f | %.4f | %.2f |\n", g.name.c_str(), g.ofFloor,
                    g.grepOverRun, g.allocationsPerMessage, g.foldedOverPlain);
    }

    cursor.Close();
    if (!keep) {
        fs::remove(dbPath);
        fs::remove(textPath);
        fs::remove(textPath + ".count");
    }
    return 0;
}
