// The filter box's run against the search dialog's over the same words.
//
// The filter scans the authors too, and the substring index holds no authors: with the index,
// the filter's candidates add the messages whose author holds a word, found by one pass over the
// authors of every message. This measures what that pass costs:
//   - the candidates alone (search::CandidatePositions) with and without the authors;
//   - the whole run (search::SearchMessages) of the dialog's request (subject and text) and of
//     the filter's (AuthorToo, the words as AllOfWords gives them), both with the index as the
//     program uses it (IndexUse::WhenSelective), and both without the index.
// Each pair is taken in turns; medians of wall-clock and processor time (all threads).
//
// The corpus: messages made through MessageWriter, texts of 120 words drawn evenly from 3,000
// made-up words, "tiskárna" in 2 % of them and "nastavení" in 3 %, authors drawn from 2,000 names.
//
// Environment: TOLVARO_BENCH_ROWS (default 200000), TOLVARO_BENCH_DIR (default: the system's
// temporary directory), TOLVARO_BENCH_RUNS (default 7).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Timing.h"
#include "core/search/Expression.h"
#include "core/search/IndexPrefilter.h"
#include "core/search/SearchRun.h"
#include "core/store/MessageCursor.h"
#include "core/store/MessageStore.h"
#include "core/store/SubstringIndex.h"

namespace {

namespace fs = std::filesystem;
using namespace tolvaro;
using bench::Time;
using bench::Timed;

int EnvInt(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : fallback;
}

std::string MadeWord(std::mt19937& random) {
    static const char* const kSyllables[] = {"ka",  "lo", "mi", "ne", "pra", "sto", "vi", "ze",
                                             "dru", "ho", "ja", "ku", "ro",  "tu",  "by", "če"};
    std::string word;
    const int syllables = 2 + static_cast<int>(random() % 3);
    for (int i = 0; i < syllables; ++i) word += kSyllables[random() % 16];
    return word;
}

void MakeCorpus(const std::string& path, int rows) {
    fs::remove(path);
    store::MessageStore::Create(path);
    auto store = store::MessageStore::Open(path);
    std::mt19937 random(2003);
    std::vector<std::string> words(3000), authors(2000);
    for (std::string& word : words) word = MadeWord(random);
    for (std::string& author : authors)
        author = MadeWord(random) + " " + MadeWord(random) + " <" + MadeWord(random) + "@x.cz>";
    store::MessageWriter writer(store);
    for (int n = 0; n < rows; ++n) {
        std::string text;
        for (int i = 0; i < 120; ++i) {
            text += words[random() % words.size()];
            text += i % 12 == 11 ? "\r\n" : " ";
        }
        if (random() % 100 < 2) text += "tiskárna\r\n";
        if (random() % 100 < 3) text += "nastavení\r\n";
        writer.Insert(MadeWord(random) + " " + MadeWord(random), authors[random() % authors.size()],
                      "1 Jan 2003", text);
    }
    writer.Commit();
    store::BuildSubstringIndex(store, {});
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs both in turns; prints the medians and the second's ratio to the first.
void Compare(const char* what, const char* first, const std::function<int()>& a, const char* second,
             const std::function<int()>& b, int runs) {
    std::vector<double> wallA, wallB, cpuA, cpuB;
    int countA = 0, countB = 0;
    for (int run = 0; run < runs; ++run) {
        const Timed ta = Time([&] { countA = a(); });
        const Timed tb = Time([&] { countB = b(); });
        wallA.push_back(ta.wall);
        cpuA.push_back(ta.processor);
        wallB.push_back(tb.wall);
        cpuB.push_back(tb.processor);
    }
    std::printf("\n%s\n", what);
    std::printf("  %-34s %8.1f ms wall %8.1f ms processor  (%d)\n", first, Median(wallA) * 1e3,
                Median(cpuA) * 1e3, countA);
    std::printf("  %-34s %8.1f ms wall %8.1f ms processor  (%d)\n", second, Median(wallB) * 1e3,
                Median(cpuB) * 1e3, countB);
    std::printf("  ratio %.2f wall, %.2f processor\n", Median(wallB) / Median(wallA),
                Median(cpuB) / Median(cpuA));
}

}  // namespace

int main() {
    const int rows = EnvInt("TOLVARO_BENCH_ROWS", 200000);
    const int runs = EnvInt("TOLVARO_BENCH_RUNS", 7);
    const char* dirEnv = std::getenv("TOLVARO_BENCH_DIR");
    const fs::path dir = dirEnv ? fs::path(dirEnv) : fs::temp_directory_path();
    const std::string path = (dir / "tolvaro_filter_bench.db").string();
    std::printf("Filter benchmark: %d messages, %d runs each\n", rows, runs);
    MakeCorpus(path, rows);
    auto store = store::MessageStore::Open(path);
    store::MessageCursor cursor;
    cursor.Open(store, store::SortOrder::ById);

    for (const char* typed : {"tiskárna", "tiskárna nastavení"}) {
        const search::TokenList tokens = search::AllOfWords(typed);
        search::SearchRequest dialog;
        dialog.Expression = typed;
        search::SearchRequest filter = dialog;
        filter.AuthorToo = true;
        auto candidates = [&](const search::SearchRequest& request) {
            const auto positions = search::CandidatePositions(
                tokens, request, store, cursor.ListedIds(), search::IndexUse::WhenSelective);
            return positions ? static_cast<int>(positions->size()) : -1;
        };
        auto run = [&](const search::SearchRequest& request, search::IndexUse use) {
            search::SearchState state;
            state.indexUse = use;
            search::SearchRequest asked = request;
            // The dialog's expression of the same words: an AND of them.
            asked.Expression.clear();
            for (size_t i = 1; i < tokens.size(); i += 2) asked.Expression += tokens[i] + " & ";
            asked.Expression += tokens.back();
            return search::SearchMessages(state, asked, store, cursor, {}).found;
        };
        std::printf("\n== \"%s\"\n", typed);
        Compare(
            "Candidates (the index)", "subject and text", [&] { return candidates(dialog); },
            "and the authors' pass", [&] { return candidates(filter); }, runs);
        Compare(
            "Whole run, index where selective", "dialog (subject and text)",
            [&] { return run(dialog, search::IndexUse::WhenSelective); }, "filter (authors too)",
            [&] { return run(filter, search::IndexUse::WhenSelective); }, runs);
        Compare(
            "Whole run, no index", "dialog (subject and text)",
            [&] { return run(dialog, search::IndexUse::Never); }, "filter (authors too)",
            [&] { return run(filter, search::IndexUse::Never); }, runs);
    }
    fs::remove(path);
    return 0;
}
