/*
 * Keeps the breakpoints as a list and, beside it, an index for the trace callback: a table of
 * folded address bits and a vector of row numbers sorted by address. Changes to the rows or their
 * enabled marks end in RebuildIndex, because the index stores row numbers that would otherwise
 * point into the old list. FindEnabled tests the bit first and searches the vector when the bit is
 * set.
 */
#include "tools/script_debugger/breakpoint_list.h"

#include <algorithm>

#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"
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
        // The rows behind the removed one move up, so the old number could select a different
        // breakpoint.
        m_selection = -1;
        RebuildIndex();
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
    RebuildIndex();
}

bool CBreakpointList::HasBreakpoint(std::int32_t line, std::int32_t source) const {
    return std::any_of(m_breakpoints.begin(), m_breakpoints.end(),
                       [&](const SBreakpoint& b) { return b.m_source == source && b.m_line == line; });
}

bool CBreakpointList::FindEnabled(std::int32_t address, std::int32_t& source, std::int32_t& line) const {
    if (!MayStopAt(static_cast<std::uint32_t>(address)))
        return false;
    // Row -1 sorts before the real rows, so the search lands on the address's lowest row: with
    // (0x40, 0), (0x40, 2) and (0x80, 1), address 0x40 gives row 0.
    auto it = std::lower_bound(m_enabledByAddress.begin(), m_enabledByAddress.end(),
                               std::make_pair(address, std::int32_t{-1}));
    if (it == m_enabledByAddress.end() || it->first != address)
        return false;
    const SBreakpoint& b = m_breakpoints[static_cast<std::size_t>(it->second)];
    source = b.m_source;
    line = b.m_line;
    return true;
}

void CBreakpointList::DeleteAll() {
    m_breakpoints.clear();
    m_selection = -1;
    RebuildIndex();
}

void CBreakpointList::ToggleSelectedEnabled() {
    if (!IsValidRow(m_selection))
        return;
    SBreakpoint& breakpoint = m_breakpoints[static_cast<std::size_t>(m_selection)];
    breakpoint.m_enabled = !breakpoint.m_enabled;
    breakpoint.m_text = RowText(breakpoint);
    RebuildIndex();
}

void CBreakpointList::DeleteSelected() {
    if (!IsValidRow(m_selection))
        return;
    // Deleting the last row leaves the selection past the end, where IsValidRow turns the
    // selected-row operations into no-ops.
    m_breakpoints.erase(m_breakpoints.begin() + m_selection);
    RebuildIndex();
}

void CBreakpointList::RebuildIndex() {
    m_enabledAddresses.fill(0);
    m_enabledByAddress.clear();
    for (std::size_t i = 0; i < m_breakpoints.size(); ++i) {
        const SBreakpoint& b = m_breakpoints[i];
        if (!b.m_enabled)
            continue;
        const std::uint32_t bit = static_cast<std::uint32_t>(b.m_address) & kFilterMask;
        // Address 0x12345 folds to 0x2345, which is bit 5 of word 141. Address 0x2345 shares that
        // bit, which is why FindEnabled still compares the full address.
        m_enabledAddresses[bit >> 6] |= std::uint64_t{1} << (bit & 63);
        m_enabledByAddress.emplace_back(b.m_address, static_cast<std::int32_t>(i));
    }
    std::sort(m_enabledByAddress.begin(), m_enabledByAddress.end());
}

}  // namespace dpanalysis
