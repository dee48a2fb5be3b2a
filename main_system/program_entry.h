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
// "--help" ("-h", "-?") prints one usage line on standard error and returns
// 0; any other argument that is neither the first (the folder) nor an option
// prints that line, naming the argument, and returns kExitStartupFailed.
// SIGTERM, SIGINT and SIGHUP end the game as a confirmed close does
// (platform/system/end_request.h).
//
// A first argument that is no option names the game folder, which becomes
// the current folder. Without one the game folder is the current folder when
// "VeltoStart.ini" lies there, else the executable's folder when it lies
// there (which then becomes current). When the game folder holds no
// "VeltoStart.ini" (or the folder given does not exist) the settings reader's
// box names that file as the player named its folder (a host path, the
// current folder's without an argument) and the result is kExitStartupFailed.
// The patch library "VeltoRunPatch.so" of the game folder is handed over to:
// its result is the exit status and nothing else starts. Otherwise the main
// system starts with the remaining arguments, joined and in Shift-JIS, as its
// command line; a start-up that fails shows its boxes and ends by itself (no
// window is left open).
//
// Returns 0 (or the window's quit code) when the game ended normally and
// kExitStartupFailed when start-up failed.
int RunProgram(const std::vector<std::string>& arguments, const CComponentTable& table);

}  // namespace kolm0
