#pragma once

#include <array>
#include <cstdint>

#include "platform/handles.h"

// The colour dialog: a starting colour, 16 custom colours, OK and Cancel.
// Colours are COLORREF values (red in the low byte, then green, then blue).
// Window thread only.
namespace platform::dialog {

struct ColourRequest {
    WindowHandle owner = kNoWindow;
    std::uint32_t colour = 0;
    std::array<std::uint32_t, 16> customColours{};
};

// True on OK: `colour` then holds the chosen colour. False on Cancel, with
// `colour` as it was. Headless, under a CBoxRecorder, or without a screen:
// writes "[box] " and the starting colour, and answers Cancel (a colour
// queued with CBoxRecorder::QueueColour is chosen with OK).
bool ShowColourDialog(ColourRequest& request);

}  // namespace platform::dialog
