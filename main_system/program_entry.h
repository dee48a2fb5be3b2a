#pragma once

#include <string>
#include <vector>

namespace kolm0 {

class CComponentTable;

// Exit status of a start-up that failed (settings, second instance, window,
// components, script) or of a rebuild after a reset that failed.
inline constexpr int kExitStartupFailed = 1;

// The program: `veltorun [GAME_FOLDER] [-D=... -H=... -P=...]`, the host's
// arguments in UTF-8 without the program name.
//
// A first argument naming a folder becomes the current folder. The game
// folder is the current folder when "VeltoStart.ini" lies there, else the
// executable's folder when it lies there (which then becomes current), else
// the current folder. Only when the game folder holds "VeltoStart.ini" is
// the patch library "VeltoRunPatch.so" there handed over to: its result is
// the exit status and nothing else starts. Otherwise the main system starts
// with the remaining arguments, joined and in Shift-JIS, as its command line.
//
// Returns 0 (or the window's quit code) when the game ended normally and
// kExitStartupFailed when start-up failed.
int RunProgram(const std::vector<std::string>& arguments, const CComponentTable& table);

}  // namespace kolm0
