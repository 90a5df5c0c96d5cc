// Dates and threads at scale: a synthetic discussion list of a million messages is threaded
// and its date fields read, and each time is printed beside a yardstick measured in the same
// run: std::sort of as many (sort time, ID) pairs, the least work any "by date" order costs.
// The ratios compare across machines; the goal is an order switch under a second.
//
// What it prints (processor seconds of the thread, best of three runs each):
//   - reading the date fields of all messages (a mix of the forms archives hold);
//   - parsing the References fields of all messages into IDs (the import's share);
//   - threading with IDs: by the links alone, with the subject joining for messages without
//     references (subjects whose prefixes are not known, and subjects with their reply prefixes
//     where 2 % of the answers lost their links), and joining all tops;
//   - threading without IDs, as the mailbox text file and web-archive kinds need it (subject
//     and date alone);
//   - a chain of 100,000 answers in time order, reversed, and with every other answer first.
// Then Google Benchmark times the date reader per form.
//
// Environment: TOLVARO_BENCH_ROWS (default 1000000, at least 1000).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/conversation/CivilDate.h"
#include "core/conversation/MessageDate.h"
#include "core/conversation/MessageIdList.h"
#include "core/conversation/Threading.h"

namespace {

using tolvaro::conversation::BuildThreads;
using tolvaro::conversation::CivilFromDays;
using tolvaro::conversation::ReplyMark;
using tolvaro::conversation::SubjectJoining;
using tolvaro::conversation::ThreadingOptions;
using tolvaro::conversation::ThreadMessage;
using tolvaro::conversation::ThreadOrder;

int64_t RowsWanted() {
    const char* text = std::getenv("TOLVARO_BENCH_ROWS");
    const int64_t rows = text != nullptr ? std::atoll(text) : 1000000;
    return std::max<int64_t>(rows, 1000);
}

std::string CpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    }
    return "unknown";
}

// Seconds of processor time of the calling thread: the work is single-threaded and the
// machine is shared, so this counts the work and not the waits for a processor.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Work>
double BestOfThree(Work&& work) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        const double start = ThreadSeconds();
        work();
        best = std::min(best, ThreadSeconds() - start);
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// Synthetic list: threads of 1 to about 40 messages (most short), replies to a random earlier
// message of their thread naming up to its last ten ancestors, several threads running at once.
// 3 % of the threads start with a message the archive lacks; 0.5 % of the messages repeat an
// ID; 2 % arrive before the message they answer. Subjects recur across threads now and then.

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kCzechMonths[] = {"ledna",
                                        "\xfanora",
                                        "b\xf8"
                                        "ezna",
                                        "dubna",
                                        "kv\xectna",
                                        "\xe8"
                                        "ervna",
                                        "\xe8"
                                        "ervence",
                                        "srpna",
                                        "z\xe1\xf8\xed",
                                        "\xf8\xedjna",
                                        "listopadu",
                                        "prosince"};
constexpr const char* kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};

// The date field of a moment in one of the forms archives hold: mostly Internet dates from
// various programs, some numeric, ISO and Czech ones.
std::string DateField(int64_t seconds, uint32_t pick) {
    const int64_t days = seconds / 86400;
    const auto date = CivilFromDays(days);
    const int64_t inDay = seconds % 86400;
    const int hour = static_cast<int>(inDay / 3600);
    const int minute = static_cast<int>(inDay / 60 % 60);
    const int second = static_cast<int>(inDay % 60);
    const auto year = static_cast<int>(date.year);
    char text[96];
    switch (pick % 20) {
        case 0:
            std::snprintf(text, sizeof text, "%d.%d.%d %d:%02d", date.day, date.month, year, hour,
                          minute);
            break;
        case 1:
            std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d+01:00", year,
                          date.month, date.day, hour, minute, second);
            break;
        case 2:
            std::snprintf(text, sizeof text, "%d. %s %d %d:%02d", date.day,
                          kCzechMonths[date.month - 1], year, hour, minute);
            break;
        case 3:
            std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", kDays[days % 7],
                          kMonths[date.month - 1], date.day, hour, minute, second, year);
            break;
        case 4:
        case 5:
            std::snprintf(text, sizeof text, "%d %s %d %02d:%02d:%02d -0500", date.day,
                          kMonths[date.month - 1], year, hour, minute, second);
            break;
        default:
            std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d +0100 (CET)",
                          kDays[days % 7], date.day, kMonths[date.month - 1], year, hour, minute,
                          second);
            break;
    }
    return text;
}

struct Corpus {
    std::vector<ThreadMessage> withIds;
    std::vector<ThreadMessage> withoutIds;
    // withIds with the subjects' reply prefixes known, as a file that keeps mail whole has them:
    // answers carry "Re:", and 2 % of them lost their References and In-Reply-To.
    std::vector<ThreadMessage> withPrefixes;
    std::vector<std::string> dates;
    std::vector<std::string> referenceFields;
};

Corpus MakeCorpus(int64_t count) {
    std::mt19937_64 random(1806);
    const auto pick = [&](uint64_t n) { return random() % n; };
    Corpus corpus;
    corpus.withIds.reserve(static_cast<size_t>(count));
    corpus.dates.reserve(static_cast<size_t>(count));
    corpus.referenceFields.reserve(static_cast<size_t>(count));

    struct OpenThread {
        std::vector<std::vector<std::string>> chains;  // of each message: ancestors and itself
        std::string subject;
        int left = 0;
    };
    std::vector<OpenThread> open;
    int64_t seconds = 1009843200;  // 2002-01-01
    int threadNumber = 0;
    for (int64_t i = 0; i < count; ++i) {
        if (open.size() < 8 || pick(6) == 0) {
            OpenThread thread;
            thread.left = 1 + static_cast<int>(pick(4) == 0 ? pick(40) : pick(6));
            thread.subject = pick(50) == 0 ? "dotaz" : "vlakno " + std::to_string(threadNumber);
            ++threadNumber;
            if (pick(33) == 0) thread.chains.push_back({"lost" + std::to_string(i) + "@x.cz"});
            open.push_back(std::move(thread));
        }
        const size_t t = static_cast<size_t>(pick(open.size()));
        OpenThread& thread = open[t];
        ThreadMessage message;
        message.id = static_cast<int32_t>(i + 1);
        message.messageId =
            std::to_string(i) + "." + std::to_string(random() % 1000000) + "@mail.example.cz";
        if (pick(200) == 0 && i > 0) message.messageId = corpus.withIds.back().messageId;
        std::vector<std::string> chain;
        if (!thread.chains.empty()) {
            chain = thread.chains[static_cast<size_t>(pick(thread.chains.size()))];
            const size_t keep = std::min<size_t>(chain.size(), 10);
            message.references.assign(chain.end() - static_cast<ptrdiff_t>(keep), chain.end());
            message.inReplyTo = chain.back();
        }
        std::string field;
        for (const std::string& id : message.references) field += "<" + id + ">\r\n ";
        corpus.referenceFields.push_back(field);
        chain.push_back(message.messageId);
        thread.chains.push_back(std::move(chain));
        message.subjectKey = thread.subject;
        seconds += static_cast<int64_t>(pick(600));
        message.sortTime = seconds;
        corpus.dates.push_back(DateField(seconds, static_cast<uint32_t>(pick(1000))));
        corpus.withIds.push_back(std::move(message));
        if (--thread.left <= 0) {
            open[t] = std::move(open.back());
            open.pop_back();
        }
    }
    for (size_t i = 1; i < corpus.withIds.size(); ++i) {
        if (pick(50) == 0) std::swap(corpus.withIds[i - 1], corpus.withIds[i]);
    }
    corpus.withPrefixes = corpus.withIds;
    for (ThreadMessage& message : corpus.withPrefixes) {
        const bool answer = !message.references.empty();
        message.reply = answer ? ReplyMark::Present : ReplyMark::Absent;
        if (answer && pick(50) == 0) {
            message.references.clear();
            message.inReplyTo.clear();
        }
    }
    corpus.withoutIds = corpus.withIds;
    for (ThreadMessage& message : corpus.withoutIds) {
        message.messageId.clear();
        message.inReplyTo.clear();
        message.references.clear();
    }
    return corpus;
}

// "m17": built by appending, which spares GCC 12 a false -Wrestrict on "m" + to_string.
std::string Named(char prefix, uint64_t number) {
    std::string name(1, prefix);
    name += std::to_string(number);
    return name;
}

enum class ChainOrder { Time, Reversed, OddFirst };

std::vector<ThreadMessage> Chain(int length, ChainOrder order) {
    std::vector<ThreadMessage> messages(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        ThreadMessage& m = messages[static_cast<size_t>(i)];
        m.id = i + 1;
        m.messageId = Named('c', i);
        for (int a = std::max(0, i - 10); a < i; ++a) m.references.push_back(Named('c', a));
        m.subjectKey = "chain";
        m.sortTime = i;
    }
    if (order == ChainOrder::Reversed) std::reverse(messages.begin(), messages.end());
    if (order == ChainOrder::OddFirst) {
        std::stable_partition(messages.begin(), messages.end(),
                              [](const ThreadMessage& m) { return m.id % 2 == 0; });
    }
    return messages;
}

// ---------------------------------------------------------------------------------------------
// Google Benchmark: the date reader per form.

void BM_ParseDate(benchmark::State& state, const char* text) {
    for (auto _ : state) benchmark::DoNotOptimize(tolvaro::conversation::ParseMessageDate(text));
}
BENCHMARK_CAPTURE(BM_ParseDate, rfc2822, "Mon, 2 Jan 2006 15:04:05 +0100 (CET)");
BENCHMARK_CAPTURE(BM_ParseDate, no_weekday, "2 Jan 2006 15:04:05 -0500");
BENCHMARK_CAPTURE(BM_ParseDate, ctime, "Mon Jan  2 15:04:05 2006");
BENCHMARK_CAPTURE(BM_ParseDate, iso, "2006-01-02T15:04:05+01:00");
BENCHMARK_CAPTURE(BM_ParseDate, dotted, "2.1.2006 15:04");
BENCHMARK_CAPTURE(BM_ParseDate, czech, "2. \xfanora 2006 15:04");
BENCHMARK_CAPTURE(BM_ParseDate, no_date, "None");

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const int64_t rows = RowsWanted();
    std::printf("Machine: %u hardware threads, %s\n", std::thread::hardware_concurrency(),
                CpuModel().c_str());
    const Corpus corpus = MakeCorpus(rows);
    std::printf("Messages: %lld\n\n", static_cast<long long>(rows));

    const double yardstick = BestOfThree([&] {
        std::vector<std::pair<int64_t, int32_t>> keys;
        keys.reserve(corpus.withIds.size());
        for (const ThreadMessage& m : corpus.withIds) keys.emplace_back(*m.sortTime, m.id);
        std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    });

    int64_t readable = 0;
    const double dates = BestOfThree([&] {
        readable = 0;
        for (const std::string& text : corpus.dates) {
            readable += tolvaro::conversation::ParseMessageDate(text).has_value() ? 1 : 0;
        }
    });
    int64_t referenceIds = 0;
    const double references = BestOfThree([&] {
        referenceIds = 0;
        for (const std::string& field : corpus.referenceFields) {
            referenceIds += static_cast<int64_t>(tolvaro::conversation::MessageIdsOf(field).size());
        }
    });
    size_t threads = 0;
    const auto thread = [&](const std::vector<ThreadMessage>& messages, SubjectJoining joining) {
        return BestOfThree([&] {
            const ThreadOrder order = BuildThreads(messages, ThreadingOptions{joining});
            threads = order.ThreadCount();
        });
    };
    const double linksAlone = thread(corpus.withIds, SubjectJoining::Off);
    const double withIds = thread(corpus.withIds, SubjectJoining::MessagesWithoutReferences);
    const size_t threadsWithIds = threads;
    const double withPrefixes =
        thread(corpus.withPrefixes, SubjectJoining::MessagesWithoutReferences);
    const size_t threadsWithPrefixes = threads;
    const double allTops = thread(corpus.withIds, SubjectJoining::AllTops);
    const size_t threadsAllTops = threads;
    const double withoutIds = thread(corpus.withoutIds, SubjectJoining::MessagesWithoutReferences);
    const size_t threadsWithoutIds = threads;
    const auto chain = [&](ChainOrder order) {
        return thread(Chain(100000, order), SubjectJoining::MessagesWithoutReferences);
    };
    const double chainForward = chain(ChainOrder::Time);
    const double chainReversed = chain(ChainOrder::Reversed);
    const double chainOddFirst = chain(ChainOrder::OddFirst);

    const auto row = [&](const char* what, double seconds) {
        std::printf("| %s | %.1f | %.2f |\n", what, seconds * 1e3, seconds / yardstick);
    };
    std::printf("| %lld messages | ms | x yardstick |\n|---|---:|---:|\n",
                static_cast<long long>(rows));
    row("yardstick: std::sort of (sort time, ID) pairs", yardstick);
    row("reading every date field", dates);
    row("parsing every References field", references);
    row("threads with IDs, links alone (no subject joining)", linksAlone);
    row("threads with IDs, subject joining for messages without references", withIds);
    row("threads with IDs and reply prefixes, 2 % of answers without references", withPrefixes);
    row("threads with IDs, subject joining of all tops", allTops);
    row("threads without IDs (subject and date alone)", withoutIds);
    row("chain of 100,000 answers, in time order", chainForward);
    row("chain of 100,000 answers, reversed", chainReversed);
    row("chain of 100,000 answers, every other one first", chainOddFirst);
    std::printf(
        "\nDates read: %lld of %lld; IDs in References: %lld; threads: %zu with IDs, "
        "%zu with reply prefixes, %zu joining all tops, %zu without IDs\n\n",
        static_cast<long long>(readable), static_cast<long long>(rows),
        static_cast<long long>(referenceIds), threadsWithIds, threadsWithPrefixes, threadsAllTops,
        threadsWithoutIds);
    std::fflush(stdout);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
