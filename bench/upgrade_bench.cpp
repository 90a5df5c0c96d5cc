// The conversion of a database of format 3 (code page 1250) into the newest format, against two
// baselines measured in the same run on the same file:
//   - a copy of the file (std::filesystem::copy_file): what moving its bytes costs at least;
//   - the same messages written into a new UTF-8 file through MessageWriter, texts converted,
//     originals packed again: what a new import of the same mail would cost the store at least
//     (the import's reading and parsing of the mail come on top of that).
// The conversion leaves the keys of the date, author and thread orders to the first order that
// needs them; the writer makes them with every message: the conversion is also given with the
// computation of the keys after it.
// The old file is made through MessageWriter: subjects of 3 to 6 words, texts of 100 to 300 Czech
// words in lines (about 1.5 KB), each message with its Message-ID and an original of its own.
//
// Environment: TOLVARO_BENCH_ROWS (default 100000), TOLVARO_BENCH_DIR (default: the system's
// temporary directory), TOLVARO_BENCH_RUNS (default 3; medians).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Timing.h"
#include "core/store/FormatUpgrade.h"
#include "core/store/MessageStore.h"
#include "core/store/OriginalStore.h"
#include "core/util/Cp1250.h"
#include "core/util/TextEncoding.h"

namespace {

namespace fs = std::filesystem;
using namespace tolvaro;
using bench::Time;
using bench::Timed;

int64_t EnvNumber(const char* name, int64_t fallback) {
    const char* value = std::getenv(name);
    return value ? std::strtoll(value, nullptr, 10) : fallback;
}

const std::vector<std::string>& Words() {
    static const std::vector<std::string> words = [] {
        std::vector<std::string> list;
        for (const char* utf8 :
             {"příliš",    "žluťoučký", "kůň",     "úpěl",   "ďábelské", "ódy",        "tiskárna",
              "nastavení", "počítač",   "síť",     "děkuji", "zpráva",   "konference", "archiv",
              "databáze",  "hledání",   "odpověď", "dotaz",  "řešení",   "a",          "je",
              "to",        "na",        "se",      "v",      "že",       "pro"})
            list.push_back(cp1250::FromUtf8(utf8));
        return list;
    }();
    return words;
}

std::string WordsOf(std::mt19937& random, int count, bool lines) {
    std::uniform_int_distribution<size_t> pick(0, Words().size() - 1);
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += Words()[pick(random)];
        text += lines && i % 12 == 11 ? "\r\n" : " ";
    }
    return text;
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) about "<" + std::to_string(...).
std::string MessageId(int64_t n) {
    std::string id = "<";
    id.append(std::to_string(n)).append("@bench.example>");
    return id;
}

void MakeOldFile(const std::string& path, int64_t rows) {
    store::MessageStore::Create(path, store::kFirstFormatKeepingMailWhole);
    store::MessageStore old = store::MessageStore::Open(path);
    store::MessageWriter writer(old);
    std::mt19937 random(2003);
    std::uniform_int_distribution<int> subjectWords(3, 6), textWords(100, 300);
    for (int64_t i = 0; i < rows; ++i) {
        const std::string subject = WordsOf(random, subjectWords(random), false);
        const std::string mail = WordsOf(random, textWords(random), true);
        const std::string messageId = MessageId(i);
        const std::string author = "Autor " + std::to_string(i % 500) + " <a@example.cz>";
        const std::string date = "Mon, 3 Mar 2025 10:30:00 +0100";
        const int64_t id = writer.Insert(subject, author, date, mail, {messageId, "", ""});
        writer.AddOriginal(id, store::PackOriginal("Subject: " + subject + "\r\nMessage-ID: " +
                                                   messageId + "\r\n\r\n" + mail));
        if (i % 10000 == 9999) writer.Commit();
    }
    writer.Commit();
}

// Every message of the old file through the writer of a new UTF-8 file.
void Rewrite(const std::string& oldPath, const std::string& newPath) {
    store::MessageStore::Create(newPath, store::kFirstFormatInUnicode);
    store::MessageStore old = store::MessageStore::OpenForReading(oldPath);
    store::MessageStore made = store::MessageStore::Open(newPath);
    store::MessageWriter writer(made);
    store::OriginalReader originals(old.Db());
    const auto utf8 = [](std::string_view text) {
        return text::Converted(text, TextEncoding::Cp1250, TextEncoding::Utf8);
    };
    for (const int32_t id : old.ListIds(store::SortOrder::ById)) {
        const store::MessageRecord row = old.Fetch(id);
        const int64_t at = writer.Insert(utf8(row.subject), utf8(row.author), utf8(row.date),
                                         utf8(row.mail), {MessageId(id), "", ""});
        writer.AddOriginal(at, store::PackOriginal(originals.Read(id).bytes));
    }
    writer.Commit();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    const int64_t rows = EnvNumber("TOLVARO_BENCH_ROWS", 100000);
    const int64_t runs = std::max<int64_t>(1, EnvNumber("TOLVARO_BENCH_RUNS", 3));
    const char* dirEnv = std::getenv("TOLVARO_BENCH_DIR");
    const fs::path dir =
        fs::path(dirEnv ? dirEnv : fs::temp_directory_path().string()) / "tolvaro-upgrade-bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string oldPath = (dir / "old.db").string();
    const Timed made = Time([&] { MakeOldFile(oldPath, rows); });
    const double megabytes = static_cast<double>(fs::file_size(oldPath)) / 1e6;
    std::printf("old file: %lld messages, %.1f MB, made in %.2f s\n", static_cast<long long>(rows),
                megabytes, made.wall);

    std::vector<double> copyWall, copyCpu, upgradeWall, upgradeCpu, keysWall, keysCpu, rewriteWall,
        rewriteCpu;
    for (int64_t run = 0; run < runs; ++run) {
        const std::string target = (dir / "new.db").string();
        Timed t = Time([&] { fs::copy_file(oldPath, target); });
        copyWall.push_back(t.wall);
        copyCpu.push_back(t.processor);
        fs::remove(target);

        store::UpgradeResult result;
        t = Time([&] { result = store::UpgradeDatabase(oldPath, target, {}); });
        if (result.status != store::UpgradeStatus::Upgraded || result.messages != rows) {
            std::fprintf(stderr, "upgrade failed: %s\n", result.detail.c_str());
            return 1;
        }
        upgradeWall.push_back(t.wall);
        upgradeCpu.push_back(t.processor);
        if (run == 0)
            std::printf("new file: %.1f MB\n", static_cast<double>(fs::file_size(target)) / 1e6);
        // The keys of the date, author and thread orders, which the writer makes with every
        // message and the conversion leaves to the first order that needs them.
        t = Time([&] {
            store::MessageStore converted = store::MessageStore::Open(target);
            converted.PrepareOrderKeys({});
        });
        keysWall.push_back(upgradeWall.back() + t.wall);
        keysCpu.push_back(upgradeCpu.back() + t.processor);
        fs::remove(target);

        t = Time([&] { Rewrite(oldPath, target); });
        rewriteWall.push_back(t.wall);
        rewriteCpu.push_back(t.processor);
        fs::remove(target);
    }
    const double upgrade = Median(upgradeWall), upgradeP = Median(upgradeCpu);
    std::printf(
        "| | wall s | MB/s | x upgrade | processor s | x upgrade "
        "|\n|---|---:|---:|---:|---:|---:|\n");
    const auto line = [&](const char* name, double wall, double cpu) {
        std::printf("| %s | %.2f | %.1f | %.2f | %.2f | %.2f |\n", name, wall, megabytes / wall,
                    wall / upgrade, cpu, cpu / upgradeP);
    };
    line("copy of the file", Median(copyWall), Median(copyCpu));
    line("UpgradeDatabase", upgrade, upgradeP);
    line("UpgradeDatabase, then the order keys", Median(keysWall), Median(keysCpu));
    line("writer into a new UTF-8 file", Median(rewriteWall), Median(rewriteCpu));
    fs::remove_all(dir);
    return 0;
}
