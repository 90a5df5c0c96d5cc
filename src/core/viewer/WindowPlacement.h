// Where the main window comes back: the stored normal-state bounds fitted to the screen the
// window will be on, so that a file written on a larger screen, or bounds taken while the
// window was maximised, never put the title bar off the screen or make the window larger than
// it. Pixels, as the settings file stores them.
#pragma once

#include <cstdint>

namespace tolvaro::viewer {

struct Bounds {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const Bounds&) const = default;
};

// The stored bounds moved and shrunk into the available area of the screen (without panels
// and docks). titleBar is the room the window manager's title bar takes above the window's
// client area, which must stay on the screen too. Bounds smaller than minimum grow to it
// (within the screen); bounds that lie mostly off the screen are centred on it.
Bounds FitToScreen(Bounds stored, Bounds available, Bounds minimum, int32_t titleBar);

// The width of the message grid beside a message pane that keeps at least paneMinimum pixels
// of a window whose splitter is total pixels wide; the grid keeps at least gridMinimum.
int32_t FitGridWidth(int32_t stored, int32_t total, int32_t gridMinimum, int32_t paneMinimum);

}  // namespace tolvaro::viewer
