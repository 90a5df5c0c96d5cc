// Reading one standard mail message (ParseMail: the header mending before GMime, GMime's
// parser and the walk over its tree) of a hostile shape, beside a plain message of the same
// size read in the same run, its yardstick:
//   - "quoting MIME source": a plain-text message whose text quotes MIME source, as a bounce, a
//     patch to mail software or a log does: many "boundary=" texts, each followed by the "--"
//     lines that name it;
//   - "nested": MIME nested the given number of levels deep, each level a multipart whose first
//     part is a line of text and whose second is the next level.
// The plain message is lines of words, no MIME, of the hostile input's size. "ratio" is the
// hostile input's processor time over the yardstick's. Each message is then imported alone, as
// an mbox file, by tolvaro-cli into a new database: the wall time of the whole process.
//
// Usage: tolvaro_hostile_mail_bench [MB...] (default 0.8 1.6 3.2); TOLVARO_BENCH_DEPTH sets the
// nesting (default 100000); TOLVARO_BENCH_DIR the directory of the files (default: the system's
// temporary directory).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Timing.h"
#include "core/mail/MailParser.h"
#include "core/store/MessageStore.h"

namespace {

namespace fs = std::filesystem;
using tolvaro::bench::Time;
using tolvaro::bench::Timed;

fs::path g_dir;

const std::string kHeader =
    "From: Jan Novak <jan@example.cz>\nSubject: zprava\nDate: Mon, 3 Mar 2003 10:00:00 +0100\n";

std::string PlainMessage(size_t bytes) {
    std::string message = kHeader + "\n";
    for (int line = 0; message.size() < bytes; ++line)
        message += "Radek " + std::to_string(line) + " obycejneho textu zpravy, slova a cisla.\n";
    return message;
}

// A log of MIME source, compact: a "boundary=" text, then a part and the closing line.
std::string QuotingMimeSource(size_t bytes) {
    std::string message = kHeader + "\n";
    for (int part = 0; message.size() < bytes; ++part) {
        const std::string boundary = "=_" + std::to_string(part);
        message +=
            " boundary=\"" + boundary + "\"\n--" + boundary + "\ntext\n--" + boundary + "--\n";
    }
    return message;
}

std::string Nested(int depth) {
    std::string message = kHeader;
    for (int level = 0; level < depth; ++level)
        message += "Content-Type: multipart/mixed; boundary=\"n" + std::to_string(level) +
                   "\"\n\n--n" + std::to_string(level) + "\nContent-Type: text/plain\n\nuroven " +
                   std::to_string(level) + "\n--n" + std::to_string(level) + "\n";
    message += "Content-Type: text/plain\n\nnejhlubsi text\n";
    for (int level = depth - 1; level >= 0; --level)
        message += "--n" + std::to_string(level) + "--\n";
    return message;
}

Timed Parse(const std::string& message, size_t& lines) {
    return Time([&] {
        lines = tolvaro::mail::ParseMail(message, tolvaro::TextEncoding::Cp1250).text.size();
    });
}

// The wall time of tolvaro-cli importing the message, alone in an mbox file, into a new
// database.
double ImportSeconds(const std::string& message) {
    const std::string mbox = (g_dir / "message.mbox").string();
    const std::string database = (g_dir / "message.db").string();
    const std::string settings = (g_dir / "none.ini").string();
    std::ofstream(mbox, std::ios::binary) << "From jan@example.cz Mon Mar  3 10:00:00 2003\n"
                                          << message << "\n";
    tolvaro::store::MessageStore::Create(database);
    std::vector<std::string> arguments = {TOLVARO_CLI_PATH, "import",     database, mbox,
                                          "--mbox",         "--settings", settings};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        // Its report of the run is not the benchmark's.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "import: exit status %d\n", status);
    for (const fs::path& path : {fs::path(mbox), fs::path(database)}) fs::remove(path);
    fs::remove(fs::path(database).replace_extension(".ini"));
    return seconds;
}

void Row(const char* name, const std::string& hostile) {
    const std::string plain = PlainMessage(hostile.size());
    size_t plainLines = 0;
    size_t hostileLines = 0;
    const Timed yardstick = Parse(plain, plainLines);
    const Timed measured = Parse(hostile, hostileLines);
    const double plainImport = ImportSeconds(plain);
    const double hostileImport = ImportSeconds(hostile);
    std::printf("%-22s %6.2f | %8.3f %8.3f | %8.3f %8.3f | %7.1f | %8.3f %8.3f | %6zu\n", name,
                static_cast<double>(hostile.size()) / 1e6, yardstick.wall, yardstick.processor,
                measured.wall, measured.processor, measured.processor / yardstick.processor,
                plainImport, hostileImport, hostileLines);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<double> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atof(argv[i]));
    if (sizes.empty()) sizes = {0.8, 1.6, 3.2};
    const char* depthVariable = std::getenv("TOLVARO_BENCH_DEPTH");
    const int depth = depthVariable ? std::atoi(depthVariable) : 100000;
    const char* dirVariable = std::getenv("TOLVARO_BENCH_DIR");
    g_dir = fs::path(dirVariable ? dirVariable : fs::temp_directory_path().string()) /
            ("tolvaro-hostile-mail-bench-" + std::to_string(::getpid()));
    fs::create_directories(g_dir);
    tolvaro::mail::InitMailParsing();

    std::printf("%-22s %6s | %8s %8s | %8s %8s | %7s | %8s %8s | %6s\n", "input", "MB", "plain s",
                "cpu", "input s", "cpu", "ratio", "import", "import", "pieces");
    std::printf("%-22s %6s | %17s | %17s | %7s | %8s %8s | %6s\n", "", "", "parse, yardstick",
                "parse, input", "", "plain s", "input s", "");
    for (double megabytes : sizes)
        Row("quoting MIME source", QuotingMimeSource(static_cast<size_t>(megabytes * 1e6)));
    Row(("nested " + std::to_string(depth)).c_str(), Nested(depth));
    fs::remove_all(g_dir);
    return 0;
}
