// Queries at the index's speed: what a search, a shown message and the information cost the
// command line as whole processes, and what a search costs the window in process.
//
//   tolvaro_query_bench INDEXED.db PLAIN.db
//
// INDEXED.db holds the substring index, PLAIN.db the same messages without it (the scan). The
// words are those of tolvaro_index_bench's corpus ("tiskárna" and "nastavení" 3.5 and 4 % of the
// messages, both 0.14 %), in UTF-8: a corpus of that benchmark kept in format 3 and converted by
// `tolvaro-cli upgrade`. Every figure is the median of TOLVARO_BENCH_RUNS runs (default 7):
//   - tolvaro-cli as a process (this build's, and TOLVARO_BENCH_BASELINE_CLI's when given, taken
//     in turns): search --ids of three requests on both files, show of one message, info; the
//     floor is `sqlite3 DB "select count(*) from messages"`. Wall clock and the children's
//     processor time;
//   - in process, as the window searches: the session opened once, then each request run the
//     way the window runs it (SearchCommands: the plan from the cursor, the run, the found view
//     shown and left again), once on a connection opened again for the run (as before) and once
//     on the search connection the session keeps.
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "Timing.h"
#include "core/search/SearchRun.h"
#include "core/session/DatabaseSession.h"

namespace {

using namespace tolvaro;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double ChildrenSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    double seconds = 0;
    for (const timeval& t : {usage.ru_utime, usage.ru_stime})
        seconds += static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    return seconds;
}

// A command line's run, its output thrown away.
bench::Timed Run(const std::string& command) {
    const double children = ChildrenSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system((command + " > /dev/null 2>&1").c_str());
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
    return {wall, ChildrenSeconds() - children};
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

struct Request {
    const char* name;
    const char* expression;
    bool ignoreDiacritics;
};

constexpr Request kRequests[] = {
    {"selective: tiskárna & nastavení", "tiskárna & nastavení", false},
    {"few percent: počítač", "počítač", false},
    {"unselective: počítač | síť | děkuji, diacritics ignored", "počítač | síť | děkuji", true},
};

struct Figures {
    std::vector<double> wall, processor;
    void Add(const bench::Timed& t) {
        wall.push_back(t.wall);
        processor.push_back(t.processor);
    }
    std::string Text() const {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f / %.1f", Median(wall) * 1e3,
                      Median(processor) * 1e3);
        return text;
    }
};

search::SearchRequest InDatabase(const Request& r) {
    search::SearchRequest request;
    request.Expression = r.expression;  // the files are UTF-8
    request.IgnoreDiacritics = r.ignoreDiacritics;
    return request;
}

// The window's way before: a connection of its own for every run.
int32_t SearchAsTheWindow(session::DatabaseSession& session, const search::SearchRequest& request,
                          bool keptConnection) {
    search::SearchState state;
    std::variant<search::SearchPlan, search::SearchOutcome> prepared =
        search::PrepareSearch(state, request, session.Cursor(), {});
    const auto& plan = std::get<search::SearchPlan>(prepared);
    search::SearchResult result;
    if (keptConnection) {
        result = search::RunSearch(plan, session.SearchReader(), {});
    } else {
        store::MessageStore connection = session.Store().ReopenForReading();
        result = search::RunSearch(plan, connection, {});
    }
    const int32_t found = search::FinishSearch(state, plan, result, session.Cursor(), {}).found;
    // The window then shows the found view, and the next search starts from all messages.
    search::ApplyFoundView(session.Cursor(), state.found, true);
    search::ApplyFoundView(session.Cursor(), state.found, false);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s INDEXED.db PLAIN.db\n", argv[0]);
        return 64;
    }
    const std::string indexed = argv[1];
    const std::string plain = argv[2];
    const char* runsText = std::getenv("TOLVARO_BENCH_RUNS");
    const int runs = runsText ? std::max(1, std::atoi(runsText)) : 7;
    const std::string cli = TOLVARO_CLI_PATH;
    const char* baselineText = std::getenv("TOLVARO_BENCH_BASELINE_CLI");
    std::vector<std::pair<std::string, std::string>> builds{{"this build", cli}};
    if (baselineText) builds.insert(builds.begin(), {"baseline", baselineText});

    std::printf("Load average at start: ");
    std::fflush(stdout);
    std::system("cut -d' ' -f1-3 /proc/loadavg");

    struct Command {
        std::string name;
        std::function<std::string(const std::string& cli)> line;
    };
    std::vector<Command> commands;
    for (const Request& r : kRequests) {
        const std::string options = r.ignoreDiacritics ? " --ignore-diacritics" : "";
        for (const auto& [file, label] : {std::pair{indexed, "index"}, std::pair{plain, "scan"}}) {
            commands.push_back({std::string("search --ids, ") + r.name + " (" + label + ")",
                                [=](const std::string& c) {
                                    return Quoted(c) + " search --ids" + options + " " +
                                           Quoted(file) + " " + Quoted(r.expression);
                                }});
        }
    }
    commands.push_back({"show DB 5", [&](const std::string& c) {
                            return Quoted(c) + " show " + Quoted(indexed) + " 5";
                        }});
    commands.push_back(
        {"info DB", [&](const std::string& c) { return Quoted(c) + " info " + Quoted(indexed); }});

    std::printf("\n| tolvaro-cli, ms (wall / processor), medians of %d |", runs);
    for (const auto& build : builds) std::printf(" %s |", build.first.c_str());
    std::printf("\n|---|");
    for (size_t i = 0; i < builds.size(); ++i) std::printf("---:|");
    std::printf("\n");
    for (const Command& command : commands) {
        std::vector<Figures> figures(builds.size());
        Run(command.line(builds.back().second));  // the file's pages in the system's cache
        for (int i = 0; i < runs; ++i)
            for (size_t b = 0; b < builds.size(); ++b)
                figures[b].Add(Run(command.line(builds[b].second)));
        std::printf("| %s |", command.name.c_str());
        for (const Figures& f : figures) std::printf(" %s |", f.Text().c_str());
        std::printf("\n");
        std::fflush(stdout);
    }
    Figures floor;
    for (int i = 0; i < runs; ++i)
        floor.Add(Run("sqlite3 " + Quoted(indexed) + " 'select count(*) from messages'"));
    std::printf("| floor: sqlite3 DB \"select count(*) from messages\" | %s |\n",
                floor.Text().c_str());

    // In process, as the window: the session open in ID order, the requests on the index.
    session::DatabaseSession session({});
    Figures opening;
    for (int i = 0; i < runs; ++i)
        opening.Add(bench::Time([&] { session.Open(indexed, store::SortOrder::ById); }));
    std::printf("\n| In process, ms (wall / processor), medians of %d | value |\n|---|---:|\n",
                runs);
    std::printf("| the session opens the database in ID order | %s |\n", opening.Text().c_str());
    for (const Request& r : kRequests) {
        const search::SearchRequest request = InDatabase(r);
        Figures fresh, kept;
        int32_t foundFresh = 0, foundKept = 0;
        SearchAsTheWindow(session, request, true);
        for (int i = 0; i < runs; ++i) {
            fresh.Add(
                bench::Time([&] { foundFresh = SearchAsTheWindow(session, request, false); }));
            kept.Add(bench::Time([&] { foundKept = SearchAsTheWindow(session, request, true); }));
        }
        if (foundFresh != foundKept) {
            std::fprintf(stderr, "different results: %d against %d\n", foundFresh, foundKept);
            return 1;
        }
        std::printf("| %s, %d found: a connection opened for the run | %s |\n", r.name, foundKept,
                    fresh.Text().c_str());
        std::printf("| %s: the session's search connection | %s |\n", r.name, kept.Text().c_str());
        std::fflush(stdout);
    }
    std::printf("\nLoad average at the end: ");
    std::fflush(stdout);
    std::system("cut -d' ' -f1-3 /proc/loadavg");
    return 0;
}
