#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dpanalysis {

class CBreakpointList;

// What the debugger's windows and models share: the shown file, whether the
// debugger holds the machine paused, where it stopped, the next
// open-in-IDE request and the source files with their shown flags. One
// object per debugger; the namespace functions below reach the current one.
class CSharedState {
public:
    // The values every window opening starts from.
    void Reset();

    std::int32_t m_displayedFile = 0;
    bool m_paused = false;
    void* m_sourceWindowHandle = nullptr;
    CBreakpointList* m_breakpointWindow = nullptr;
    std::int32_t m_fileListSelection = 0;
    std::int32_t m_openRequestFile = -1;
    std::int32_t m_openRequestLine = 0;
    std::int32_t m_execFile = -1;
    std::int32_t m_execLine = -1;  // -1: no marker shown
    std::vector<std::string> m_sourceNames;
    std::vector<std::int32_t> m_sourceShown;  // 1 shown, 0 hidden
};

// The state the functions below use; the debugger sets its own, tests theirs.
// Null leaves them on a built-in empty state.
void SetSharedState(CSharedState* state);
CSharedState& SharedState();

void ResetSharedState();
// Empty outside the list.
std::string GetSourceName(std::int32_t index);
// The index of the name equal byte for byte; -1 for none.
std::int32_t FindSourceIndex(const std::string& name);
// Both lists get n entries; every shown flag becomes 1.
void SetSourceCount(std::int32_t count);
// Ignored outside the list.
void SetSourceName(std::int32_t index, const std::string& name);
// A breakpoint, enabled or paused, on that line of that file; false while no
// breakpoint list is attached.
bool HasBreakpointAt(std::int32_t source, std::int32_t line);

}  // namespace dpanalysis
