// The search run at scale: a store of synthetic Czech discussion-list messages (made through
// MessageWriter, as the import makes them) is searched case-insensitively for one, three and ten
// words, and the throughput (MB of SUBJECT + MAIL a second) is printed beside two floors and
// grep:
//   - floor, scan: SQLite reading the same SUBJECT and MAIL bytes in one table scan, nothing else;
//   - floor, by ID: the same bytes read the way the run reads them, one lookup per listed ID;
//   - grep -c -i -F with the same words over the same bytes written to one file (LC_ALL=C).
// Every figure is also given as a ratio to the scan floor measured in the same run.
//
// Environment: TOLVARO_BENCH_ROWS (default 200000), TOLVARO_BENCH_DIR (default: the system's
// temporary directory), TOLVARO_BENCH_KEEP=1 keeps the files.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "search/SearchRun.h"
#include "store/MessageStore.h"
#include "store/Sqlite.h"
#include "store/TableCursor.h"
#include "util/Cp1250.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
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
    std::string subject, autor, datum, mail;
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
        m.autor = FromUtf8("Jan Novák ") + std::to_string(Pick(2000));
        m.datum = "Mon, 1 Jan 2003 " + std::to_string(n);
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

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

template <typename F>
double Best(int times, F&& work) {
    double best = 1e300;
    for (int i = 0; i < times; ++i) {
        const Clock::time_point start = Clock::now();
        work();
        best = std::min(best, Seconds(Clock::now() - start));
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
        writer.Insert(m.subject, m.autor, m.datum, m.mail);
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

int64_t FloorById(tolvaro::store::MessageStore& store, tolvaro::store::TableCursor& cursor) {
    tolvaro::store::Statement s(store.Db(), "SELECT SUBJECT, MAIL FROM messages WHERE ID = ?");
    // One read transaction, as the search run holds.
    store.Db().Execute("BEGIN");
    int64_t sum = 0;
    for (cursor.First(); !cursor.Eof(); cursor.Next()) {
        s.Reset();
        s.BindInt(1, cursor.CurrentId());
        if (s.Step()) sum += static_cast<int64_t>(s.ColumnView(0).size() + s.ColumnView(1).size());
    }
    s.Reset();
    store.Db().Execute("COMMIT");
    return sum;
}

std::vector<std::string> Words(size_t count) {
    static const char* kSearched[] = {"tiskárna", "ovladač", "Šumava", "xylofon",  "paměť",
                                      "zdravím",  "překlad", "účet",   "kódování", "zebra"};
    std::vector<std::string> words;
    for (size_t i = 0; i < count; ++i) words.push_back(FromUtf8(kSearched[i]));
    return words;
}

int32_t Search(tolvaro::search::SearchState& state, tolvaro::store::MessageStore& store,
               tolvaro::store::TableCursor& cursor, const std::vector<std::string>& words) {
    tolvaro::search::TSearchRequest request;
    for (const std::string& w : words) {
        if (!request.Expression.empty()) request.Expression += " OR ";
        request.Expression += w;
    }
    return tolvaro::search::SearchMessages(state, request, store, cursor, {}).found;
}

// grep over the text file; returns its exit status (0 when it counted matches).
int Grep(const std::string& textPath, const std::vector<std::string>& words) {
    std::string command = "LC_ALL=C grep -c -i -F";
    for (const std::string& w : words) command.append(" -e '").append(w).append("'");
    // Not to /dev/null: GNU grep then stops at the first match, as with -q.
    command.append(" '").append(textPath).append("' > '").append(textPath).append(".count'");
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main() {
    const char* rowsText = std::getenv("TOLVARO_BENCH_ROWS");
    const int64_t rows = rowsText != nullptr ? std::max(1000LL, std::atoll(rowsText)) : 200000;
    const fs::path dir = std::getenv("TOLVARO_BENCH_DIR") != nullptr
                             ? fs::path(std::getenv("TOLVARO_BENCH_DIR"))
                             : fs::temp_directory_path();
    const std::string stem = "tolvaro-search-bench-" + std::to_string(::getpid());
    const std::string dbPath = (dir / (stem + ".db")).string();
    const std::string textPath = (dir / (stem + ".txt")).string();

    std::printf("Machine: %u hardware threads, %s\n", std::thread::hardware_concurrency(),
                CpuModel().c_str());
    const double fill = Best(1, [&] { Fill(dbPath, textPath, rows); });
    const int64_t bytes = static_cast<int64_t>(fs::file_size(textPath)) - 2 * rows;
    std::printf("Rows: %lld, SUBJECT + MAIL %.1f MB, filled in %.1f s\n\n",
                static_cast<long long>(rows), static_cast<double>(bytes) / 1e6, fill);

    auto store = tolvaro::store::MessageStore::Open(dbPath);
    tolvaro::store::TableCursor cursor;
    cursor.Open(store, tolvaro::store::SortOrder::ById);
    tolvaro::search::SearchState state;

    const double floorScan = Best(3, [&] { FloorScan(store); });
    const double floorById = Best(3, [&] { FloorById(store, cursor); });
    std::printf("| Case-insensitive, %lld messages | s | MB/s | x floor (scan) |\n",
                static_cast<long long>(rows));
    std::printf("|---|---:|---:|---:|\n");
    const auto line = [&](const std::string& what, double seconds) {
        std::printf("| %s | %.3f | %.0f | %.2f |\n", what.c_str(), seconds,
                    static_cast<double>(bytes) / 1e6 / seconds, floorScan / seconds);
        std::fflush(stdout);
    };
    line("floor: SQLite table scan of SUBJECT, MAIL", floorScan);
    line("floor: SQLite lookup by ID in cursor order", floorById);
    for (const size_t count : {1u, 3u, 10u}) {
        const std::vector<std::string> words = Words(count);
        int32_t found = 0;
        const double search = Best(3, [&] { found = Search(state, store, cursor, words); });
        line("search run, " + std::to_string(count) + " word(s), " + std::to_string(found) +
                 " found",
             search);
        const double grep = Best(3, [&] { Grep(textPath, words); });
        line("grep -c -i -F, " + std::to_string(count) + " word(s)", grep);
    }

    cursor.Close();
    if (std::getenv("TOLVARO_BENCH_KEEP") == nullptr) {
        fs::remove(dbPath);
        fs::remove(textPath);
        fs::remove(textPath + ".count");
    }
    return 0;
}
