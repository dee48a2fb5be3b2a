/*
 * Keeps the pointer to the current shared state and answers lookups on it for the debugger's
 * windows and models. Since g_state starts on g_fallback and a null state leads back there, the
 * functions read it without a null check. SetSourceCount must run before SetSourceName, which
 * drops an index outside the list.
 */
#include "tools/script_debugger/shared_state.h"

#include "tools/script_debugger/breakpoint_list.h"

namespace dpanalysis {
namespace {

CSharedState g_fallback;
CSharedState* g_state = &g_fallback;

}  // namespace

void CSharedState::Reset() {
    m_displayedFile = 0;
    m_paused = false;
    m_sourceWindowHandle = nullptr;
    // HasBreakpointAt answers false from here until a list is attached again.
    m_breakpointWindow = nullptr;
    m_fileListSelection = 0;
    m_openRequestFile = -1;
    m_openRequestLine = 0;
    m_execFile = -1;
    m_execLine = -1;
    m_sourceNames.clear();
    m_sourceShown.clear();
}

void SetSharedState(CSharedState* state) {
    g_state = state ? state : &g_fallback;
}

CSharedState& SharedState() {
    return *g_state;
}

void ResetSharedState() {
    g_state->Reset();
}

std::string GetSourceName(std::int32_t index) {
    const auto& names = g_state->m_sourceNames;
    return index >= 0 && static_cast<std::size_t>(index) < names.size()
               ? names[static_cast<std::size_t>(index)]
               : std::string();
}

std::int32_t FindSourceIndex(const std::string& name) {
    const auto& names = g_state->m_sourceNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

void SetSourceCount(std::int32_t count) {
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    // Resizing keeps the names that still fit, while the flags start over: going from 5 files to 3
    // keeps the first three names and sets three flags to 1.
    g_state->m_sourceNames.resize(n);
    g_state->m_sourceShown.assign(n, 1);
}

void SetSourceName(std::int32_t index, const std::string& name) {
    auto& names = g_state->m_sourceNames;
    if (index >= 0 && static_cast<std::size_t>(index) < names.size())
        names[static_cast<std::size_t>(index)] = name;
}

bool HasBreakpointAt(std::int32_t source, std::int32_t line) {
    // The list takes the line first, the reverse of this function's order.
    return g_state->m_breakpointWindow && g_state->m_breakpointWindow->HasBreakpoint(line, source);
}

}  // namespace dpanalysis
