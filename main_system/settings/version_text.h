#pragma once

#include <string>

namespace kolm0 {

// The version shown to the player: the text of "Version.txt" in the game
// folder (gamePath ends with a backslash) when that file holds 1 to 255 bytes,
// up to its first NUL byte; otherwise, or when that text is empty, version as
// "%d.%02d" of version / 100 and version % 100.
std::string MakeVersionText(const std::string& gamePath, int version);

}  // namespace kolm0
