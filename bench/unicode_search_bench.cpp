// The search over one corpus stored twice: in code page 1250 (format 3) and in UTF-8 (format 4),
// where every text is folded by unicode::FoldInto before the matcher reads it, instead of being
// read through the code page's byte table.
//   - the scan (IndexUse::Never), case-insensitive, subject too, for one word, three words and
//     two words that occur nowhere (which reads every byte), under each of the four option sets:
//     the two formats taken in turns, the best of several runs, wall-clock and processor
//     seconds, and the ratio of format 4's time to format 3's (goal: at most 1.2);
//   - allocations a message of a format-4 scan (goal: none once the buffers fit);
//   - the substring index of each: the build's time and the index's size; a selective search
//     through it in both;
//   - the scan of format 4, case ignored, against rg -c -i -F and grep -c -i -F over the same
//     texts (each subject and text on lines of their own) as one file, in a UTF-8 locale, which
//     read every byte once but judge no message; rg only when it is installed. Run the whole
//     benchmark under taskset -c 0,1 for the figures of two processors.
// The corpus: synthetic Czech list messages (subjects of 2 to 5 words, texts of 500 to 3,000
// bytes in lines, some quoted), of words with and without diacritics, the same characters in both
// files.
//
// Environment: TOLVARO_BENCH_ROWS (default 100000), TOLVARO_BENCH_DIR (default: the system's
// temporary directory), TOLVARO_BENCH_RUNS (default 5).

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Timing.h"
#include "core/search/SearchRun.h"
#include "core/store/MessageCursor.h"
#include "core/store/MessageStore.h"
#include "core/store/StoreFormat.h"
#include "core/store/SubstringIndex.h"
#include "core/util/TextEncoding.h"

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
using tolvaro::TextEncoding;
using tolvaro::bench::Time;
using tolvaro::bench::Timed;
using tolvaro::search::IndexUse;
using tolvaro::store::MessageStore;

constexpr const char* kWords[] = {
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

// The corpus in UTF-8; one in 500 messages holds the rare word of the index's search.
class Corpus {
  public:
    Message Next(int64_t n) {
        Message m;
        for (size_t i = 0, count = 2 + Pick(4); i < count; ++i) {
            if (i > 0) m.subject += ' ';
            m.subject += kWords[Pick(std::size(kWords))];
        }
        m.author = "Jan Novák " + std::to_string(Pick(2000));
        m.date = "Mon, 1 Jan 2003 " + std::to_string(n);
        const size_t size = 500 + Pick(2500);
        if (n % 500 == 0) m.mail += "Vzácný xylofon\r\n";
        while (m.mail.size() < size) {
            std::string line = Pick(5) == 0 ? "> " : "";
            while (line.size() < 60 + Pick(15)) {
                line += kWords[Pick(std::size(kWords))];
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
};

// Fills a store of the format with the corpus, and the text file, when named, with each
// subject and text on lines of their own. Returns the bytes of SUBJECT and MAIL.
int64_t Fill(const std::string& path, int32_t format, int64_t rows,
             const std::string& textPath = {}) {
    std::ofstream text;
    if (!textPath.empty()) text.open(textPath, std::ios::binary);
    MessageStore::Create(path, format);
    MessageStore store = MessageStore::Open(path);
    const TextEncoding encoding = store.Texts();
    tolvaro::store::MessageWriter writer(store);
    Corpus corpus;
    int64_t bytes = 0;
    for (int64_t n = 1; n <= rows; ++n) {
        const Message m = corpus.Next(n);
        const std::string subject = tolvaro::text::FromUtf8(m.subject, encoding);
        const std::string mail = tolvaro::text::FromUtf8(m.mail, encoding);
        writer.Insert(subject, tolvaro::text::FromUtf8(m.author, encoding), m.date, mail);
        bytes += static_cast<int64_t>(subject.size() + mail.size());
        if (text.is_open()) text << subject << '\n' << mail << '\n';
        if (n % 10000 == 0) writer.Commit();
    }
    writer.Commit();
    return bytes;
}

std::string CpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    }
    return "unknown";
}

struct Side {
    explicit Side(const std::string& path) : store(MessageStore::Open(path)) {
        cursor.Open(store, tolvaro::store::SortOrder::ById);
    }
    MessageStore store;
    tolvaro::store::MessageCursor cursor;
    tolvaro::search::SearchState state;

    int32_t Search(const std::vector<std::string>& utf8Words, bool caseSensitive,
                   bool ignoreDiacritics, IndexUse use) {
        tolvaro::search::SearchRequest request;
        request.CaseSensitive = caseSensitive;
        request.IgnoreDiacritics = ignoreDiacritics;
        for (const std::string& w : utf8Words) {
            if (!request.Expression.empty()) request.Expression += " OR ";
            request.Expression += tolvaro::text::FromUtf8(w, store.Texts());
        }
        state.indexUse = use;
        return tolvaro::search::SearchMessages(state, request, store, cursor, {}).found;
    }
};

// A text search tool over the text file, counting matching lines, case ignored, in a UTF-8
// locale; false when it did not run as asked (exit status 2: a bad pattern, no such file).
bool Count(const char* tool, const std::string& textPath, const std::vector<std::string>& words) {
    std::string command = "LC_ALL=C.UTF-8 ";
    command.append(tool).append(" -c -i -F");
    for (const std::string& w : words) command.append(" -e '").append(w).append("'");
    // Not to /dev/null: GNU grep then stops at the first match, as with -q.
    command.append(" '").append(textPath).append("' > '").append(textPath).append(".count'");
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) <= 1;
}

bool Installed(const char* tool) {
    const std::string command = std::string("command -v ") + tool + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

struct Best {
    Timed times{1e300, 1e300};
    void Take(const Timed& t) {
        if (t.wall < times.wall) times = t;
    }
};

}  // namespace

int main() {
    const char* rowsText = std::getenv("TOLVARO_BENCH_ROWS");
    const int64_t rows = rowsText != nullptr ? std::max(1000LL, std::atoll(rowsText)) : 100000;
    const char* runsText = std::getenv("TOLVARO_BENCH_RUNS");
    const int runs = runsText != nullptr ? std::max(1, std::atoi(runsText)) : 5;
    const fs::path dir = std::getenv("TOLVARO_BENCH_DIR") != nullptr
                             ? fs::path(std::getenv("TOLVARO_BENCH_DIR"))
                             : fs::temp_directory_path();
    const std::string stem = "tolvaro-unicode-search-bench-" + std::to_string(::getpid());
    const std::string cpPath = (dir / (stem + "-3.db")).string();
    const std::string utfPath = (dir / (stem + "-4.db")).string();
    const std::string textPath = (dir / (stem + "-4.txt")).string();

    std::printf("Machine: %u hardware threads, %s\n", std::thread::hardware_concurrency(),
                CpuModel().c_str());
    const int64_t cpBytes = Fill(cpPath, tolvaro::store::kFirstFormatKeepingMailWhole, rows);
    const int64_t utfBytes = Fill(utfPath, tolvaro::store::kFirstFormatInUnicode, rows, textPath);
    std::printf("Rows: %lld; SUBJECT + MAIL: format 3 %.1f MB, format 4 %.1f MB\n\n",
                static_cast<long long>(rows), static_cast<double>(cpBytes) / 1e6,
                static_cast<double>(utfBytes) / 1e6);

    Side cp(cpPath);
    Side utf(utfPath);
    const struct {
        const char* name;
        std::vector<std::string> words;
    } cases[] = {
        {"1 word", {"tiskárna"}},
        {"3 words", {"tiskárna", "ovladač", "Šumava"}},
        {"2 absent words", {"xylofonek", "zebra"}},
    };
    const struct {
        const char* name;
        bool caseSensitive, ignoreDiacritics;
    } options[] = {{"case ignored", false, false},
                   {"case and diacritics ignored", false, true},
                   {"case counts", true, false},
                   {"case counts, diacritics ignored", true, true}};

    std::printf(
        "| Scan (no index), %lld messages | found | format 3 s | format 4 s | format 4 / 3 "
        "(<= 1.2) | format 3 processor s | format 4 processor s | processor 4 / 3 |\n",
        static_cast<long long>(rows));
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const auto& c : cases) {
        for (const auto& o : options) {
            Best a, b;
            int32_t foundA = 0, foundB = 0;
            for (int i = 0; i < runs; ++i) {
                a.Take(Time([&] {
                    foundA =
                        cp.Search(c.words, o.caseSensitive, o.ignoreDiacritics, IndexUse::Never);
                }));
                b.Take(Time([&] {
                    foundB =
                        utf.Search(c.words, o.caseSensitive, o.ignoreDiacritics, IndexUse::Never);
                }));
            }
            std::printf("| %s, %s | %d%s | %.3f | %.3f | %.2f | %.3f | %.3f | %.2f |\n", c.name,
                        o.name, foundA, foundA == foundB ? "" : " (format 4 differs!)",
                        a.times.wall, b.times.wall, b.times.wall / a.times.wall, a.times.processor,
                        b.times.processor, b.times.processor / a.times.processor);
            std::fflush(stdout);
        }
    }

    // Against the tools, case ignored: the tools take their turns with the run.
    const bool rg = Installed("rg");
    std::printf(
        "\n| Format 4 against the tools, case ignored, %lld messages | run s | rg -i s | grep -i s "
        "| rg / run | grep / run | run processor s |\n|---|---:|---:|---:|---:|---:|---:|\n",
        static_cast<long long>(rows));
    for (const auto& c : cases) {
        Best run, rgTime, grepTime;
        bool rgRan = rg, grepRan = true;
        for (int i = 0; i < runs; ++i) {
            run.Take(Time([&] { utf.Search(c.words, false, false, IndexUse::Never); }));
            if (rgRan) rgTime.Take(Time([&] { rgRan = Count("rg", textPath, c.words); }));
            grepTime.Take(Time([&] { grepRan = grepRan && Count("grep", textPath, c.words); }));
        }
        const auto cell = [](bool ran, double value) {
            char text[32] = "-";
            if (ran) std::snprintf(text, sizeof text, "%.3f", value);
            return std::string(text);
        };
        std::printf(
            "| %s | %.3f | %s | %s | %s | %s | %.3f |\n", c.name, run.times.wall,
            cell(rgRan, rgTime.times.wall).c_str(), cell(grepRan, grepTime.times.wall).c_str(),
            cell(rgRan, rgTime.times.wall / run.times.wall).c_str(),
            cell(grepRan, grepTime.times.wall / run.times.wall).c_str(), run.times.processor);
        std::fflush(stdout);
    }
    if (!rg) std::printf("\n(rg is not installed: no rg figures.)\n");

    for (Side* side : {&cp, &utf}) {
        side->Search({"tiskárna"}, false, true, IndexUse::Never);
        const int64_t before = gAllocations.load();
        side->Search({"tiskárna"}, false, true, IndexUse::Never);
        std::printf("\nAllocations a message, format %d, diacritics ignored: %.4f",
                    side == &cp ? 3 : 4,
                    static_cast<double>(gAllocations.load() - before) / static_cast<double>(rows));
    }
    std::printf("\n\n| Substring index | format 3 | format 4 | 4 / 3 |\n|---|---:|---:|---:|\n");
    const Timed buildCp = Time([&] { tolvaro::store::BuildSubstringIndex(cp.store, {}); });
    const Timed buildUtf = Time([&] { tolvaro::store::BuildSubstringIndex(utf.store, {}); });
    const double sizeCp =
        static_cast<double>(tolvaro::store::SubstringIndexSize(cp.store.Db())) / 1e6;
    const double sizeUtf =
        static_cast<double>(tolvaro::store::SubstringIndexSize(utf.store.Db())) / 1e6;
    std::printf("| build, s | %.2f | %.2f | %.2f |\n", buildCp.wall, buildUtf.wall,
                buildUtf.wall / buildCp.wall);
    std::printf("| build, processor s | %.2f | %.2f | %.2f |\n", buildCp.processor,
                buildUtf.processor, buildUtf.processor / buildCp.processor);
    std::printf("| size, MB | %.1f | %.1f | %.2f |\n", sizeCp, sizeUtf, sizeUtf / sizeCp);
    std::printf("| size / SUBJECT + MAIL | %.2f | %.2f | |\n",
                sizeCp / (static_cast<double>(cpBytes) / 1e6),
                sizeUtf / (static_cast<double>(utfBytes) / 1e6));
    // The first query of a UTF-8 word also finds the characters composition may join (once a
    // process).
    const Timed firstQuery =
        Time([] { tolvaro::store::IndexQuery::Word("xylofon", TextEncoding::Utf8); });
    Best selectiveCp, selectiveUtf;
    int32_t foundCp = 0, foundUtf = 0;
    for (int i = 0; i < runs; ++i) {
        selectiveCp.Take(
            Time([&] { foundCp = cp.Search({"xylofon"}, false, true, IndexUse::WhenSelective); }));
        selectiveUtf.Take(Time(
            [&] { foundUtf = utf.Search({"xylofon"}, false, true, IndexUse::WhenSelective); }));
    }
    std::printf("| search through it, \"xylofon\" (%d and %d found), s | %.4f | %.4f | %.2f |\n",
                foundCp, foundUtf, selectiveCp.times.wall, selectiveUtf.times.wall,
                selectiveUtf.times.wall / selectiveCp.times.wall);
    std::printf("\nFirst UTF-8 query word of the process: %.1f ms\n", firstQuery.wall * 1e3);

    cp.cursor.Close();
    utf.cursor.Close();
    for (const std::string& path : {cpPath, utfPath}) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path + suffix);
    }
    fs::remove(textPath);
    fs::remove(textPath + ".count");
    return 0;
}
