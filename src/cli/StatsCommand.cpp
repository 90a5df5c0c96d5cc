// tolvaro-cli stats: the archive at a glance, the figures of the overview window: messages per
// month or year, the most frequent authors with their share, the busiest threads; as aligned
// text or as CSV (one table, the kind of each row in its first column).
#include <cstdio>
#include <optional>
#include <string>

#include "CliSupport.h"
#include "Commands.h"
#include "InterruptAsStop.h"
#include "OrderKeysOnTerminal.h"
#include "SearchOptions.h"
#include "core/stats/ArchiveStats.h"

namespace tolvaro::cli {
namespace {

// Used when --authors or --threads is not given.
constexpr int kDefaultAuthors = 20;
constexpr int kDefaultThreads = 10;
// The largest count either option accepts, itself included.
constexpr int kMaxListed = 1000000;

// The checked options of one run. RunStats sets every field, as CountOption already supplies the
// defaults for counts not given.
struct StatsRequest {
    bool byYear = false;
    size_t authors = kDefaultAuthors;
    size_t threads = kDefaultThreads;
    bool csv = false;
};

// Three outcomes: the fallback when the option is absent, the number when it is valid, and nothing
// when it is not, which RunStats reports as a usage mistake.
std::optional<size_t> CountOption(const Arguments& args, const std::string& name, size_t fallback) {
    const auto text = args.Value(name);
    if (!text) return fallback;
    // stol stops at the first character it cannot use, so "20x" gives 20 with used at 2 of 3
    // characters and is refused. A text without a number, or one too large for long, throws and
    // ends in the same refusal.
    try {
        size_t used = 0;
        const long value = std::stol(*text, &used);
        if (used == text->size() && value >= 0 && value <= kMaxListed)
            return static_cast<size_t>(value);
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Keeps months equally wide: 3 becomes "03", 12 stays as it is.
std::string TwoDigits(int value) {
    std::string text = std::to_string(value);
    return value < 10 ? "0" + text : text;
}

// March 2027 becomes "2027-03", so periods also sort correctly as plain text.
std::string PeriodOf(const stats::MonthCount& month) {
    return std::to_string(month.year) + "-" + TwoDigits(month.month);
}

// The tables are written in UTF-8: widths count its characters, not its bytes.
size_t Width(const std::string& utf8) {
    // Bytes of the form 10xxxxxx continue a character and are skipped: "Měsíc" takes 7 bytes but
    // counts as 5.
    size_t characters = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    return characters;
}

// A text already as wide as the column, or wider, comes back whole; nothing is cut.
std::string PadRight(std::string text, size_t width) {
    const size_t has = Width(text);
    if (has < width) text.append(width - has, ' ');
    return text;
}

std::string PadLeft(const std::string& text, size_t width) {
    const size_t has = Width(text);
    return has < width ? std::string(width - has, ' ') + text : text;
}

// The share is a fraction of 1: 0.1234 becomes "12,3 %", with the decimal comma of Czech text.
std::string Percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", share * 100);
    std::string result = text;
    for (char& c : result)
        if (c == '.') c = ',';
    return result;
}

// A stored author or subject on one line, in UTF-8.
std::string OneLine(const std::string& text, TextEncoding encoding) {
    return text::ToUtf8(OneLineField(text), encoding);
}

// A table of a text column and right-aligned number columns, with its heading.
using Row = std::vector<std::string>;
// The widths have to be known before the first line goes out, so all rows are measured beforehand.
// A row may not have more cells than the heading, because widths has one entry per heading cell,
// and each row needs at least its first cell.
void PrintTable(const Row& heading, const std::vector<Row>& rows) {
    std::vector<size_t> widths(heading.size());
    for (size_t c = 0; c < heading.size(); ++c) widths[c] = Width(heading[c]);
    for (const Row& row : rows)
        for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Width(row[c]));
    // The first column is text and starts at the left; the others are numbers, set to the right
    // after a gap of two blanks.
    auto print = [&](const Row& row) {
        std::string line = PadRight(row[0], widths[0]);
        for (size_t c = 1; c < row.size(); ++c) line += "  " + PadLeft(row[c], widths[c]);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        PrintUtf8Line(line);
    };
    // An empty line parts the table from whatever was printed above it.
    PrintUtf8Line("");
    print(heading);
    for (const Row& row : rows) print(row);
}

// Quotes only where a comma, a quote or a line break would upset the columns. Inner quotes are
// doubled: a "b", c becomes "a ""b"", c".
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Stays a plain fraction with four decimals, 0.25 giving "0.2500". PrintCsv joins it to the row
// unquoted, so a decimal comma as in Percent would split it into two columns.
std::string Share(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", share);
    return text;
}

// Every row has the same four columns, whatever its kind, so the output stays one table. Only
// authors have a share; the other kinds leave the last column empty but keep its comma.
void PrintCsv(const stats::ArchiveStats& figures, const std::vector<stats::AuthorCount>& authors,
              const std::vector<stats::ThreadCount>& threads, bool byYear, TextEncoding texts) {
    // Only the value goes through CsvField, as authors and subjects can hold anything. The kinds
    // are fixed words without commas or quotes, and a new one must be so too.
    auto row = [](const char* kind, const std::string& value, int64_t count,
                  const std::string& share) {
        PrintUtf8Line(std::string(kind) + "," + CsvField(value) + "," + std::to_string(count) +
                      "," + share);
    };
    PrintUtf8Line("druh,hodnota,zpráv,podíl");
    row("celkem", "", figures.messages, "");
    row("bez data", "", figures.undated, "");
    if (byYear)
        for (const stats::YearCount& year : figures.years)
            row("rok", std::to_string(year.year), year.messages, "");
    else
        for (const stats::MonthCount& month : figures.months)
            row("měsíc", PeriodOf(month), month.messages, "");
    for (const stats::AuthorCount& author : authors)
        row("autor", OneLine(author.author, texts), author.messages, Share(author.share));
    for (const stats::ThreadCount& thread : threads)
        row("vlákno", OneLine(thread.subject, texts), thread.messages, "");
}

// One vector serves the three tables in turn and is cleared between them. A table without rows is
// left out together with its heading, so an archive with no dated messages goes straight from the
// totals to the authors.
void PrintText(const stats::ArchiveStats& figures, const std::vector<stats::AuthorCount>& authors,
               const std::vector<stats::ThreadCount>& threads, bool byYear, TextEncoding texts) {
    PrintUtf8Line("Zpráv: " + std::to_string(figures.messages) +
                  ", bez data: " + std::to_string(figures.undated));
    std::vector<Row> rows;
    if (byYear)
        for (const stats::YearCount& year : figures.years)
            rows.push_back({std::to_string(year.year), std::to_string(year.messages)});
    else
        for (const stats::MonthCount& month : figures.months)
            rows.push_back({PeriodOf(month), std::to_string(month.messages)});
    if (!rows.empty()) PrintTable({byYear ? "Rok" : "Měsíc", "Zpráv"}, rows);
    rows.clear();
    for (const stats::AuthorCount& author : authors)
        rows.push_back({OneLine(author.author, texts), std::to_string(author.messages),
                        Percent(author.share)});
    if (!rows.empty()) PrintTable({"Autor", "Zpráv", "Podíl"}, rows);
    rows.clear();
    for (const stats::ThreadCount& thread : threads)
        rows.push_back({OneLine(thread.subject, texts), std::to_string(thread.messages)});
    if (!rows.empty()) PrintTable({"Vlákno", "Zpráv"}, rows);
}

}  // namespace

// The option values are checked before the database is opened, so a mistyped --by or count ends
// the command without touching it.
int RunStats(const std::vector<std::string>& raw) {
    const auto args = ParseArguments(raw, {"csv"}, {"by", "authors", "threads", "sel"});
    if (!args || args->positional.size() != 1) {
        PrintUsage(true);
        return kUsage;
    }
    StatsRequest request;
    request.csv = args->Has("csv");
    const std::string by = args->Value("by").value_or("month");
    // The default goes in as the fallback, so an empty result here can only mean a bad value, not
    // a missing option.
    const auto authors = CountOption(*args, "authors", kDefaultAuthors);
    const auto threads = CountOption(*args, "threads", kDefaultThreads);
    if ((by != "month" && by != "year") || !authors || !threads) {
        PrintError(Czech("Neplatná hodnota přepínače"));
        PrintUsage(true);
        return kUsage;
    }
    request.byYear = by == "year";
    request.authors = *authors;
    request.threads = *threads;

    auto session = NewSession();
    session->OpenUnlisted(args->positional[0]);
    const std::optional<std::string> selection = args->Value("sel");
    // Read before the keys are prepared, so that a wrong selection file ends the command before a
    // possibly long computation. No selection and an empty one stay distinct: the first counts all
    // messages, the second goes to CollectStats with no IDs.
    const std::optional<std::vector<int32_t>> ids =
        selection ? std::optional(SelectionIds(*selection)) : std::nullopt;
    // The figures are counted from the keys of the orders: a database made before gets them
    // here once, as for the orders of the list command.
    if (!PrepareOrderKeysOnTerminal(session->Store())) return kInterrupted;
    // Only the thread count is given to the collecting step; the number of authors is applied
    // afterwards, by TopAuthors.
    stats::StatsOptions options;
    options.threads = request.threads;
    const stats::CollectedStats collected =
        ids ? stats::CollectStats(session->Store(), *ids, options)
            : stats::CollectStatsOfAll(session->Store(), options);
    const auto topAuthors = stats::TopAuthors(collected.stats, request.authors);
    const auto busiest = stats::BusiestThreads(collected.threads, request.threads);
    // Both forms get the same figures and lists, so --csv changes only how they are written.
    if (request.csv)
        PrintCsv(collected.stats, topAuthors, busiest, request.byYear, session->Store().Texts());
    else
        PrintText(collected.stats, topAuthors, busiest, request.byYear, session->Store().Texts());
    return kOk;
}

}  // namespace tolvaro::cli
