/*
 * Narrows the calling thread to one processor, takes the processor count and the worker counts of
 * both pools, and restores the mask before comparing them.
 */
#include "core/util/Processors.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>

#include "core/import/MailParsingPool.h"
#include "core/search/JudgingPool.h"

namespace tolvaro {
namespace {

// The pools count the processors this thread may run on, as taskset limits them.
TEST(ProcessorsTest, ThePoolsFollowTheAffinityMask) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    ASSERT_EQ(UsableProcessors(), static_cast<unsigned>(CPU_COUNT(&before)));
    // Processor 0 may be outside the mask: with only 2 and 3 allowed, this stops at 2.
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;

    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned usable = UsableProcessors();
    const int judges = search::JudgingPool::WorkerCount(1000000);
    ::unsetenv("TOLVARO_IMPORT_WORKERS");
    const int parsers = import::ImportWorkerCount();
    // The mask stays with the thread, so without this later tests in the process would run on one
    // processor.
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);

    EXPECT_EQ(usable, 1u);
    EXPECT_EQ(judges, 1);
    EXPECT_EQ(parsers, 1);
}

}  // namespace
}  // namespace tolvaro
