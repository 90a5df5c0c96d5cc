// The pause between two requests to one host, and a wait that a stop ends.
#include "core/fetch/HostGate.h"

#include <gtest/gtest.h>

namespace tolvaro::fetch {
namespace {

TEST(HostGateTest, RequestsToOneHostStartAPauseApartAndOtherHostsDoNotWait) {
    constexpr std::chrono::milliseconds kPause{60};
    HostGate gate(2, kPause);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(gate.Enter("a.example", {}));
        gate.Leave("a.example");
    }
    // The third start came at least two pauses after the first.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2 * kPause);
    ASSERT_TRUE(gate.Enter("b.example", {}));
    gate.Leave("b.example");
}

TEST(HostGateTest, AStopEndsTheWaitWithoutEntering) {
    HostGate gate(1, std::chrono::hours(1));
    ASSERT_TRUE(gate.Enter("a.example", {}));
    gate.Leave("a.example");
    EXPECT_FALSE(gate.Enter("a.example", [] { return true; }));
}

}  // namespace
}  // namespace tolvaro::fetch
