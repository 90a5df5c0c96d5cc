/*
 * Checks that window geometry read back from storage becomes usable on the screen at hand. A table
 * of stored and expected bounds runs through FitToScreen, and FitGridWidth is probed with splitter
 * positions at its limits. Both take everything they need as arguments, so no window is created.
 */
#include "core/viewer/WindowPlacement.h"

#include <gtest/gtest.h>

namespace tolvaro::viewer {
namespace {

TEST(WindowPlacementTest, StoredBoundsFitTheScreen) {
    const Bounds screen{0, 0, 1280, 800};
    const Bounds minimum{0, 0, 400, 300};
    constexpr int32_t kTitle = 30;
    // With a 30 pixel title the usable height is 800 - 30 = 770. Bounds from a missing monitor are
    // centred in that area: left (1280 - 800) / 2 = 240, top 30 + (770 - 600) / 2 = 115.
    struct Case {
        const char* name;
        Bounds stored;
        Bounds fitted;
    } const cases[] = {
        {"fits already", {100, 80, 800, 600}, {100, 80, 800, 600}},
        {"title bar above the screen", {100, 0, 800, 600}, {100, 30, 800, 600}},
        {"taken while maximised", {0, 0, 1280, 800}, {0, 30, 1280, 770}},
        {"from a larger screen", {200, 100, 1920, 1200}, {0, 30, 1280, 770}},
        {"right part off the screen", {600, 100, 800, 600}, {480, 100, 800, 600}},
        {"bottom off the screen", {100, 500, 800, 600}, {100, 200, 800, 600}},
        {"on a monitor that is gone", {2000, 100, 800, 600}, {240, 115, 800, 600}},
        {"negative, far away", {-3000, -2000, 800, 600}, {240, 115, 800, 600}},
        {"too small", {100, 80, 20, 10}, {100, 80, 400, 300}},
    };
    for (const Case& c : cases) {
        const Bounds got = FitToScreen(c.stored, screen, minimum, kTitle);
        EXPECT_EQ(got, c.fitted) << c.name << ": " << got.left << "," << got.top << " " << got.width
                                 << "x" << got.height;
    }
    // A second screen to the right: its own coordinates count.
    EXPECT_EQ(FitToScreen({1400, 0, 800, 600}, {1280, 0, 1920, 1080}, minimum, kTitle),
              (Bounds{1400, 30, 800, 600}));
}

TEST(WindowPlacementTest, ThePaneIsNeverCollapsedByTheGrid) {
    EXPECT_EQ(FitGridWidth(240, 1000, 50, 200), 240);
    // The pane keeps its 200, so the grid gets 640 - 200 = 440.
    EXPECT_EQ(FitGridWidth(1200, 640, 50, 200), 440);  // splitter stored while maximised
    EXPECT_EQ(FitGridWidth(0, 640, 50, 200), 50);
    // 100 - 200 is negative, so the lower limit of 50 wins.
    EXPECT_EQ(FitGridWidth(240, 100, 50, 200), 50);  // a tiny window: the grid's minimum
}

}  // namespace
}  // namespace tolvaro::viewer
