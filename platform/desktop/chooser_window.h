#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform::dialog {

// A chooser in a window of its own, modal for the window of module id
// `owner` (0 for none), drawn with Dear ImGui on an SDL renderer while it
// runs. Each frame `frame` draws the chooser's content inside an ImGui window
// (named `id`) that fills it and answers true once the chooser is done.
// Closing the window ends it too, with `closed` set. Quit requests and events
// of other windows wait until it ends and are posted again then; the GL
// context current before is current again after. False, with nothing shown,
// when no window or renderer could be made.
bool RunChooserWindow(const std::string& caption, int width, int height, std::uint32_t owner, const char* id,
                      const std::function<bool()>& frame, bool& closed);

}  // namespace platform::dialog
