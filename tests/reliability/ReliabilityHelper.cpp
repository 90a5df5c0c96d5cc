// tolvaro_reliability_helper: what the reliability scripts need beside tolvaro-cli.
//
//   mailbox COUNT FILE [SEED]  writes the benchmark's mailbox corpus (bench/mailbox_generator)
//   rows DB                    opens the database as the program does, which rolls back a
//                              journal that a killed import left, prints SQLite's integrity
//                              check and then one line for each message: its ID and a checksum
//                              of all its fields, so that two databases compare line by line
//   lock DB SECONDS            holds the database's exclusive lock (BEGIN EXCLUSIVE) for that
//                              long, as another program writing to it would; prints "locked"
//                              once it holds it
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/MessageStore.h"
#include "core/util/Cp1250.h"
#include "mailbox_generator.h"

namespace {

using tolvaro::store::MessageStore;

// FNV-1a: small, and the same on every machine.
uint64_t Checksum(uint64_t hash, std::string_view bytes) {
    for (const unsigned char c : bytes) hash = (hash ^ c) * 0x100000001B3ull;
    // The length too, so that bytes moved from one field to the next change the sum.
    return (hash ^ bytes.size()) * 0x100000001B3ull;
}

int WriteMailbox(const std::vector<std::string>& args) {
    if (args.size() < 2) return 64;
    const auto size = tolvaro::bench::WriteMailbox(
        args[1], std::atoll(args[0].c_str()),
        args.size() > 2 ? std::strtoull(args[2].c_str(), nullptr, 10) : 2003);
    std::printf("%lld messages, %lld bytes\n", static_cast<long long>(size.messages),
                static_cast<long long>(size.bytes));
    return 0;
}

int PrintRows(const std::vector<std::string>& args) {
    if (args.size() != 1) return 64;
    MessageStore store = MessageStore::Open(args[0]);
    std::printf("integrity: %s\n", store.CheckIntegrity().c_str());
    for (const int32_t id : store.ListIds(tolvaro::store::SortOrder::ById)) {
        const tolvaro::store::MessageRecord row = store.Fetch(id);
        uint64_t hash = 0xCBF29CE484222325ull;
        for (const std::string* field : {&row.date, &row.author, &row.subject, &row.mail})
            hash = Checksum(hash, *field);
        std::printf("%d %016llx\n", row.id, static_cast<unsigned long long>(hash));
    }
    return 0;
}

int HoldLock(const std::vector<std::string>& args) {
    if (args.size() != 2) return 64;
    auto db = tolvaro::store::Connection::Open(args[0], SQLITE_OPEN_READWRITE);
    db.Execute("BEGIN EXCLUSIVE");
    std::printf("locked\n");
    std::fflush(stdout);
    ::sleep(static_cast<unsigned>(std::atoi(args[1].c_str())));
    db.Execute("ROLLBACK");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s mailbox|rows|lock ARGUMENTS\n", argv[0]);
        return 64;
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (command == "mailbox") return WriteMailbox(args);
        if (command == "rows") return PrintRows(args);
        if (command == "lock") return HoldLock(args);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", tolvaro::cp1250::ToUtf8(failure.what()).c_str());
        return 1;
    }
    std::fprintf(stderr, "unknown command %s\n", command.c_str());
    return 64;
}
