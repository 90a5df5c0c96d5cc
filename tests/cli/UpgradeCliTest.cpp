// tolvaro-cli upgrade: a database of an earlier format copied into a new file of the newest one,
// which the other commands then read as they read the old one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "CliRunner.h"
#include "core/store/FormatUpgrade.h"
#include "core/store/MessageStore.h"
#include "core/store/StoreTestSupport.h"
#include "core/util/Cp1250.h"

namespace {
namespace fs = std::filesystem;
using tolvaro::cp1250::FromUtf8;
using namespace tolvaro::clitest;
namespace store = tolvaro::store;

// The fixture sets up a directory and two paths but no database: a test calls MakeOld first, and
// the new file is left for the upgrade to create. The new name has a letter with a diacritic, so
// the path itself is tested beyond ASCII as well.
class UpgradeCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = FreshTestDirectory("tolvaro-upgrade-cli");
        old_ = dir_ / "stara.db";
        new_ = dir_ / "nová.db";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Two messages in code page 1250, in a file of the format (2 keeps no originals).
    void MakeOld(int32_t format) {
        // Whichever way the empty file is made, the same writer fills it, so the tests differ in
        // the format and not in the messages.
        if (format == 2)
            store::testing::MakeFormatTwoStore(old_.string());
        else
            store::MessageStore::Create(old_.string(), format);
        auto old = store::MessageStore::Open(old_.string());
        store::MessageWriter writer(old);
        // The second message names the first as its parent, which lets the threaded list show it
        // indented. The diacritics show whether texts survive the change of encoding.
        writer.Insert(FromUtf8("Kočka na střeše"), FromUtf8("Jiří <j@example.cz>"),
                      "Mon, 3 Mar 2025 10:00:00 +0100", FromUtf8("Žluťoučký kůň\r\n"),
                      {"<1@example.cz>", "", ""});
        writer.Insert(FromUtf8("Re: Kočka na střeše"), "Eva <e@example.cz>",
                      "Mon, 3 Mar 2025 11:00:00 +0100", "ano\r\n",
                      {"<2@example.cz>", "<1@example.cz>", ""});
        writer.Commit();
    }

    // Gives the arguments without the program's path, so a test can append more or pass them to
    // UpgradeSignalledAtTheEnd.
    std::string Upgrade() const { return "upgrade " + Quoted(old_) + " " + Quoted(new_); }

    fs::path dir_, old_, new_;
};

TEST_F(UpgradeCliTest, TheNewFileListsShowsAndFindsWhatTheOldOneDid) {
    MakeOld(store::kFirstFormatKeepingMailWhole);
    // The old file gets a search index first, since the upgrade is expected to say that the index
    // is not carried over.
    ASSERT_EQ(RunCli("index " + Quoted(old_)).status, 0);
    // Read after indexing, which may change the file, so that the later comparison covers the
    // upgrade alone.
    const std::string oldFile = ReadAll(old_);

    const CliRun upgraded = RunCli(Upgrade());
    EXPECT_EQ(upgraded.status, 0) << upgraded.out;
    EXPECT_EQ(upgraded.out,
              "Databáze byla převedena do nového formátu.\n(" + new_.string() +
                  ")\nPřevedeno zpráv: 2.\nRejstřík pro rychlé hledání se nepřevádí; vytvořte "
                  "jej v nové databázi znovu.\n");
    EXPECT_EQ(ReadAll(old_), oldFile);
    EXPECT_EQ(store::MessageStore::Open(new_.string()).Texts(), tolvaro::TextEncoding::Utf8);

    // The %s marks where the database path goes, as some commands have options before it and some
    // after.
    for (const char* command : {"list %s --threads", "list %s --by-author", "show %s 1",
                                "show %s 2 --source", "search --ids %s 'kočka AND kůň'",
                                "search --ids --ignore-diacritics %s 'STRECHA OR strese'"}) {
        const auto run = [&](const fs::path& db) {
            std::string line = command;
            // The 2 is the length of %s. A command without the mark would make replace throw, as
            // find would give npos.
            line.replace(line.find("%s"), 2, Quoted(db));
            return RunCliStdout(line).out;
        };
        EXPECT_EQ(run(new_), run(old_)) << command;
    }
    // Equal output from both files would also come from two commands that fail alike, so a few
    // results are checked against fixed text too.
    EXPECT_EQ(RunCliStdout("show " + Quoted(new_) + " 1").out, "Žluťoučký kůň\n");
    EXPECT_EQ(RunCliStdout("search --ids " + Quoted(new_) + " 'kočka AND kůň'").out, "1\n");
    // The two spaces before the second subject are the thread's indent, which shows that the link
    // between the messages was carried over.
    EXPECT_EQ(RunCliStdout("list " + Quoted(new_) + " --threads").out,
              "1\tMon, 3 Mar 2025 10:00:00 +0100\tJiří <j@example.cz>\tKočka na střeše\n"
              "2\tMon, 3 Mar 2025 11:00:00 +0100\tEva <e@example.cz>\t  Re: Kočka na střeše\n");
}

TEST_F(UpgradeCliTest, AFileWithoutOriginalsIsToldToStayWithout) {
    // The missing originals do not make the upgrade fail: it gives 0 and says so in its output. A
    // later request for the source then fails with 1.
    MakeOld(2);
    const CliRun upgraded = RunCli(Upgrade());
    EXPECT_EQ(upgraded.status, 0) << upgraded.out;
    EXPECT_NE(upgraded.out.find("Převedeno zpráv: 2.\nPůvodní podoba zpráv v ní chybí"),
              std::string::npos)
        << upgraded.out;
    const CliRun source = RunCli("show " + Quoted(new_) + " 1 --source");
    EXPECT_EQ(source.status, 1);
    EXPECT_NE(source.out.find("databáze z dřívější verze programu ji neukládá"), std::string::npos)
        << source.out;
}

TEST_F(UpgradeCliTest, RefusalsAndMistakesAreTold) {
    MakeOld(store::kFirstFormatKeepingMailWhole);
    // The existing file need not be a database; its content is compared afterwards to show that
    // the refusal left it alone.
    WriteBytes(new_, "mine");
    const CliRun exists = RunCli(Upgrade());
    EXPECT_EQ(exists.status, 1);
    EXPECT_NE(exists.out.find("Soubor zadaného jména už existuje; převod jej nepřepíše."),
              std::string::npos)
        << exists.out;
    EXPECT_EQ(ReadAll(new_), "mine");

    // With the name free again the upgrade succeeds, and its result serves as the newest-format
    // source for the next refusal.
    fs::remove(new_);
    ASSERT_EQ(RunCli(Upgrade()).status, 0);
    const CliRun newest = RunCli("upgrade " + Quoted(new_) + " " + Quoted(dir_ / "c.db"));
    EXPECT_EQ(newest.status, 1);
    EXPECT_EQ(newest.out, "tolvaro-cli: Databáze už je v nejnovějším formátu.\n");

    // No path, one path and an unknown option are mistakes in the command line and give 64, while
    // the refusals above give 1.
    EXPECT_EQ(RunCli("upgrade").status, 64);
    EXPECT_EQ(RunCli("upgrade " + Quoted(old_)).status, 64);
    EXPECT_EQ(RunCli(Upgrade() + " --bogus").status, 64);
    EXPECT_NE(RunCli("help").out.find("tolvaro-cli upgrade DB NOVÁ_DB"), std::string::npos);
}

// The upgrade held by the test hook's FIFO after its last message, before the new file takes its
// name: the signal is sent then, and the upgrade released. Gives the exit status (128 + the signal
// for a process the signal ended, as a shell tells it) and the output.
CliRun UpgradeSignalledAtTheEnd(const fs::path& dir, const std::string& arguments, int signal) {
    const fs::path fifo = dir / "pause";
    // mkfifo fails on a name that exists, so a leftover is removed first.
    fs::remove(fifo);
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The variables are set for this one command, so plain RunCli calls do not pause. The 2 is the
    // number of messages MakeOld writes. Standard error joins the output, so the closing message
    // can be read from the pipe.
    FILE* pipe = ::popen(("env TOLVARO_TEST_PAUSE_AT=2 TOLVARO_TEST_PAUSE_FIFO=" + Quoted(fifo) +
                          " " TOLVARO_CLI_PATH " " + arguments + " 2>&1")
                             .c_str(),
                         "r");
    CliRun run;
    if (pipe == nullptr) return run;
    std::string status;
    {
        // Opening a FIFO for reading blocks until someone opens it for writing. This is how the
        // test waits for the upgrade to reach its pause.
        const int in = ::open(fifo.c_str(), O_RDONLY);
        char buffer[128];
        ssize_t got;
        while ((got = ::read(in, buffer, sizeof buffer)) > 0) status.append(buffer, got);
        ::close(in);
    }
    EXPECT_EQ(status.rfind("pid ", 0), 0u) << status;
    // The process id comes through the FIFO because popen gives only a stream, and a shell may
    // stand between the test and the program.
    if (status.rfind("pid ", 0) == 0) ::kill(std::stoi(status.substr(4)), signal);
    // Opening the FIFO for writing releases an upgrade that waits to read from it. After SIGKILL
    // there is no reader left, and this open would block for good.
    if (signal != SIGKILL) ::close(::open(fifo.c_str(), O_WRONLY));
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
    // The output is read to its end first, as a program that fills the pipe could not finish.
    // pclose then waits for the exit.
    const int raw = ::pclose(pipe);
    // The shell waits for the program and tells its signal so, or the program took its place.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return run;
}

TEST_F(UpgradeCliTest, CtrlCLeavesNoNewFile) {
    MakeOld(store::kFirstFormatKeepingMailWhole);
    const CliRun run = UpgradeSignalledAtTheEnd(dir_, Upgrade(), SIGINT);
    // SIGINT is 2, so 128 + 2 = 130. The message in the output shows that the program handled the
    // signal and cleaned up before it ended.
    EXPECT_EQ(run.status, 130) << run.out;
    EXPECT_EQ(run.out, "tolvaro-cli: Převod databáze byl zastaven; nová databáze nevznikla.\n");
    EXPECT_FALSE(fs::exists(new_));
    EXPECT_FALSE(fs::exists(store::UpgradeWorkPath(new_.string())));
}

// A killed upgrade leaves its work file, never a file under the new name; the next upgrade to the
// name replaces what it left.
TEST_F(UpgradeCliTest, AKilledUpgradeLeavesNoNewFileAndTheNextOneSucceeds) {
    MakeOld(store::kFirstFormatKeepingMailWhole);
    // SIGKILL cannot be caught, so the program has no chance to remove its work file.
    const CliRun killed = UpgradeSignalledAtTheEnd(dir_, Upgrade(), SIGKILL);
    EXPECT_EQ(killed.status, 128 + SIGKILL) << killed.out;
    EXPECT_TRUE(fs::exists(store::UpgradeWorkPath(new_.string())));
    EXPECT_FALSE(fs::exists(new_));
    // This run starts with the killed run's work file still in place; success must leave the
    // finished file and no work file.
    const CliRun again = RunCli(Upgrade());
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(RunCliStdout("search --ids " + Quoted(new_) + " 'kočka'").out, "1\n2\n");
    EXPECT_FALSE(fs::exists(store::UpgradeWorkPath(new_.string())));
}

}  // namespace
