// The substring index at scale.
//
// Searches, the build and the size are measured on a corpus of this benchmark's own: messages
// made through MessageWriter (subjects of 3 to 6 words, texts of 100 to 350 words in lines,
// about 1.9 KB), whose filler words are drawn by Zipf's law from 5,000 made-up Czech words, and
// which hold a few real words at fixed rates, so that searches range from selective to
// unselective as in a real archive: "tiskárna" in 3.5 % of the messages, "nastavení" and
// "počítač" in 4 %, "síť" in 3 %, "děkuji" in 40 % (the corpora of the other benchmarks draw
// every word evenly, so every word is in nearly every message there).
//   - the build over the corpus: MB of SUBJECT + MAIL a second, and the index's size against
//     those bytes;
//   - three searches, case-insensitive, subject too, each run by the scan (IndexUse::Never) and
//     as the program runs it (IndexUse::WhenSelective), taken in turns, medians of the
//     wall-clock times; grep -c -i -F over the same bytes written to one file beside them (it
//     reads every byte once, as the scan does, but cannot judge messages: it shows the cost of
//     one pass);
//   - the import of the import benchmark's mailbox (bench/mailbox_generator, seed 2003, the same
//     number of messages) into a plain database and into one that has the index (built while
//     empty), input MB a second, and their ratio.
//
// Environment: TOLVARO_BENCH_ROWS (default 200000), TOLVARO_BENCH_IMPORT_ROWS (the imports'
// messages, default the same), TOLVARO_BENCH_DIR (default: the system's temporary directory),
// TOLVARO_BENCH_RUNS (default 5), TOLVARO_BENCH_KEEP=1 keeps the files and
// reuses kept files of the same number of rows (the corpus is then not made again);
// TOLVARO_BENCH_SEARCH_ONLY=1 with kept files also keeps their index and measures the searches
// alone (set TOLVARO_BENCH_IMPORT_ROWS=1000 to make the imports short); TOLVARO_BENCH_TRIGRAMS=1
// adds what reading each trigram's list of the searched words costs alone. Every search is also
// given in processor time of all the process's threads, which a loaded machine changes little.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Timing.h"
#include "core/import/ImportRun.h"
#include "core/search/IndexPrefilter.h"
#include "core/search/SearchRun.h"
#include "core/settings/ImportRules.h"
#include "core/store/MessageCursor.h"
#include "core/store/MessageStore.h"
#include "core/store/SubstringIndex.h"
#include "core/util/Cp1250.h"
#include "mailbox_generator.h"

namespace {

namespace fs = std::filesystem;
using tolvaro::cp1250::FromUtf8;
using Clock = std::chrono::steady_clock;
using tolvaro::bench::ProcessorSeconds;
using tolvaro::bench::Time;
using tolvaro::bench::Timed;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Bytes this process has had written to storage so far (its own and the system's caching
// aside): what an import costs the disk, which the wall clock of a shared machine hides.
double WrittenMb() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "write_bytes:") return static_cast<double>(value) / 1e6;
    }
    return 0;
}

// Imports the mailbox into a new database; returns the time the import took.
Timed Import(const std::string& dbPath, const std::string& mailbox, bool withIndex) {
    fs::remove(dbPath);
    tolvaro::store::MessageStore::Create(dbPath);
    auto store = tolvaro::store::MessageStore::Open(dbPath);
    if (withIndex) tolvaro::store::BuildSubstringIndex(store, {});
    const double written = WrittenMb();
    const double processor = ProcessorSeconds();
    const auto start = Clock::now();
    tolvaro::store::MessageWriter writer(store);
    tolvaro::import::ImportRequest request;
    request.inputName = mailbox;
    const tolvaro::import::ImportResult result =
        tolvaro::import::RunImport(request, tolvaro::settings::ImportRules{}, writer, {});
    writer.Commit();
    if (result.exit != tolvaro::import::ImportExit::Regular) {
        const std::string why = result.failure ? tolvaro::Describe(*result.failure) : "stopped";
        std::fprintf(stderr, "import failed: %s\n", why.c_str());
        std::exit(1);
    }
    const Timed took{Seconds(start), ProcessorSeconds() - processor};
    std::printf("\nImport %s the index: %.1f MB written to storage\n",
                withIndex ? "with" : "without", WrittenMb() - written);
    if (withIndex) {
        // What the import's many commits left: the index against one built over the same
        // messages at once.
        const auto size = [&] {
            return static_cast<double>(tolvaro::store::SubstringIndexSize(store.Db())) / 1e6;
        };
        const auto chunks = [&] {
            return static_cast<long long>(
                store.Db().QueryInt("SELECT count(*) FROM substring_postings"));
        };
        const double imported = size();
        const long long importedChunks = chunks();
        tolvaro::store::BuildSubstringIndex(store, {});
        std::printf(
            "\nIndex after the import: %.1f MB in %lld chunks; built afresh over the same "
            "messages: %.1f MB in %lld chunks\n",
            imported, importedChunks, size(), chunks());
    }
    return took;
}

// SUBJECT and MAIL of every message, as grep's input; returns their bytes.
int64_t WriteTexts(tolvaro::store::MessageStore& store, const std::string& textPath) {
    std::ofstream text(textPath, std::ios::binary);
    tolvaro::store::Statement rows(store.Db(), "SELECT SUBJECT, MAIL FROM messages");
    int64_t bytes = 0;
    while (rows.Step()) {
        text << rows.ColumnView(0) << "\r\n" << rows.ColumnView(1) << "\r\n";
        bytes += static_cast<int64_t>(rows.ColumnView(0).size() + rows.ColumnView(1).size());
    }
    return bytes;
}

void Grep(const std::string& textPath, const std::vector<std::string>& words) {
    std::string command = "LC_ALL=C grep -c -i -F";
    for (const std::string& w : words) command.append(" -e '").append(w).append("'");
    command.append(" '").append(textPath).append("' > '").append(textPath).append(".count'");
    if (std::system(command.c_str()) < 0) std::exit(1);
}

// Made-up words of two to four Czech syllables, and real words at fixed rates.
class Corpus {
  public:
    Corpus() {
        static const char* kSyllablesUtf8[] = {
            "ka", "po", "ně", "tý", "ři", "ch", "stř", "la",  "do", "ma", "vé", "ku", "zá", "bo",
            "ře", "ší", "ny", "tr", "če", "hu", "pa",  "le",  "mí", "ro", "su", "ve", "ží", "ja",
            "no", "ti", "dů", "sa", "be", "ko", "ze",  "pří", "ví", "to", "ra", "mů"};
        std::vector<std::string> syllables;
        for (const char* s : kSyllablesUtf8) syllables.push_back(FromUtf8(s));
        std::mt19937_64 random(11);
        for (int i = 0; i < 5000; ++i) {
            std::string word;
            for (size_t n = 2 + random() % 3; n > 0; --n)
                word += syllables[random() % syllables.size()];
            words_.push_back(word);
            weight_ += 1.0 / (i + 1);
            cumulative_.push_back(weight_);
        }
        for (const auto& [word, rate] : kRated) rated_.push_back({FromUtf8(word), rate});
    }

    void Next(int64_t n, std::string& subject, std::string& mail) {
        subject.clear();
        mail.clear();
        for (size_t i = 0, count = 3 + Pick(4); i < count; ++i) {
            if (i > 0) subject += ' ';
            subject += Filler();
        }
        std::vector<std::string> body;
        for (size_t i = 0, count = 100 + Pick(251); i < count; ++i) body.push_back(Filler());
        for (const auto& [word, rate] : rated_) {
            if (std::uniform_real_distribution<double>(0, 1)(random_) < rate)
                body[Pick(body.size())] = word;
        }
        for (size_t i = 0; i < body.size(); ++i) {
            if (i % 10 == 0 && i > 0)
                mail += Pick(5) == 0 ? "\r\n> " : "\r\n";
            else if (i > 0)
                mail += ' ';
            mail += body[i];
        }
        mail += "\r\n-- \r\nautor " + std::to_string(n % 997) + "\r\n";
    }

  private:
    static constexpr std::pair<const char*, double> kRated[] = {{"tiskárna", 0.035},
                                                                {"nastavení", 0.04},
                                                                {"počítač", 0.04},
                                                                {"síť", 0.03},
                                                                {"děkuji", 0.40}};

    const std::string& Filler() {
        const double at = std::uniform_real_distribution<double>(0, weight_)(random_);
        const size_t i = static_cast<size_t>(
            std::lower_bound(cumulative_.begin(), cumulative_.end(), at) - cumulative_.begin());
        return words_[std::min(i, words_.size() - 1)];
    }
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

    std::mt19937_64 random_{7};
    std::vector<std::string> words_;
    std::vector<double> cumulative_;
    double weight_ = 0;
    std::vector<std::pair<std::string, double>> rated_;
};

void Fill(const std::string& dbPath, int64_t rows) {
    fs::remove(dbPath);
    tolvaro::store::MessageStore::Create(dbPath);
    auto store = tolvaro::store::MessageStore::Open(dbPath);
    tolvaro::store::MessageWriter writer(store);
    Corpus corpus;
    std::string subject, mail;
    for (int64_t n = 1; n <= rows; ++n) {
        corpus.Next(n, subject, mail);
        writer.Insert(subject, FromUtf8("Jan Novák"), "Mon, 1 Jan 2003 " + std::to_string(n), mail);
        if (n % 10000 == 0) writer.Commit();
    }
    writer.Commit();
}

// Each trigram of the searched words alone: how many messages hold it and what reading its list
// costs, which shows where a query's time goes.
void Trigrams(tolvaro::store::MessageStore& store, int runs) {
    std::printf("\n| Trigram | messages | ms | processor ms |\n|---|---:|---:|---:|\n");
    for (const char* wordUtf8 : {"tiskárna", "nastavení", "počítač"}) {
        const std::string word = FromUtf8(wordUtf8);
        for (size_t i = 0; i + 3 <= word.size(); ++i) {
            const auto query = tolvaro::store::IndexQuery::Word(word.substr(i, 3));
            std::vector<double> wall, cpu;
            size_t count = 0;
            for (int r = 0; r < runs; ++r) {
                const Timed t = Time([&] {
                    count = tolvaro::store::IndexCandidates(store.Db(), *query, SIZE_MAX)->size();
                });
                wall.push_back(t.wall);
                cpu.push_back(t.processor);
            }
            std::printf("| %s[%zu] | %zu | %.2f | %.2f |\n", wordUtf8, i, count, Median(wall) * 1e3,
                        Median(cpu) * 1e3);
        }
    }
}

struct SearchCase {
    const char* name;
    const char* expressionUtf8;
    bool ignoreDiacritics;
    std::vector<const char*> grepWordsUtf8;
};

}  // namespace

int main() {
    const char* rowsText = std::getenv("TOLVARO_BENCH_ROWS");
    const int64_t rows = rowsText != nullptr ? std::max(1000LL, std::atoll(rowsText)) : 200000;
    const char* runsText = std::getenv("TOLVARO_BENCH_RUNS");
    const int runs = runsText != nullptr ? std::max(1, std::atoi(runsText)) : 5;
    const fs::path dir = std::getenv("TOLVARO_BENCH_DIR") != nullptr
                             ? fs::path(std::getenv("TOLVARO_BENCH_DIR"))
                             : fs::temp_directory_path();
    const bool keep = std::getenv("TOLVARO_BENCH_KEEP") != nullptr;
    const std::string stem = "tolvaro-index-bench-" + std::to_string(keep ? rows : ::getpid());
    const std::string mailbox = (dir / (stem + ".mbx")).string();
    const std::string plainPath = (dir / (stem + ".db")).string();
    const std::string indexedPath = (dir / (stem + "-indexed.db")).string();
    const std::string textPath = (dir / (stem + ".txt")).string();

    std::printf("Machine: %u hardware threads; load average at start: ",
                std::thread::hardware_concurrency());
    std::fflush(stdout);
    std::system("cut -d' ' -f1-3 /proc/loadavg");

    const bool reuse = keep && fs::exists(plainPath);
    if (!reuse) Fill(plainPath, rows);
    {
        auto store = tolvaro::store::MessageStore::Open(plainPath);
        const int64_t textBytes = WriteTexts(store, textPath);
        const double textMb = static_cast<double>(textBytes) / 1e6;
        const bool keepIndex = keep && std::getenv("TOLVARO_BENCH_SEARCH_ONLY") != nullptr &&
                               tolvaro::store::HasSubstringIndex(store.Db());
        if (!keepIndex) {
            const Timed build = Time([&] { tolvaro::store::BuildSubstringIndex(store, {}); });
            const double indexMb =
                static_cast<double>(tolvaro::store::SubstringIndexSize(store.Db())) / 1e6;
            std::printf("\n| Index, %lld messages | value |\n|---|---:|\n",
                        static_cast<long long>(rows));
            std::printf("| SUBJECT + MAIL | %.1f MB |\n", textMb);
            std::printf("| build, wall clock | %.2f s, %.1f MB/s |\n", build.wall,
                        textMb / build.wall);
            std::printf("| build, processor | %.2f s, %.1f MB/s |\n", build.processor,
                        textMb / build.processor);
            std::printf("| index size | %.1f MB, %.2f x the text |\n", indexMb, indexMb / textMb);
        }

        tolvaro::store::MessageCursor cursor;
        cursor.Open(store, tolvaro::store::SortOrder::ById);
        const std::vector<SearchCase> cases = {
            {"selective", "tiskárna & nastavení", false, {"tiskárna"}},
            {"few percent", "počítač", false, {"počítač"}},
            {"unselective", "počítač | síť | děkuji", true, {"počítač", "síť", "děkuji"}},
        };
        std::printf(
            "\n| Search, %lld messages, medians of %d | found | candidates | scan ms | index ms | "
            "scan / index | grep ms | prefilter ms |\n",
            static_cast<long long>(rows), runs);
        std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
        struct ProcessorRow {
            const char* name;
            double scan, index, prefilter;
        };
        std::vector<ProcessorRow> processorRows;
        for (const SearchCase& c : cases) {
            tolvaro::search::SearchRequest request;
            request.Expression = FromUtf8(c.expressionUtf8);
            request.IgnoreDiacritics = c.ignoreDiacritics;
            tolvaro::search::SearchState scanState, indexState;
            scanState.indexUse = tolvaro::search::IndexUse::Never;
            std::vector<double> scan, index, grep, scanCpu, indexCpu;
            int32_t found = 0, foundIndexed = 0;
            for (int i = 0; i < runs; ++i) {
                Timed t = Time([&] {
                    found = tolvaro::search::SearchMessages(scanState, request, store, cursor, {})
                                .found;
                });
                scan.push_back(t.wall);
                scanCpu.push_back(t.processor);
                t = Time([&] {
                    foundIndexed =
                        tolvaro::search::SearchMessages(indexState, request, store, cursor, {})
                            .found;
                });
                index.push_back(t.wall);
                indexCpu.push_back(t.processor);
            }
            std::vector<std::string> grepWords;
            for (const char* w : c.grepWordsUtf8) grepWords.push_back(FromUtf8(w));
            for (int i = 0; i < 3; ++i) {
                const auto start = Clock::now();
                Grep(textPath, grepWords);
                grep.push_back(Seconds(start));
            }
            if (found != foundIndexed) {
                std::fprintf(stderr, "different results: %d against %d\n", found, foundIndexed);
                return 1;
            }
            cursor.First();
            tolvaro::search::TokenList tokens;
            std::string expression = request.Expression;
            tolvaro::search::ReplaceKeywords(expression);
            bool syntaxError = false;
            tolvaro::search::ParseExpression(expression, tokens, syntaxError);
            const auto positions = tolvaro::search::CandidatePositions(
                tokens, request, store, cursor.ListedIds(), tolvaro::search::IndexUse::Always);
            const std::string candidates = positions ? std::to_string(positions->size()) : "-";
            std::vector<double> prefilter, prefilterCpu;
            for (int i = 0; i < runs; ++i) {
                const Timed t = Time([&] {
                    tolvaro::search::CandidatePositions(tokens, request, store, cursor.ListedIds(),
                                                        tolvaro::search::IndexUse::WhenSelective);
                });
                prefilter.push_back(t.wall);
                prefilterCpu.push_back(t.processor);
            }
            std::printf("| %s: %s%s | %d (%.2f %%) | %s | %.1f | %.1f | %.1f | %.1f | %.1f |\n",
                        c.name, c.expressionUtf8, c.ignoreDiacritics ? ", diacritics ignored" : "",
                        found, 100.0 * found / static_cast<double>(rows), candidates.c_str(),
                        Median(scan) * 1e3, Median(index) * 1e3, Median(scan) / Median(index),
                        Median(grep) * 1e3, Median(prefilter) * 1e3);
            processorRows.push_back(
                {c.name, Median(scanCpu), Median(indexCpu), Median(prefilterCpu)});
            std::fflush(stdout);
        }
        std::printf(
            "\n| Search, processor time of all threads, medians | scan ms | index ms | "
            "scan / index | prefilter ms |\n|---|---:|---:|---:|---:|\n");
        for (const ProcessorRow& r : processorRows) {
            std::printf("| %s | %.1f | %.1f | %.1f | %.1f |\n", r.name, r.scan * 1e3, r.index * 1e3,
                        r.scan / r.index, r.prefilter * 1e3);
        }
        if (std::getenv("TOLVARO_BENCH_TRIGRAMS") != nullptr) Trigrams(store, runs);
        cursor.Close();
    }

    const char* importText = std::getenv("TOLVARO_BENCH_IMPORT_ROWS");
    const int64_t importRows =
        importText != nullptr ? std::max(1000LL, std::atoll(importText)) : rows;
    const tolvaro::bench::CorpusSize size = tolvaro::bench::WriteMailbox(mailbox, importRows);
    const double input = static_cast<double>(size.bytes) / 1e6;
    const Timed plain = Import(indexedPath, mailbox, false);
    const Timed indexed = Import(indexedPath, mailbox, true);
    std::printf(
        "\n| Import, %lld messages, %.1f MB of input | s | MB/s | x plain | processor s | "
        "MB/s | x plain |\n",
        static_cast<long long>(importRows), input);
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    std::printf("| plain database | %.2f | %.1f | 1.00 | %.2f | %.1f | 1.00 |\n", plain.wall,
                input / plain.wall, plain.processor, input / plain.processor);
    std::printf("| database with the index | %.2f | %.1f | %.2f | %.2f | %.1f | %.2f |\n",
                indexed.wall, input / indexed.wall, plain.wall / indexed.wall, indexed.processor,
                input / indexed.processor, plain.processor / indexed.processor);
    fs::remove(indexedPath);
    fs::remove(mailbox);

    std::printf("\nLoad average at the end: ");
    std::fflush(stdout);
    std::system("cut -d' ' -f1-3 /proc/loadavg");

    if (!keep) {
        fs::remove(plainPath);
        fs::remove(textPath);
    }
    fs::remove(textPath + ".count");
    return 0;
}
