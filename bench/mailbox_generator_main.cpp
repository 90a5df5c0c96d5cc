// tolvaro_mailbox_generator COUNT FILE [SEED]: writes the benchmark's mailbox corpus.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "mailbox_generator.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s COUNT FILE [SEED]\n", argv[0]);
        return 64;
    }
    try {
        // Without SEED the seed is 2003, the same one order_bench passes for its mbox corpus; a
        // given SEED is read as decimal.
        const auto size = tolvaro::bench::WriteMailbox(
            argv[2], std::atoll(argv[1]), argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 2003);
        // The casts make both counts match %lld whatever integer type the fields have.
        std::printf("%lld messages, %lld bytes\n", static_cast<long long>(size.messages),
                    static_cast<long long>(size.bytes));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        // Status 1 tells a failure while writing from the 64 of missing arguments.
        return 1;
    }
    return 0;
}
