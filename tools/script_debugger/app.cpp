/*
 * Drives the run control of a script debugger: a command sets a run mode, the machine's trace
 * callback tests the current address against that mode, and a match pauses the machine and
 * refreshes title, marker and windows. OnCommand saves what a step is measured against (file, line
 * or call depth) before it resumes the machine, and OnTrace compares with those saved values.
 * PublishTraceFilter tells the machine which callbacks it may skip, so it has to run again when
 * the mode or the step range changes.
 */
#include "tools/script_debugger/app.h"

#include <vector>

#include "foundation/files/file_functions.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"

namespace dpanalysis {

CApp::CApp(CSharedState& state) : m_state(state) {
    SetSharedState(&m_state);
    m_state.m_breakpointWindow = &m_breakpoints;
}

// The pointer is cleared when it still names this object's state; a state that another owner has
// installed since then stays in place.
CApp::~CApp() {
    if (&SharedState() == &m_state)
        SetSharedState(nullptr);
}

std::string CApp::GetDebugInfoPath(const std::string& codePath) {
    return common::RemoveExtension(codePath) + ".DebugA";
}

bool CApp::LoadDebugInfo(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!filesystem::LoadFile(path, bytes) || bytes.empty())
        return false;
    // Load also writes the source names into the current shared state, which the constructor has
    // installed.
    return m_info.Load(bytes.data(), bytes.size(), m_functionList);
}

bool CApp::AttachToVM() {
    if (!m_vm.Attach() || !m_stack.Attach())
        return false;
    const bool debugMode = m_vm.GetTraceSetter()->SetTraceCallback(this);
    // A run mode chosen before the callback was installed, such as the one from Start, is
    // published again here.
    PublishTraceFilter();
    return debugMode;
}

void CApp::Start() {
    m_state.Reset();
    m_state.m_breakpointWindow = &m_breakpoints;
    SetRunMode(kRunToBreakpoint);
    SetPausedState(false);
}

std::int32_t CApp::CurrentIP() const {
    return m_vm.GetDebug() ? m_vm.GetDebug()->GetIP() : -1;
}

std::int32_t CApp::CallDepth() const {
    return m_vm.GetPage() ? m_vm.GetPage()->GetCallDepth() : 0;
}

void CApp::SetRunMode(std::int32_t mode) {
    m_runMode = mode;
    PublishTraceFilter();
}

void CApp::PublishTraceFilter() {
    // The calls Trace answers without a look at anything else, the machine
    // skips: running to breakpoints, where the breakpoint bits are clear; line
    // stepping, inside the addresses known to give the same answer. Every
    // other mode looks at every instruction.
    IVMTraceFilter* filter = m_vm.GetTraceFilter();
    // Without a filter the run modes behave the same, because Trace makes the same tests itself
    // before it calls OnTrace.
    if (!filter)
        return;
    // The machine gets a pointer to the list's own bits, so adding or removing a breakpoint needs
    // no new call here. The step range has to be published again when it moves, as OnTrace does.
    if (m_runMode == kRunToBreakpoint)
        filter->SetTraceFilter(this, m_breakpoints.GetFilterBits(), CBreakpointList::kFilterMask, 0, 0);
    else if (m_runMode == kRunLineStep || m_runMode == kRunLineStepSystem)
        filter->SetTraceFilter(this, nullptr, 0, m_stepBegin, m_stepEnd);
    else
        filter->SetTraceFilter(this, nullptr, 0, 0, 0);
}

void CApp::SetPausedState(bool paused) {
    if (m_view)
        m_view->SetPausedState(paused);
}

bool CApp::OnTrace(std::uint32_t address) {
    std::int32_t file = -1, line = -1;
    switch (m_runMode) {
        case kRunToBreakpoint:
            // Trace has already passed the filter; FindEnabled tests it again
            // for callers that come here directly.
            if (!m_breakpoints.FindEnabled(static_cast<std::int32_t>(address), file, line))
                return true;
            // The mode is already kRunToBreakpoint, so the mode change in Stop is not needed.
            // UpdateView looks the place up from the machine's IP and does not use file and line
            // from here.
            m_vm.Pause();
            SetPausedState(true);
            UpdateView(true);
            return true;
        case kRunLineStep:
        case kRunLineStepSystem: {
            std::uint32_t begin = 0, end = 0;
            m_info.FindLine(address, file, line, begin, end);
            // No line here, or still the line the step started on: run on, and
            // let the addresses known to give the same answer skip this test.
            if (file == -1 || line == -1 || (file == m_savedFile && line == m_savedLine)) {
                m_stepBegin = begin;
                m_stepEnd = end;
                PublishTraceFilter();
                return true;
            }
            break;
        }
        case kRunToReturn:
            // With depth 3 saved, the run goes on through depth 3 and deeper calls and stops at
            // the first instruction traced at depth 2.
            if (CallDepth() >= m_savedDepth)
                return true;
            break;
        case kRunNextLine:
        case kRunNextLineSystem: {
            // With depth 2 saved, depth 3 is a called function and runs on, depth 2 has to reach a
            // coded line with another number, and depth 1 means the function has returned, which
            // stops at once without a line test.
            const std::int32_t depth = CallDepth();
            if (depth > m_savedDepth)
                return true;
            if (depth == m_savedDepth) {
                FindLine(address, file, line);
                if (file == -1 || line == -1 || line == m_savedLine)
                    return true;
            }
            break;
        }
        default:
            return true;
    }
    Stop();
    return true;
}

void CApp::Stop() {
    m_vm.Pause();
    // Ends the finished step's test, so that a later resume halts at breakpoints again.
    SetRunMode(kRunToBreakpoint);
    SetPausedState(true);
    UpdateView(true);
}

void CApp::UpdateView(bool follow) {
    const std::int32_t ip = CurrentIP();
    std::int32_t file = -1, line = -1;
    FindLine(static_cast<std::uint32_t>(ip), file, line);
    m_stack.Update();
    // The address maps may list more files than there are sources: such a
    // file is shown as "NULL", with no marker and nothing followed.
    const bool known = file >= 0 && static_cast<std::size_t>(file) < m_state.m_sourceNames.size() &&
                       static_cast<std::size_t>(file) < m_state.m_sourceShown.size();
    if (known) {
        m_title = common::FormatString(
            common::SJ("ﾃﾞﾊﾞｯｶﾞ - VeltoRun [IP = 0x%08X, File = \"%s\"(%d), Line = %d]").c_str(),
            static_cast<unsigned>(ip), GetSourceName(file).c_str(), file, line + 1);
    } else {
        m_title = common::FormatString(
            common::SJ("ﾃﾞﾊﾞｯｶﾞ - VeltoRun [IP = 0x%08X, File = \"NULL\"(%d), Line = %d]").c_str(),
            static_cast<unsigned>(ip), file, line + 1);
    }
    if (m_view)
        m_view->SetTitle(m_title);
    if (!known)
        return;
    std::int32_t marker = line;
    // Code in a source that is not shown leaves the view on the file last followed, with no marked
    // line.
    if (m_state.m_sourceShown[static_cast<std::size_t>(file)] == 0) {
        file = m_lastFollowedFile;
        marker = -1;
    }
    m_state.m_execFile = file;
    m_state.m_execLine = marker;
    if (follow) {
        const std::int32_t previous = m_state.m_displayedFile;
        m_state.m_displayedFile = file;
        // The window takes its scroll ranges for the new file before EnsureVisible scrolls in it,
        // so this call comes first.
        if (m_view && previous != file)
            m_view->OnDisplayedFileChanged();
        if (m_view)
            m_view->EnsureVisible(marker);
    }
    if (m_view)
        m_view->Refresh(m_stack);
    // For a source that is not shown this writes back the same value, since file was replaced
    // above.
    m_lastFollowedFile = file;
}

// Saves where a step starts, with the addresses that give the same answer. Where there is no line,
// file and line become -1, and a line step then stops at the first coded line it meets.
void CApp::SaveLine() {
    m_info.FindLine(static_cast<std::uint32_t>(CurrentIP()), m_savedFile, m_savedLine, m_stepBegin,
                    m_stepEnd);
}

bool CApp::OnCommand(int command) {
    switch (command) {
        case kCommandPause:
            UpdateView(true);
            m_vm.Pause();
            SetRunMode(kRunToBreakpoint);
            SetPausedState(true);
            return true;
        case kCommandResume:
            UpdateView(true);
            m_vm.Resume();
            SetRunMode(kRunToBreakpoint);
            SetPausedState(false);
            return true;
        case kCommandStep:
            if (m_state.m_paused && m_vm.GetDebug())
                m_vm.GetDebug()->StepOver();
            UpdateView(true);
            return true;
        case kCommandLineStep:
        case kCommandLineStepSystem:
            // The start line is taken while the machine still stands on it, so before Resume, and
            // before SetRunMode, which publishes the range saved here.
            SaveLine();
            m_vm.Resume();
            UpdateView(true);
            SetRunMode(command == kCommandLineStep ? kRunLineStep : kRunLineStepSystem);
            SetPausedState(false);
            return true;
        case kCommandRunToReturn:
            m_savedDepth = CallDepth();
            m_vm.Resume();
            UpdateView(true);
            SetRunMode(kRunToReturn);
            SetPausedState(false);
            return true;
        case kCommandNextLine:
        case kCommandNextLineSystem:
            SaveLine();
            m_savedDepth = CallDepth();
            m_vm.Resume();
            UpdateView(true);
            SetRunMode(command == kCommandNextLine ? kRunNextLine : kRunNextLineSystem);
            SetPausedState(false);
            return true;
        case kCommandToggleBreakpoint:
            ToggleBreakpointAtCaret();
            return true;
        case kCommandDeleteAllBreakpoints:
            m_breakpoints.DeleteAll();
            if (m_view)
                m_view->Refresh(m_stack);
            return true;
        case kCommandInsertBreakpointAndRun:
            InsertBreakpointAndRun();
            return true;
        default:
            return false;
    }
}

void CApp::ToggleBreakpointAtCaret() {
    std::int32_t column = -1, line = -1;
    if (m_view)
        m_view->GetCaret(column, line);
    std::int32_t address = 0;
    if (column == -1 || line == -1 || !FindAddress(line, m_state.m_displayedFile, address))
        return;
    m_breakpoints.ToggleBreakpoint(m_state.m_displayedFile, address, line);
    if (m_view)
        m_view->Refresh(m_stack);
}

void CApp::InsertBreakpointAndRun() {
    std::int32_t column = -1, line = -1;
    if (m_view)
        m_view->GetCaret(column, line);
    std::int32_t address = 0;
    if (column == -1 || line == -1 || !FindAddress(line, m_state.m_displayedFile, address))
        return;
    // A toggle would remove a breakpoint that is already there, so an existing one is left as it
    // is, enabled or not.
    if (!m_breakpoints.HasBreakpoint(line, m_state.m_displayedFile))
        m_breakpoints.ToggleBreakpoint(m_state.m_displayedFile, address, line);
    UpdateView(true);
    if (m_state.m_paused && m_vm.GetDebug()) {
        // The machine is set going through StepIn and not through Resume, and the shared paused
        // flag is cleared here.
        m_vm.GetDebug()->StepIn();
        m_state.m_paused = false;
    }
    SetRunMode(kRunToBreakpoint);
    SetPausedState(false);
}

}  // namespace dpanalysis
