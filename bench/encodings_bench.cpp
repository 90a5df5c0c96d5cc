// What a database of UTF-8 texts costs the orders, the overview and the export against one of
// code page 1250 holding the same messages: the same synthetic Czech list is written into a file
// of each format, and each step is timed on both, the code page's time the baseline of the
// ratio. The steps:
//   - computing the order keys of every message (a file filled without them);
//   - the first listing by date and by author, and the thread order;
//   - the overview's counting from the keys and by reading every message;
//   - typing a subject that no message reaches in ID order, which reads every subject;
//   - the mbox export of every message.
// Times are wall clock and processor time of the process, the best of three runs; the ratio is
// of the processor times (the machine is shared).
//
// Environment: TOLVARO_BENCH_ROWS (default 200,000), TOLVARO_BENCH_DIR (default: the system's
// temporary directory; about 0.5 KB a row and format).

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Timing.h"
#include "core/export/MboxExport.h"
#include "core/stats/ArchiveStats.h"
#include "core/store/MessageCursor.h"
#include "core/store/MessageStore.h"
#include "core/store/StoreFormat.h"
#include "core/util/TextEncoding.h"

namespace {

namespace fs = std::filesystem;
using namespace tolvaro;
using tolvaro::bench::Time;
using tolvaro::bench::Timed;

int64_t EnvNumber(const char* name, int64_t fallback) {
    const char* value = std::getenv(name);
    return value ? std::atoll(value) : fallback;
}

constexpr const char* kWords[] = {
    "dotaz",   "číslo",  "Žádost",    "o",      "radu",      "nový",     "ŘEŠENÍ",
    "problém", "s",      "tiskárnou", "Účet",   "přihláška", "kurz",     "dovolená",
    "léto",    "Schůze", "výboru",    "změna",  "termínu",   "ďábelské", "ódy",
    "kůň",     "úpěl",   "žluťoučký", "Příliš", "sraz"};
constexpr const char* kNames[] = {"Jiří Novák",    "Šárka Dvořáková", "Petr Černý",
                                  "Eva Svobodová", "Tomáš Veselý",    "Žofie Králová",
                                  "Čeněk Horák",   "Ondřej Růžička",  "Lucie Němcová"};
constexpr const char* kDates[] = {"%d. %s %d %02d:%02d", "Po, %d %s %d %02d:%02d:00 +0100"};
constexpr const char* kCzechMonths[] = {"ledna",  "února",  "března",    "dubna",
                                        "května", "června", "července",  "srpna",
                                        "září",   "října",  "listopadu", "prosince"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Texts {
    std::string subject, author, date, mail;
    store::MessageLinks links;
};

// A list's messages in UTF-8, every character one code page 1250 has: threads of replies with
// their links, subjects of Czech words, authors in a few spellings, dates in Czech and Internet
// forms.
std::vector<Texts> Messages(int64_t rows) {
    std::mt19937 random(2003);
    std::vector<Texts> messages;
    std::vector<size_t> threadStarts;
    for (int64_t n = 0; n < rows; ++n) {
        Texts& m = messages.emplace_back();
        m.links.messageId = std::to_string(n);
        m.links.messageId += "@x.cz";
        if (threadStarts.empty() || random() % 8 == 0) {
            threadStarts.push_back(static_cast<size_t>(n));
            const size_t words = 2 + random() % 5;
            for (size_t w = 0; w < words; ++w) {
                if (w > 0) m.subject += ' ';
                m.subject += kWords[random() % std::size(kWords)];
            }
        } else {
            const size_t parent =
                threadStarts[threadStarts.size() - 1 -
                             random() % std::min<size_t>(20, threadStarts.size())];
            m.subject = "Re: ";
            m.subject += messages[parent].subject;
            m.links.inReplyTo = messages[parent].links.messageId;
        }
        const size_t name = random() % (3 * std::size(kNames));
        m.author = kNames[name % std::size(kNames)];
        m.author += " <u";
        m.author += std::to_string(name);
        m.author += "@x.cz>";
        char date[96];
        const int day = static_cast<int>(n / 500 % 28 + 1),
                  month = static_cast<int>(n / 14000 % 12);
        const bool czech = random() % 2 == 0;
        std::snprintf(date, sizeof date, kDates[czech ? 0 : 1], day,
                      czech ? kCzechMonths[month] : kMonths[month],
                      static_cast<int>(2000 + n / 168000), static_cast<int>(random() % 24),
                      static_cast<int>(random() % 60));
        m.date = date;
        m.mail = "Dobrý den,\r\nžluťoučký kůň úpěl ďábelské ódy.\r\n";
    }
    return messages;
}

void Fill(store::MessageStore& store, const std::vector<Texts>& messages) {
    store::MessageWriter writer(store, false);
    const TextEncoding texts = store.Texts();
    for (const Texts& m : messages) {
        writer.Insert(text::FromUtf8(m.subject, texts), text::FromUtf8(m.author, texts),
                      text::FromUtf8(m.date, texts), text::FromUtf8(m.mail, texts), m.links);
    }
}

Timed BestOfThree(const std::function<void()>& prepare, const std::function<void()>& work) {
    Timed best{1e30, 1e30};
    for (int run = 0; run < 3; ++run) {
        prepare();
        const Timed t = Time(work);
        best.wall = std::min(best.wall, t.wall);
        best.processor = std::min(best.processor, t.processor);
    }
    return best;
}

}  // namespace

int main() {
    const int64_t rows = std::max<int64_t>(EnvNumber("TOLVARO_BENCH_ROWS", 200000), 1000);
    const char* dirVariable = std::getenv("TOLVARO_BENCH_DIR");
    const fs::path dir = fs::path(dirVariable ? dirVariable : fs::temp_directory_path().string()) /
                         ("tolvaro-encodings-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::vector<Texts> messages = Messages(rows);

    struct Database {
        const char* name;
        int32_t format;
        std::string path;
    };
    std::vector<Database> databases = {
        {"code page 1250", store::kFirstFormatKeepingMailWhole, (dir / "cp1250.db").string()},
        {"UTF-8", store::kFirstFormatInUnicode, (dir / "utf8.db").string()}};
    for (const Database& db : databases) {
        store::MessageStore::Create(db.path, db.format);
        store::MessageStore store = store::MessageStore::Open(db.path);
        Fill(store, messages);
    }

    struct Step {
        const char* what;
        std::function<void(store::MessageStore&)> prepare, work;
    };
    const auto nothing = [](store::MessageStore&) {};
    const std::vector<Step> steps = {
        {"order keys of every message",
         [](store::MessageStore& s) { s.Db().Execute("DELETE FROM message_keys"); },
         [](store::MessageStore& s) { s.PrepareOrderKeys({}); }},
        {"listing by date", nothing,
         [](store::MessageStore& s) { s.ListIds(store::SortOrder::ByDate); }},
        {"listing by author", nothing,
         [](store::MessageStore& s) { s.ListIds(store::SortOrder::ByAuthor); }},
        {"thread order (threaded from the keys)",
         [](store::MessageStore& s) {
             s.Db().Execute("DROP TABLE IF EXISTS thread_rows; DROP TABLE IF EXISTS thread_stamp");
         },
         [](store::MessageStore& s) {
             store::MessageStore fresh = store::MessageStore::Open(s.Path());
             fresh.Threads();
         }},
        {"overview from the keys", nothing,
         [](store::MessageStore& s) { stats::CollectStatsOfAll(s); }},
        {"overview by reading every message", nothing,
         [](store::MessageStore& s) {
             stats::CollectStatsByReading(s, s.ListIds(store::SortOrder::ById));
         }},
        {"typed subject in ID order, every subject read", nothing,
         [](store::MessageStore& s) {
             store::MessageCursor cursor;
             cursor.Open(s, store::SortOrder::ById);
             cursor.FindNearest(text::FromUtf8("žžž", s.Texts()));
         }},
        {"mbox export of every message", nothing,
         [&dir](store::MessageStore& s) {
             exporting::ExportToMbox(s, s.ListIds(store::SortOrder::ById),
                                     (dir / "out.mbox").string());
         }},
    };

    std::printf("Messages: %lld\n\n", static_cast<long long>(rows));
    std::printf(
        "| Step | cp1250 wall s | cp1250 cpu s | UTF-8 wall s | UTF-8 cpu s | UTF-8 / cp1250 |\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    std::vector<store::MessageStore> stores;
    for (const Database& db : databases) stores.push_back(store::MessageStore::Open(db.path));
    for (const Step& step : steps) {
        std::vector<Timed> times;
        for (store::MessageStore& s : stores)
            times.push_back(BestOfThree([&] { step.prepare(s); }, [&] { step.work(s); }));
        std::printf("| %s | %.3f | %.3f | %.3f | %.3f | %.2f |\n", step.what, times[0].wall,
                    times[0].processor, times[1].wall, times[1].processor,
                    times[1].processor / times[0].processor);
        std::fflush(stdout);
    }
    stores.clear();
    fs::remove_all(dir);
    return 0;
}
