// Runs tolvaro-cli as a script would: through the shell, with its output and exit status.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/store/StoreFormat.h"
#include "core/util/TextEncoding.h"

namespace tolvaro::clitest {

struct CliRun {
    int status = -1;
    std::string out;  // UTF-8, as the terminal would get it
};

// Standard error goes where redirect says: by default together with standard output. The
// environment, when given, is a list of NAME=VALUE words the program runs with.
inline CliRun RunCli(const std::string& arguments, std::string_view redirect = "2>&1",
                     std::string_view environment = "") {
    CliRun run;
    std::string command;
    if (!environment.empty()) command.append("env ").append(environment).append(" ");
    command.append(TOLVARO_CLI_PATH);
    command.append(" ").append(arguments).append(" ").append(redirect);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// A text (UTF-8) as a new database holds it: MessageStore::Create and tolvaro-cli create make
// files of kCreatedFormat, whose texts are in that format's encoding.
inline std::string AsStored(std::string_view utf8) {
    return tolvaro::text::FromUtf8(
        utf8, tolvaro::store::EncodingOfFormat(tolvaro::store::kCreatedFormat));
}

inline CliRun RunCliStdout(const std::string& arguments) {
    return RunCli(arguments, "2>/dev/null");
}

inline std::string Quoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    quoted.append(path.string()).append("'");
    return quoted;
}

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// An empty directory of the running test's own, named after the suite's prefix, the process and
// the test, so that suites running in parallel never meet.
inline std::filesystem::path FreshTestDirectory(const std::string& prefix) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        (prefix + "-" + std::to_string(::getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace tolvaro::clitest
