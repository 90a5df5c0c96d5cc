// The tests' own web server of archives (server/archive_server.py) on 127.0.0.1: started in
// the constructor on a directory, stopped in the destructor. The port the system chose comes
// back through the server's standard output; each command (see the script) is answered on it,
// so that a rule is in force before the test goes on.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#ifndef TOLVARO_TEST_SOURCE_DIR
#error "TOLVARO_TEST_SOURCE_DIR names the tests' source directory"
#endif

namespace tolvaro::fetchtest {

class ArchiveServer {
  public:
    // With tls, the server speaks HTTPS with a certificate of its own that no system trusts.
    explicit ArchiveServer(const std::filesystem::path& root, bool tls = false) {
        // Everything the child needs is made before the fork: a process with threads (the
        // window's) may call nothing but the system between fork and exec.
        const std::string server = std::string(TOLVARO_TEST_SOURCE_DIR) + "/core/fetch/server/";
        const std::string script = server + "archive_server.py";
        const std::string cert = server + "untrusted-cert.pem";
        const std::string key = server + "untrusted-key.pem";
        int toServer[2];
        int fromServer[2];
        if (::pipe2(toServer, O_CLOEXEC) != 0 || ::pipe2(fromServer, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(toServer[0], STDIN_FILENO);
            ::dup2(fromServer[1], STDOUT_FILENO);
            ::close(toServer[1]);
            ::close(fromServer[0]);
            if (tls)
                ::execlp("python3", "python3", script.c_str(), root.c_str(), "--tls", cert.c_str(),
                         key.c_str(), nullptr);
            else
                ::execlp("python3", "python3", script.c_str(), root.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(toServer[0]);
        ::close(fromServer[1]);
        commands_ = ::fdopen(toServer[1], "w");
        replies_ = ::fdopen(fromServer[0], "r");
        const std::string port = ReadLine();
        port_ = port.empty() ? 0 : std::stoi(port);
        scheme_ = tls ? "https" : "http";
    }

    ~ArchiveServer() {
        if (commands_) std::fclose(commands_);
        if (replies_) std::fclose(replies_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }

    ArchiveServer(const ArchiveServer&) = delete;
    ArchiveServer& operator=(const ArchiveServer&) = delete;

    int Port() const { return port_; }
    // The address of a path on the server ("/pipermail/konf/").
    std::string Url(const std::string& path) const {
        return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Sends one command and gives its answer.
    std::string Command(const std::string& line) {
        if (!commands_) return {};
        std::fputs((line + "\n").c_str(), commands_);
        std::fflush(commands_);
        return ReadLine();
    }

    // The server's counters: requests, conditional, notmodified, posts, held.
    std::map<std::string, int> Counts() {
        std::map<std::string, int> counts;
        std::istringstream words(Command("counts"));
        for (std::string word; words >> word;) {
            const size_t equals = word.find('=');
            counts[word.substr(0, equals)] = std::stoi(word.substr(equals + 1));
        }
        return counts;
    }

  private:
    pid_t pid_ = -1;
    FILE* commands_ = nullptr;
    FILE* replies_ = nullptr;
    int port_ = 0;
    std::string scheme_;

    std::string ReadLine() {
        std::string line;
        if (!replies_) return line;
        for (int c = std::fgetc(replies_); c != EOF && c != '\n'; c = std::fgetc(replies_))
            line.push_back(static_cast<char>(c));
        return line;
    }
};

}  // namespace tolvaro::fetchtest
