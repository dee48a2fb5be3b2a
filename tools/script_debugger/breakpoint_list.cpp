#include "tools/script_debugger/breakpoint_list.h"

#include <algorithm>

#include "foundation/sjis_literal.h"
#include "foundation/string_functions.h"
#include "tools/script_debugger/shared_state.h"

namespace dpanalysis {
namespace {

std::string RowText(const SBreakpoint& breakpoint) {
    return common::FormatString("%s %s(%d)", common::SJ(breakpoint.m_enabled ? "○" : "×").c_str(),
                                GetSourceName(breakpoint.m_source).c_str(), breakpoint.m_line + 1);
}

}  // namespace

void CBreakpointList::ToggleBreakpoint(std::int32_t source, std::int32_t address, std::int32_t line) {
    auto it = std::find_if(m_breakpoints.begin(), m_breakpoints.end(),
                           [&](const SBreakpoint& b) { return b.m_source == source && b.m_line == line; });
    if (it != m_breakpoints.end()) {
        m_breakpoints.erase(it);
        m_selection = -1;
        RebuildFilter();
        return;
    }
    SBreakpoint breakpoint;
    breakpoint.m_source = source;
    breakpoint.m_line = line;
    breakpoint.m_address = address;
    breakpoint.m_text = RowText(breakpoint);
    m_breakpoints.push_back(std::move(breakpoint));
    m_widest = 0;
    for (const SBreakpoint& b : m_breakpoints)
        m_widest = std::max(m_widest, static_cast<std::int32_t>(b.m_text.size()));
    RebuildFilter();
}

bool CBreakpointList::HasBreakpoint(std::int32_t line, std::int32_t source) const {
    return std::any_of(m_breakpoints.begin(), m_breakpoints.end(),
                       [&](const SBreakpoint& b) { return b.m_source == source && b.m_line == line; });
}

bool CBreakpointList::FindEnabled(std::int32_t address, std::int32_t& source, std::int32_t& line) const {
    if (!MayStopAt(static_cast<std::uint32_t>(address)))
        return false;
    for (const SBreakpoint& b : m_breakpoints) {
        if (b.m_enabled && b.m_address == address) {
            source = b.m_source;
            line = b.m_line;
            return true;
        }
    }
    return false;
}

void CBreakpointList::DeleteAll() {
    m_breakpoints.clear();
    m_selection = -1;
    RebuildFilter();
}

void CBreakpointList::ToggleSelectedEnabled() {
    if (!IsValidRow(m_selection))
        return;
    SBreakpoint& breakpoint = m_breakpoints[static_cast<std::size_t>(m_selection)];
    breakpoint.m_enabled = !breakpoint.m_enabled;
    breakpoint.m_text = RowText(breakpoint);
    RebuildFilter();
}

void CBreakpointList::DeleteSelected() {
    if (!IsValidRow(m_selection))
        return;
    m_breakpoints.erase(m_breakpoints.begin() + m_selection);
    RebuildFilter();
}

void CBreakpointList::RebuildFilter() {
    m_enabledAddresses.reset();
    for (const SBreakpoint& b : m_breakpoints) {
        if (b.m_enabled)
            m_enabledAddresses.set(static_cast<std::uint32_t>(b.m_address) & kFilterMask);
    }
}

}  // namespace dpanalysis
