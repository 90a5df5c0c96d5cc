// tolvaro-cli fetch against the tests' web server: a whole list, its update, the usage and
// the failures, and Ctrl-C in the middle of a month.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/CliRunner.h"
#include "core/fetch/ArchiveFixtures.h"
#include "core/fetch/ArchiveServer.h"

namespace tolvaro::clitest {
namespace {

class FetchCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tests' server is asked directly, whatever proxy the machine's environment names.
        ::setenv("no_proxy", "127.0.0.1", 1);
        tree_.WritePipermail();
        WriteBytes(settings_, "[Settings]\nFetchPauseMs=0\n");
        ASSERT_EQ(RunCli("create " + Quoted(database_)).status, 0);
    }

    std::filesystem::path dir_ = FreshTestDirectory("tolvaro-fetch-cli");
    std::filesystem::path database_ = dir_ / "konf.db";
    std::filesystem::path settings_ = dir_ / "tolvaro.ini";
    fetchtest::ArchiveTree tree_{dir_ / "web"};
    fetchtest::ArchiveServer server_{tree_.root};

    CliRun Fetch(const std::string& rest) {
        return RunCli("fetch " + Quoted(database_) + " " + rest + " --settings " +
                      Quoted(settings_));
    }
    size_t ListedMessages() {
        const std::string out = RunCliStdout("list " + Quoted(database_)).out;
        return static_cast<size_t>(std::count(out.begin(), out.end(), '\n'));
    }
};

TEST_F(FetchCliTest, AListIsFetchedWholeAndThenOnlyAskedAboutAgain) {
    const CliRun first = Fetch(server_.Url("/pipermail/konf/"));
    EXPECT_EQ(first.status, 0) << first.out;
    EXPECT_NE(first.out.find("Staženo měsíců: 3, beze změny: 0, přijato 0,0 MB, zpráv: 9, "
                             "uloženo nových: 9"),
              std::string::npos)
        << first.out;
    EXPECT_EQ(ListedMessages(), 9u);
    // The journal names the address, as it names an import's file.
    const std::string info = RunCliStdout("info " + Quoted(database_)).out;
    EXPECT_NE(info.find("Soubor:                   " + server_.Url("/pipermail/konf/")),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("Pridano prispevku:        9"), std::string::npos) << info;

    const CliRun update = Fetch("");
    EXPECT_EQ(update.status, 0) << update.out;
    EXPECT_NE(update.out.find("Staženo měsíců: 0, beze změny: 3"), std::string::npos) << update.out;
    EXPECT_EQ(ListedMessages(), 9u);
    EXPECT_EQ(server_.Counts()["notmodified"], 3);
}

TEST_F(FetchCliTest, TheMonthsOptionsChooseAndAMistakeIsAUsageError) {
    const CliRun one = Fetch(server_.Url("/pipermail/konf/") + " --since 2026-03 --until 2026-03");
    EXPECT_EQ(one.status, 0) << one.out;
    EXPECT_EQ(ListedMessages(), 4u);
    const CliRun bad = Fetch(server_.Url("/pipermail/konf/") + " --since březen");
    EXPECT_EQ(bad.status, 64);
    EXPECT_NE(bad.out.find("Měsíc se zadává jako RRRR-MM, například 2026-03: březen"),
              std::string::npos)
        << bad.out;
    EXPECT_EQ(Fetch("a b").status, 64);
    EXPECT_EQ(RunCli("fetch").status, 64);
}

TEST_F(FetchCliTest, AFailureIsToldInCzechAndTheMonthsBeforeStay) {
    server_.Command("status /pipermail/konf/2026-March.txt.gz 503");
    const CliRun run = Fetch(server_.Url("/pipermail/konf/"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Server ohlásil chybu 503. Zkuste to později, stažené měsíce "
                           "zůstávají uloženy."),
              std::string::npos)
        << run.out;
    EXPECT_EQ(ListedMessages(), 5u);
    const CliRun none = Fetch("");
    EXPECT_EQ(none.status, 1);
    server_.Command("clear");
    EXPECT_EQ(Fetch("").status, 0);
    EXPECT_EQ(ListedMessages(), 9u);
}

// The fetch runs on a terminal of the test's own, so that it shows its progress: the line of the
// second month comes once the first is stored, which is where Ctrl+C is to land. The download of
// the months runs ahead of their import, so the stalled request alone would not tell it.
TEST_F(FetchCliTest, CtrlCStopsInTheMiddleOfAMonthAndTheNextFetchGoesOn) {
    server_.Command("stall /pipermail/konf/2026-February.txt.gz");
    const std::string address = server_.Url("/pipermail/konf/");
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execl(TOLVARO_CLI_PATH, TOLVARO_CLI_PATH, "fetch", database_.c_str(), address.c_str(),
                "--settings", settings_.c_str(), nullptr);
        ::_exit(127);
    }
    std::string out;
    char buffer[512];
    auto readSome = [&] {
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n > 0) out.append(buffer, static_cast<size_t>(n));
        return n > 0;
    };
    while (out.find("měsíc 2 ze 3") == std::string::npos && readSome()) {
    }
    ASSERT_NE(out.find("měsíc 2 ze 3"), std::string::npos) << out;
    ASSERT_EQ(server_.Command("waitheld 1"), "ok");
    ::kill(pid, SIGINT);
    // The terminal ends with the program (a read then fails with EIO).
    while (readSome()) {
    }
    ::close(terminal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    server_.Command("release");
    EXPECT_EQ(WEXITSTATUS(status), 130) << out;
    EXPECT_NE(out.find("Stahování bylo zastaveno."), std::string::npos) << out;
    EXPECT_EQ(ListedMessages(), 2u);

    const CliRun resumed = Fetch("");
    EXPECT_EQ(resumed.status, 0) << resumed.out;
    EXPECT_NE(resumed.out.find("Staženo měsíců: 2, beze změny: 1"), std::string::npos)
        << resumed.out;
    EXPECT_EQ(ListedMessages(), 9u);
}

}  // namespace
}  // namespace tolvaro::clitest
