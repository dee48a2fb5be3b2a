#pragma once

#include <cstdint>

// Identifiers and window bits the debugger's windows share.
namespace dpanalysis {

// Menu 123 and the panes' menus (the run commands are in run_commands.h).
enum WindowCommand : int {
    kCommandClose = 40003,
    kCommandShowHideSource = 40034,
    kCommandExportSources = 40035,
    kCommandFontLarge = 40055,
    kCommandFontMedium = 40056,
    kCommandFontSmall = 40057,
    kCommandToggleSelectedBreakpoint = 40060,
    kCommandDeleteSelectedBreakpoint = 40061,
    kCommandOpenInIDE = 40203,
};

inline constexpr int kFunctionTreeId = 40058;
inline constexpr int kClassTreeId = 40059;
inline constexpr int kToolBarId = 125;
inline constexpr int kStatusBarId = 40093;

// A sunken client edge; the window stand-in draws none of its own.
inline constexpr std::uint32_t kExClientEdge = 0x00000200;
inline constexpr std::uint32_t kClipSiblings = 0x04000000;

}  // namespace dpanalysis
