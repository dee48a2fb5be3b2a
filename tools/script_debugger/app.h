#pragma once

#include <cstdint>
#include <string>

#include "script_vm/vm_interface.h"
#include "tools/script_debugger/breakpoint_list.h"
#include "tools/script_debugger/debug_info.h"
#include "tools/script_debugger/debug_vm.h"
#include "tools/script_debugger/func_stack_info.h"
#include "tools/script_debugger/function_list.h"
#include "tools/script_debugger/run_commands.h"
#include "tools/script_debugger/shared_state.h"

namespace dpanalysis {

// What the run control asks of the debugger's windows. Without a view the
// run control works the same and only the title is kept.
class IDebuggerView {
public:
    virtual ~IDebuggerView() = default;
    virtual void SetTitle(const std::string& title) = 0;
    // Sets the run commands' enabled states for the paused or running state.
    virtual void SetPausedState(bool paused) = 0;
    // The shown file changed: the source window takes its scroll ranges.
    virtual void OnDisplayedFileChanged() = 0;
    // Scrolls the source window so the line shows (-1: nothing to show).
    virtual void EnsureVisible(std::int32_t line) = 0;
    // Repaints the file list, the call stack (from the model) and the source.
    virtual void Refresh(const CFuncStackInfo& stack) = 0;
    // The source window's caret (column, line from 0); -1 when none.
    virtual void GetCaret(std::int32_t& column, std::int32_t& line) = 0;
};

// The script debugger's models: the debug information, the breakpoints, the
// call stack, the hold on the machine, and the run control that the trace
// callback drives.
class CApp : public IVMTraceCallback {
public:
    // The state becomes the current shared state.
    explicit CApp(CSharedState& state);
    virtual ~CApp();
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    // The debug-information file of a compiled script: its name without
    // extension followed by ".DebugA".
    static std::string GetDebugInfoPath(const std::string& codePath);
    // Reads the whole file; false when it cannot be read, is empty or is
    // damaged (no message).
    bool LoadDebugInfo(const std::string& path);
    void FindLine(std::uint32_t address, std::int32_t& source, std::int32_t& line) const {
        m_info.FindLine(address, source, line);
    }
    bool FindAddress(std::int32_t line, std::int32_t source, std::int32_t& address) const {
        return m_info.FindAddress(line, source, address);
    }

    // Attaches the hold on the machine and the call stack through the main
    // system and installs the trace callback; false without debug mode.
    bool AttachToVM();
    // The shared state's reset and the running state with run mode 0, as when
    // the window opens (before the debug information is read).
    void Start();

    // The machine's trace callback: after each instruction in the traced loop.
    bool Trace(int codeOffset) override {
        // Running to breakpoints, most instructions need one bit test.
        const auto address = static_cast<std::uint32_t>(codeOffset);
        if (m_runMode == kRunToBreakpoint && !m_breakpoints.MayStopAt(address))
            return true;
        // A line step inside the line it started on, or where no line is, runs on.
        if ((m_runMode == kRunLineStep || m_runMode == kRunLineStepSystem) &&
            address - m_stepBegin < m_stepEnd - m_stepBegin)
            return true;
        return OnTrace(address);
    }
    bool OnTrace(std::uint32_t address);
    // Title, marker, follow and repaint for where the machine stands.
    void UpdateView(bool follow);
    // The run-control commands and the breakpoint commands of kRunCommandStates
    // and 40052; false for other ids.
    bool OnCommand(int command);

    void SetView(IDebuggerView* view) { m_view = view; }
    const std::string& GetTitle() const { return m_title; }
    std::int32_t GetRunMode() const { return m_runMode; }
    CDebugInfo& GetDebugInfo() { return m_info; }
    CFunctionList& GetFunctionList() { return m_functionList; }
    CBreakpointList& GetBreakpoints() { return m_breakpoints; }
    CFuncStackInfo& GetStack() { return m_stack; }
    CDebugVM& GetDebugVM() { return m_vm; }

private:
    std::int32_t CurrentIP() const;
    std::int32_t CallDepth() const;
    void SetPausedState(bool paused);
    // The run mode, and the machine told which trace calls it may skip.
    void SetRunMode(std::int32_t mode);
    void PublishTraceFilter();
    void Stop();
    void SaveLine();
    void ToggleBreakpointAtCaret();
    void InsertBreakpointAndRun();

    CSharedState& m_state;
    CDebugInfo m_info;
    CFunctionList m_functionList;
    CBreakpointList m_breakpoints;
    CFuncStackInfo m_stack;
    CDebugVM m_vm;
    IDebuggerView* m_view = nullptr;
    std::string m_title;

    std::int32_t m_runMode = kRunToBreakpoint;
    std::int32_t m_savedFile = -1;
    std::int32_t m_savedLine = -1;
    std::int32_t m_savedDepth = 0;
    std::int32_t m_lastFollowedFile = 0;
    // Addresses known to belong to the saved line, or to no line, while line stepping.
    std::uint32_t m_stepBegin = 0;
    std::uint32_t m_stepEnd = 0;
};

}  // namespace dpanalysis
