// What keeping mail whole costs the import: the same input imported into a new database of the
// form before the originals (format 2), into one with the originals in code page 1250 (format 3)
// and into one with the originals in UTF-8 (format 4), in turns, each import in this process
// through RunImport as the command line runs it. For each input and form: the best wall-clock
// time of the runs and the processor time of all threads (the workers' packing included), the
// throughput against format 2's, and the size of the file against the input's.
//
// The inputs: the import benchmark's generated mbox and mailbox text file (mailbox_generator.h,
// seed 2003), and, when messages of a real list are given (files or directories of files, one
// raw message a file), an mbox made of them: each message copied COPIES times, the copies told
// apart by a number in the subject and in the Message-ID, since the import skips messages it
// holds already (every copy is packed on its own, so the sizes are those of as many different
// messages).
//
// Usage: tolvaro_originals_import_bench [COUNT [COPIES [FILE-OR-DIRECTORY...]]] (defaults 20000
// and 200). Environment: TOLVARO_BENCH_RUNS (default 3), TOLVARO_IMPORT_WORKERS (the parsing
// threads of the mbox imports).
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sqlite3.h>
#include "Timing.h"
#include "core/import/ImportRun.h"
#include "core/settings/ImportRules.h"

#include "core/store/MessageStore.h"
#include "core/store/OriginalStore.h"
#include "core/store/StoreFormat.h"
#include "mailbox_generator.h"

namespace {

namespace fs = std::filesystem;
using tolvaro::bench::Time;
using tolvaro::bench::Timed;
using tolvaro::import::InputKind;

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsMessageIdLine(const std::string& line) {
    constexpr std::string_view kName = "message-id:";
    if (line.size() < kName.size()) return false;
    for (size_t i = 0; i < kName.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != kName[i]) return false;
    return true;
}

// The real messages as one mbox: an envelope line before each copy, a number after its subject,
// its ">From " lines quoted, an empty line after it.
int64_t WriteRealMbox(const std::string& path, const std::vector<std::string>& messages,
                      int copies) {
    std::ofstream out(path, std::ios::binary);
    int64_t count = 0;
    for (int copy = 0; copy < copies; ++copy) {
        for (const std::string& message : messages) {
            out << "From list@example.org Mon Jan  4 10:00:00 2027\n";
            bool header = true;
            for (size_t at = 0; at < message.size();) {
                const size_t end = std::min(message.find('\n', at), message.size());
                std::string line = message.substr(at, end - at);
                if (header && line.empty()) header = false;
                if (header && line.starts_with("Subject:"))
                    line.append(" #").append(std::to_string(copy));
                // A database that keeps mail whole knows a message by its Message-ID.
                if (header && IsMessageIdLine(line) && line.find('<') != std::string::npos)
                    line.insert(line.find('<') + 1, "copy" + std::to_string(copy) + ".");
                const size_t quotes = line.find_first_not_of('>');
                if (quotes != std::string::npos && line.compare(quotes, 5, "From ") == 0)
                    out << '>';
                out << line << '\n';
                at = end + 1;
            }
            out << '\n';
            ++count;
        }
    }
    return count;
}

struct Imported {
    Timed time;
    int64_t fileBytes = 0;
    int32_t rows = 0;
};

// The forms a database is made in: the one before the originals (format 2, code page 1250),
// with the originals in code page 1250 (format 3) and in UTF-8 (format 4).
enum class Form { WithoutOriginals, CodePage, Unicode };

void CreateIn(const std::string& database, Form form) {
    using namespace tolvaro::store;
    MessageStore::Create(
        database, form == Form::Unicode ? kFirstFormatInUnicode : kFirstFormatKeepingMailWhole);
    if (form != Form::WithoutOriginals) return;
    Connection db = Connection::Open(database, SQLITE_OPEN_READWRITE);
    db.Execute(
        "DROP TABLE originals; DROP TABLE message_fingerprints; DROP INDEX IMessageId;"
        "PRAGMA user_version = 2");
}

Imported ImportInto(const std::string& database, InputKind kind, const std::string& input,
                    Form form) {
    fs::remove(database);
    fs::remove(fs::path(database).replace_extension(".ini"));
    CreateIn(database, form);
    Imported imported;
    {
        auto store = tolvaro::store::MessageStore::Open(database);
        tolvaro::store::MessageWriter writer(store);
        tolvaro::import::ImportRequest request;
        request.kind = kind;
        request.inputName = input;
        imported.time = Time([&] {
            tolvaro::import::RunImport(request, tolvaro::settings::ImportRules{}, writer, {});
            writer.Commit();
        });
        imported.rows = store.CountRecords();
        store.Db().Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    imported.fileBytes = static_cast<int64_t>(fs::file_size(database));
    return imported;
}

void Compare(const char* name, InputKind kind, const std::string& input, const fs::path& dir,
             int runs) {
    const double inputMegabytes = static_cast<double>(fs::file_size(input)) / 1e6;
    constexpr Form kForms[] = {Form::WithoutOriginals, Form::CodePage, Form::Unicode};
    Imported best[3];
    for (Imported& one : best) one.time.wall = 1e9;
    for (int run = 0; run < runs; ++run) {
        for (int form = 0; form < 3; ++form) {
            const Imported one =
                ImportInto((dir / ("form" + std::to_string(form) + ".db")).string(), kind, input,
                           kForms[form]);
            if (one.time.wall < best[form].time.wall) best[form] = one;
        }
    }
    const auto megabytes = [](int64_t bytes) { return static_cast<double>(bytes) / 1e6; };
    std::printf("| %-22s | %7d | %7.1f |", name, best[2].rows, inputMegabytes);
    for (const Imported& one : best)
        std::printf(" %5.2f %5.2f | %5.2f | %6.1f %4.2f |", one.time.wall, one.time.processor,
                    best[0].time.wall / one.time.wall, megabytes(one.fileBytes),
                    megabytes(one.fileBytes) / inputMegabytes);
    std::printf("\n");
    if (best[0].rows != best[2].rows || best[1].rows != best[2].rows)
        std::printf("  rows differ: %d, %d\n", best[0].rows, best[1].rows);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int64_t count = argc > 1 ? std::atoll(argv[1]) : 20000;
    const int copies = argc > 2 ? std::atoi(argv[2]) : 200;
    const char* runsVariable = std::getenv("TOLVARO_BENCH_RUNS");
    const int runs = runsVariable ? std::max(1, std::atoi(runsVariable)) : 3;
    const fs::path dir =
        fs::temp_directory_path() / ("tolvaro-originals-import-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    const std::string mbox = (dir / "generated.mbox").string();
    const std::string text = (dir / "generated.txt").string();
    tolvaro::bench::WriteMailbox(mbox, count, 2003, tolvaro::bench::CorpusFormat::Mbox, true);
    tolvaro::bench::WriteMailbox(text, count, 2003, tolvaro::bench::CorpusFormat::MailboxText,
                                 true);
    std::vector<std::string> real;
    for (int i = 3; i < argc; ++i) {
        std::vector<fs::path> files;
        if (fs::is_directory(argv[i])) {
            for (const auto& entry : fs::directory_iterator(argv[i]))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else {
            files.push_back(argv[i]);
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) real.push_back(ReadWhole(file.string()));
    }

    std::printf(
        "| input | messages | MB | format 2 s (wall, cpu) | speed | MB, x input | format 3 s | "
        "speed | MB, x input | format 4 s | speed | MB, x input |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    Compare("generated mbox", InputKind::Mbox, mbox, dir, runs);
    Compare("generated text export", InputKind::MailboxFile, text, dir, runs);
    if (!real.empty()) {
        const std::string realMbox = (dir / "real.mbox").string();
        WriteRealMbox(realMbox, real, copies);
        Compare("real list mbox", InputKind::Mbox, realMbox, dir, runs);
    }
    fs::remove_all(dir);
    return 0;
}
