#pragma once

#include <array>

namespace dpanalysis {

// The debugger's run-control commands (menu and tool-bar ids).
enum Command : int {
    kCommandPause = 40036,
    kCommandResume = 40037,
    kCommandStep = 40038,
    kCommandLineStep = 40039,
    kCommandLineStepSystem = 40041,
    kCommandRunToReturn = 40043,
    kCommandNextLine = 40045,
    kCommandNextLineSystem = 40047,
    kCommandToggleBreakpoint = 40049,
    kCommandDeleteAllBreakpoints = 40051,
    kCommandInsertBreakpointAndRun = 40052,
};

// Whether a command can be chosen while the script runs and while the
// debugger holds it paused; the running and paused states set all ten.
struct SCommandState {
    int m_command;
    bool m_running;
    bool m_paused;
};

inline constexpr std::array<SCommandState, 10> kRunCommandStates = {{
    {kCommandPause, true, false},
    {kCommandResume, false, true},
    {kCommandStep, false, true},
    {kCommandLineStep, false, true},
    {kCommandLineStepSystem, false, true},
    {kCommandRunToReturn, false, true},
    {kCommandNextLine, false, true},
    {kCommandNextLineSystem, false, true},
    {kCommandToggleBreakpoint, false, true},
    {kCommandDeleteAllBreakpoints, false, true},
}};

// The run modes: when the trace callback stops the machine.
enum RunMode : int {
    kRunToBreakpoint = 0,
    kRunLineStep = 1,
    kRunLineStepSystem = 2,
    kRunToReturn = 3,
    kRunNextLine = 4,
    kRunNextLineSystem = 5,
};

}  // namespace dpanalysis
