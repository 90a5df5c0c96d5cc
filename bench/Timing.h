// The time a step of a benchmark takes, by the wall clock and in processor time (user and system
// of this process, all its threads): the machine is shared, and a figure of the wall clock alone
// says as much about the other programs as about this one.
#pragma once

#include <sys/resource.h>

#include <chrono>

namespace tolvaro::bench {

inline double ProcessorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    double seconds = 0;
    for (const timeval& t : {usage.ru_utime, usage.ru_stime})
        seconds += static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    return seconds;
}

struct Timed {
    double wall = 0;       // seconds
    double processor = 0;  // seconds
};

template <typename F>
Timed Time(F&& work) {
    const double processor = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            ProcessorSeconds() - processor};
}

}  // namespace tolvaro::bench
