// The message store at scale: fills a database with a synthetic discussion-list corpus through
// MessageWriter, as the import does, then opens the viewer's cursor on it.
//
// What it prints:
//   - the cost of one imported message (duplicate check + insert, and the commits) in a table of
//     about 10,000 rows and in one of about the full count, side by side, and their ratio: the
//     duplicate check and the index upkeep must not grow much with the table. The two tables
//     take turns, 1000 messages at a time, so the machine's other work weighs on both alike;
//   - the same with a commit every 51 messages, the import's progress cadence;
//   - opening the cursor in ID and in subject order, and going to the last row with a screen
//     of grid rows and the message shown, each also as a multiple of a yardstick measured in the
//     same run (std::sort of as many random IDs as the table has rows), so that runs on
//     different machines compare.
// Then Google Benchmark times single cursor operations on the finished table.
//
// Environment: TOLVARO_BENCH_ROWS (default 1000000, at least 4000), TOLVARO_BENCH_DIR (default:
// the system's temporary directory; the database needs about 2.8 KB a row), TOLVARO_BENCH_KEEP=1
// keeps the large database. Arguments are Google Benchmark's own (--benchmark_filter=none skips
// that part).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/store/MessageCursor.h"
#include "core/store/MessageStore.h"
#include "core/util/Cp1250.h"

namespace {

namespace fs = std::filesystem;
using tolvaro::store::MessageCursor;
using tolvaro::store::MessageStore;
using tolvaro::store::MessageWriter;
using tolvaro::store::SortOrder;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// ---------------------------------------------------------------------------------------------
// Synthetic corpus: a Czech discussion list. Threads keep their subject (the import strips the
// reply prefixes), a few subjects recur across threads, authors post with a skewed frequency,
// dates advance, bodies are 0.5 to 3 KB of CR LF lines, replies quote their parent.

constexpr const char* kWordsUtf8[] = {
    "konference",  "dotaz",      "problém",  "tiskárna",  "síť",       "ovladač",  "instalace",
    "Linux",       "nefunguje",  "pomoc",    "prosím",    "zpráva",    "pošta",    "soubor",
    "čeština",     "klávesnice", "písmo",    "kódování",  "počítač",   "disk",     "paměť",
    "zdroj",       "výkon",      "chyba",    "otázka",    "řešení",    "návod",    "nabídka",
    "prodám",      "koupím",     "sraz",     "schůzka",   "přednáška", "program",  "verze",
    "aktualizace", "jádro",      "modul",    "překlad",   "účet",      "heslo",    "přístup",
    "server",      "klient",     "databáze", "tabulka",   "anketa",    "výsledky", "zkušenosti",
    "doporučení",  "recenze",    "oprava",   "záruka",    "cena",      "levně",    "rychle",
    "nový",        "starý",      "další",    "první",     "poslední",  "český",    "velký",
    "malý",        "dobrý",      "špatný",   "žádný",     "všechno",   "něco",     "když",
    "protože",     "ale",        "nebo",     "také",      "ještě",     "už",       "jenom",
    "myslím",      "vím",        "zkusil",   "zkusila",   "funguje",   "pomohlo",  "děkuji",
    "zdravím",     "ahoj",       "díky",     "pozdrav",   "vlákno",    "odpověď",  "příloha",
    "obrázek",     "síťovka",    "modem",    "připojení", "rychlost",  "Praha",    "Brno",
    "Ostrava",     "víkend",     "středa",   "čtvrtek",   "pátek",     "ráno",     "večer",
    "úterý",       "kniha",      "článek",   "stránka",   "odkaz",     "adresa",   "telefon",
    "ůl",          "Řecko",      "Žďár",     "Šumava",    "Čechy",     "Ústí",     "ďábel"};
constexpr const char* kCommonSubjectsUtf8[] = {"Dotaz", "Pomoc", "Problém", "Prosba",
                                               "",      "Re",    "Test",    "Nabídka"};
constexpr const char* kFirstNamesUtf8[] = {
    "Jan",   "Petr",  "Pavel", "Jiří",  "Josef", "Tomáš",  "Martin",   "Lukáš", "Jakub",  "Ondřej",
    "Marie", "Jana",  "Eva",   "Hana",  "Anna",  "Lenka",  "Kateřina", "Lucie", "Věra",   "Zdeňka",
    "Karel", "Miloš", "Radek", "Roman", "Šimon", "Žaneta", "Ivana",    "Alena", "Michal", "David"};
constexpr const char* kSurnamesUtf8[] = {
    "Novák",   "Svoboda",    "Novotný",  "Dvořák",   "Černý",   "Procházka", "Kučera",   "Veselý",
    "Horák",   "Němec",      "Marek",    "Pospíšil", "Hájek",   "Jelínek",   "Král",     "Růžička",
    "Beneš",   "Fiala",      "Sedláček", "Doležal",  "Zeman",   "Kolář",     "Navrátil", "Čermák",
    "Vaněk",   "Urban",      "Blažek",   "Kříž",     "Kovář",   "Bartoš",    "Vlček",    "Polák",
    "Musil",   "Kopecký",    "Šimek",    "Konečný",  "Malý",    "Holub",     "Štěpánek", "Kadlec",
    "Žák",     "Říha",       "Ševčík",   "Ťoupalík", "Ďurica",  "Ondráček",  "Vávra",    "Bureš",
    "Matějka", "Havlíček",   "Slanina",  "Kubíček",  "Hrubý",   "Mach",      "Pokorný",  "Šťastný",
    "Toman",   "Kratochvíl", "Bláha",    "Jireš",    "Moravec", "Staněk",    "Dušek",    "Krejčí",
    "Hrdina",  "Tichý",      "Vlach"};
constexpr const char* kDomains[] = {"seznam.cz", "centrum.cz", "email.cz",  "volny.cz",
                                    "post.cz",   "atlas.cz",   "gmail.com", "quick.cz"};

class Corpus {
  public:
    struct Message {
        std::string subject, author, date, mail;
    };

    explicit Corpus(uint64_t seed) : random_(seed) {
        for (const char* w : kWordsUtf8) words_.push_back(tolvaro::cp1250::FromUtf8(w));
        for (const char* s : kCommonSubjectsUtf8) common_.push_back(tolvaro::cp1250::FromUtf8(s));
        constexpr int kAuthors = 2000;
        for (int i = 0; i < kAuthors; ++i) {
            const std::string first = kFirstNamesUtf8[Pick(std::size(kFirstNamesUtf8))];
            const std::string last = kSurnamesUtf8[Pick(std::size(kSurnamesUtf8))];
            const std::string mail = Ascii(tolvaro::cp1250::FromUtf8(first)) + "." +
                                     Ascii(tolvaro::cp1250::FromUtf8(last)) + std::to_string(i) +
                                     "@" + kDomains[Pick(std::size(kDomains))];
            authors_.push_back(tolvaro::cp1250::FromUtf8(first + " " + last) + " <" + mail + ">");
        }
    }

    Message Next() {
        Message m;
        const bool reply = !threads_.empty() && Chance(0.7);
        if (reply) {
            // Recent threads get most replies.
            const size_t back = Skewed(std::min<size_t>(threads_.size(), 200));
            m.subject = threads_[threads_.size() - 1 - back];
        } else {
            m.subject = Chance(0.04) ? common_[Pick(common_.size())] : NewSubject();
            threads_.push_back(m.subject);
            if (threads_.size() > 5000) threads_.erase(threads_.begin(), threads_.begin() + 1000);
        }
        m.author = authors_[Skewed(authors_.size())];
        clock_ += 30 + Pick(900);
        m.date = Date(clock_);
        m.mail = Body(reply);
        return m;
    }

  private:
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
    // Mostly small values: a few authors write most, recent threads get most replies.
    size_t Skewed(size_t n) {
        const double u = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
        return std::min(n - 1, static_cast<size_t>(n * u * u * u));
    }

    static std::string Ascii(const std::string& cp1250) {
        std::string out = tolvaro::cp1250::FoldDiacritics(cp1250);
        std::transform(out.begin(), out.end(), out.begin(), [](char c) {
            return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        });
        return out;
    }

    std::string NewSubject() {
        std::string s;
        const size_t count = 2 + Pick(4);
        for (size_t i = 0; i < count; ++i) {
            if (i > 0) s += ' ';
            s += words_[Pick(words_.size())];
        }
        if (Chance(0.2)) {
            s += ' ';
            s += std::to_string(Pick(2000));
        }
        s[0] = static_cast<char>(tolvaro::cp1250::UpperByte(static_cast<unsigned char>(s[0])));
        if (s.size() > 50) s.resize(50);
        return s;
    }

    static std::string Date(int64_t seconds) {
        static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        const std::time_t t = static_cast<std::time_t>(seconds);
        std::tm tm{};
        gmtime_r(&t, &tm);
        char text[64];
        std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d +0100", kDays[tm.tm_wday],
                      tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                      tm.tm_sec);
        return text;
    }

    std::string Body(bool reply) {
        const size_t size = 500 + Pick(2500);
        std::string body;
        body.reserve(size + 100);
        size_t quoted = reply ? 2 + Pick(6) : 0;
        while (body.size() < size) {
            std::string line = quoted > 0 ? "> " : "";
            if (quoted > 0) --quoted;
            while (line.size() < 60 + Pick(15)) {
                if (!line.empty() && line != "> ") line += ' ';
                line += words_[Pick(words_.size())];
            }
            body += line;
            body += "\r\n";
            if (Chance(0.1)) body += "\r\n";
        }
        return body;
    }

    std::mt19937_64 random_;
    std::vector<std::string> words_, common_, authors_, threads_;
    int64_t clock_ = 883612800;  // 1 January 1998
};

// ---------------------------------------------------------------------------------------------

int64_t RowsWanted() {
    const char* text = std::getenv("TOLVARO_BENCH_ROWS");
    const int64_t rows = text != nullptr ? std::atoll(text) : 1000000;
    return std::max<int64_t>(rows, 4000);
}

std::string CpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    }
    return "unknown";
}

// Adds messages to one store as the import does: a duplicate check for every message, an insert
// for every new one, a commit after every so many inserts and at the end of every run.
class Filler {
  public:
    Filler(MessageStore& store, uint64_t seed) : store_(store), corpus_(seed), random_(seed) {}

    // Seconds spent in the writer: in the duplicate checks and inserts, and in the commits.
    struct Cost {
        double checkInsert = 0;
        double commit = 0;
        double All() const { return checkInsert + commit; }
    };

    // One run of `inserts` new messages.
    Cost Run(int64_t inserts, int64_t commitEvery) {
        MessageWriter writer(store_);
        Clock::duration checkInsert{}, commit{};
        int64_t added = 0;
        while (added < inserts) {
            // About one message in a hundred comes again, as when overlapping archives are
            // imported; it is checked and skipped.
            const bool again = !recent_.empty() && resubmit_(random_);
            const Corpus::Message m = again ? recent_[random_() % recent_.size()] : corpus_.Next();
            const Clock::time_point start = Clock::now();
            if (writer.IsDuplicate(m.subject, m.author, m.date)) {
                ++duplicates_;
            } else {
                writer.Insert(m.subject, m.author, m.date, m.mail);
                ++added;
            }
            const Clock::time_point done = Clock::now();
            checkInsert += done - start;
            if (added % commitEvery == 0) {
                writer.Commit();
                commit += Clock::now() - done;
            }
            if (!again) Remember(m);
        }
        const Clock::time_point start = Clock::now();
        writer.Commit();
        commit += Clock::now() - start;
        count_ += added;
        return {Seconds(checkInsert), Seconds(commit)};
    }

    void FillTo(int64_t rows) {
        while (count_ < rows) Run(std::min<int64_t>(rows - count_, 100000), 1000);
    }

    int64_t Count() const { return count_; }
    int64_t Duplicates() const { return duplicates_; }

  private:
    void Remember(const Corpus::Message& m) {
        if (recent_.size() < 1000) {
            recent_.push_back(m);
        } else {
            recent_[random_() % recent_.size()] = m;
        }
    }

    MessageStore& store_;
    Corpus corpus_;
    std::mt19937_64 random_;
    std::bernoulli_distribution resubmit_{0.01};
    std::vector<Corpus::Message> recent_;
    int64_t count_ = 0;
    int64_t duplicates_ = 0;
};

// The cost per inserted message in a small and in a large table, measured in alternating runs of
// 1000 messages, so that whatever else the machine does meanwhile weighs on both alike.
struct SideBySide {
    Filler::Cost small, large;  // per inserted message
};

SideBySide Alternate(Filler& small, Filler& large, int64_t inserts, int64_t commitEvery) {
    constexpr int64_t kRun = 1000;
    SideBySide sum;
    for (int64_t done = 0; done < inserts; done += kRun) {
        for (auto [filler, cost] : {std::pair{&small, &sum.small}, std::pair{&large, &sum.large}}) {
            const Filler::Cost run = filler->Run(kRun, commitEvery);
            cost->checkInsert += run.checkInsert;
            cost->commit += run.commit;
        }
    }
    const double n = static_cast<double>(inserts);
    for (Filler::Cost* cost : {&sum.small, &sum.large}) {
        cost->checkInsert /= n;
        cost->commit /= n;
    }
    return sum;
}

double SortYardstick(int64_t n) {
    std::mt19937 random(3);
    std::vector<int32_t> ids(static_cast<size_t>(n));
    for (auto& id : ids) id = static_cast<int32_t>(random() & 0x7fffffff);
    const Clock::time_point start = Clock::now();
    std::sort(ids.begin(), ids.end());
    benchmark::DoNotOptimize(ids.data());
    return Seconds(Clock::now() - start);
}

template <typename F>
double Time(F&& work) {
    const Clock::time_point start = Clock::now();
    work();
    return Seconds(Clock::now() - start);
}

// The finished table, shared with the Google Benchmark cases.
MessageStore* g_store = nullptr;
std::vector<std::string> g_subjectKeys;

void BM_FindNearestSubject(benchmark::State& state) {
    MessageCursor cursor;
    cursor.Open(*g_store, SortOrder::BySubject);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cursor.FindNearest(g_subjectKeys[i++ % g_subjectKeys.size()]));
    }
}
BENCHMARK(BM_FindNearestSubject)->Unit(benchmark::kMicrosecond);

void BM_FindNearestId(benchmark::State& state) {
    MessageCursor cursor;
    cursor.Open(*g_store, static_cast<SortOrder>(state.range(0)));
    std::mt19937 random(5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            cursor.FindNearest(static_cast<int32_t>(random() % cursor.RecordCount())));
    }
}
BENCHMARK(BM_FindNearestId)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A grid screen of 40 rows at a random place: mostly cache misses.
void BM_GridScreenRandom(benchmark::State& state) {
    MessageCursor cursor;
    cursor.Open(*g_store, SortOrder::BySubject);
    std::mt19937 random(9);
    for (auto _ : state) {
        const int32_t top = static_cast<int32_t>(random() % (cursor.RecordCount() - 40));
        for (int32_t row = top; row < top + 40; ++row) benchmark::DoNotOptimize(cursor.RowAt(row));
    }
}
BENCHMARK(BM_GridScreenRandom)->Unit(benchmark::kMicrosecond);

// Arrow-down through the grid: one move, the visible rows from the cache, the message.
void BM_ScrollOneRow(benchmark::State& state) {
    MessageCursor cursor;
    cursor.Open(*g_store, SortOrder::BySubject);
    for (auto _ : state) {
        cursor.Next();
        if (cursor.AtEnd()) cursor.First();
        const int32_t top = std::max(0, cursor.Position() - 20);
        for (int32_t row = top; row < std::min(top + 40, cursor.RecordCount()); ++row) {
            benchmark::DoNotOptimize(cursor.RowAt(row));
        }
        benchmark::DoNotOptimize(cursor.Current().mail.size());
    }
}
BENCHMARK(BM_ScrollOneRow)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const int64_t rows = RowsWanted();
    const int64_t window = std::min<int64_t>(10000, rows / 4);
    const fs::path dir = std::getenv("TOLVARO_BENCH_DIR") != nullptr
                             ? fs::path(std::getenv("TOLVARO_BENCH_DIR"))
                             : fs::temp_directory_path();
    const fs::path path = dir / ("tolvaro-bench-" + std::to_string(::getpid()) + ".db");
    const bool keep = std::getenv("TOLVARO_BENCH_KEEP") != nullptr;

    std::printf("Machine: %u hardware threads, %s\n", std::thread::hardware_concurrency(),
                CpuModel().c_str());
    std::printf("Database: %s\n\n", path.c_str());
    std::fflush(stdout);

    const fs::path smallPath = dir / ("tolvaro-bench-" + std::to_string(::getpid()) + "-small.db");
    MessageStore::Create(path.string());
    MessageStore::Create(smallPath.string());
    std::optional<MessageStore> opened = MessageStore::Open(path.string());
    std::optional<MessageStore> openedSmall = MessageStore::Open(smallPath.string());
    MessageStore& store = *opened;
    Filler large(store, 42);
    Filler small(*openedSmall, 4242);

    const double fillSeconds = Time([&] { large.FillTo(rows - window); });
    small.FillTo(window / 2);
    // The small table grows from 5,000 to 15,000 rows, the large one to the full count.
    const int64_t smallAt = small.Count() + window / 2;
    const int64_t largeAt = large.Count() + window / 2;
    const SideBySide batch = Alternate(small, large, window, 1000);
    const SideBySide cadence = Alternate(small, large, window, 51);
    const int64_t total = large.Count();
    const double yardstick = SortYardstick(total);

    MessageCursor cursor;
    const double openById = Time([&] { cursor.Open(store, SortOrder::ById); });
    const double openBySubject = Time([&] { cursor.Open(store, SortOrder::BySubject); });
    const double toLast = Time([&] {
        cursor.Last();
        for (int32_t row = cursor.RecordCount() - 40; row < cursor.RecordCount(); ++row) {
            benchmark::DoNotOptimize(cursor.RowAt(row));
        }
        benchmark::DoNotOptimize(cursor.Current().mail.size());
    });
    std::vector<int32_t> found;
    for (int32_t id = 1; id <= total; id += 100) found.push_back(id);
    const double openFiltered = Time([&] {
        cursor.SetFilter(
            [&found](int32_t id) { return std::binary_search(found.begin(), found.end(), id); });
        cursor.Open(store, SortOrder::BySubject);
    });
    const int32_t filteredCount = cursor.RecordCount();
    cursor.SetFilter({});
    const double count = Time([&] { benchmark::DoNotOptimize(store.CountRecords()); });

    const auto us = [](double s) { return s * 1e6; };
    const auto ms = [](double s) { return s * 1e3; };
    std::printf("Rows: %lld inserted (+%lld duplicates offered and skipped), file %.0f MB\n",
                static_cast<long long>(total), static_cast<long long>(large.Duplicates()),
                static_cast<double>(fs::file_size(path)) / 1e6);
    std::printf("Filling the first %lld rows took %.1f s\n\n",
                static_cast<long long>(rows - window), fillSeconds);
    std::printf("| Import, per inserted message | ~%lld rows, us | ~%lld rows, us | ratio |\n",
                static_cast<long long>(smallAt), static_cast<long long>(largeAt));
    std::printf("|---|---:|---:|---:|\n");
    const auto line = [&](const char* what, double small, double large) {
        std::printf("| %s | %.1f | %.1f | %.2f |\n", what, us(small), us(large), large / small);
    };
    line("commit every 1000: duplicate check + insert", batch.small.checkInsert,
         batch.large.checkInsert);
    line("commit every 1000: commits", batch.small.commit, batch.large.commit);
    line("commit every 1000: all", batch.small.All(), batch.large.All());
    line("commit every 51 (10,000 rows later): all", cadence.small.All(), cadence.large.All());
    std::printf("\n");
    std::printf("| Cursor on %lld rows | ms | x yardstick |\n", static_cast<long long>(total));
    std::printf("|---|---:|---:|\n");
    std::printf("| yardstick: std::sort of %lld random int32 | %.1f | 1.00 |\n",
                static_cast<long long>(total), ms(yardstick));
    std::printf("| Open, ID order | %.1f | %.2f |\n", ms(openById), openById / yardstick);
    std::printf("| Open, subject order | %.1f | %.2f |\n", ms(openBySubject),
                openBySubject / yardstick);
    std::printf("| Last + 40 grid rows + current message | %.2f | %.4f |\n", ms(toLast),
                toLast / yardstick);
    std::printf("| Open, subject order, filter of %d IDs | %.1f | %.2f |\n", filteredCount,
                ms(openFiltered), openFiltered / yardstick);
    std::printf("| CountRecords | %.1f | %.2f |\n\n", ms(count), count / yardstick);
    std::fflush(stdout);

    g_store = &store;
    for (int i = 0; i < 64; ++i) {
        const tolvaro::store::MessageRecord row =
            store.Fetch(1 + static_cast<int32_t>((i * 7919) % total));
        g_subjectKeys.push_back(row.subject.substr(0, 3 + i % 10));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    cursor.Close();
    opened.reset();
    openedSmall.reset();
    fs::remove(smallPath);
    if (!keep) fs::remove(path);
    return 0;
}
