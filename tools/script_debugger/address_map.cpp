/*
 * Translates between line indexes and addresses in both directions. Set turns the per-line address
 * table, with -1 for a line without one, into half-open ranges, and sorts a copy by address.
 * FindLine does a binary search in that copy when no ranges overlap, and otherwise tries the
 * ranges in line order; FindAddress uses the table directly.
 */
#include "tools/script_debugger/address_map.h"

#include <algorithm>

namespace dpanalysis {

void CAddressMap::Set(std::vector<std::int32_t> lines) {
    m_lines = std::move(lines);
    m_lowest = 0xFFFFFFFFu;
    m_highest = 0;
    for (std::int32_t address : m_lines) {
        const auto u = static_cast<std::uint32_t>(address);
        m_lowest = std::min(m_lowest, u);
        m_highest = std::max(m_highest, u);
    }
    m_ranges.clear();
    std::int32_t previous = -1;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i] == -1)
            continue;
        if (previous >= 0) {
            const auto begin = static_cast<std::uint32_t>(m_lines[static_cast<std::size_t>(previous)]);
            const auto end = static_cast<std::uint32_t>(m_lines[i]);
            if (begin < end)
                m_ranges.push_back({begin, end, previous});
        }
        previous = static_cast<std::int32_t>(i);
    }
    m_byAddress = m_ranges;
    std::sort(m_byAddress.begin(), m_byAddress.end(),
              [](const Range& a, const Range& b) { return a.begin < b.begin; });
    m_disjoint = true;
    for (std::size_t i = 1; i < m_byAddress.size(); ++i) {
        if (m_byAddress[i - 1].end > m_byAddress[i].begin)
            m_disjoint = false;
    }
}

std::int32_t CAddressMap::FindLine(std::uint32_t address) const {
    std::uint32_t begin = 0, end = 0;
    return FindLine(address, begin, end);
}

std::int32_t CAddressMap::FindLine(std::uint32_t address, std::uint32_t& begin, std::uint32_t& end) const {
    begin = end = 0;
    if (m_disjoint) {
        // m_last is only a hint from an earlier hit and survives Set, so both its index and its
        // range are checked again.
        if (m_last < m_byAddress.size() && m_byAddress[m_last].begin <= address &&
            address < m_byAddress[m_last].end) {
            begin = m_byAddress[m_last].begin;
            end = m_byAddress[m_last].end;
            return m_byAddress[m_last].line;
        }
        auto it = std::upper_bound(m_byAddress.begin(), m_byAddress.end(), address,
                                   [](std::uint32_t a, const Range& r) { return a < r.begin; });
        // A miss: the gap between the ranges around the address has no line.
        const std::uint32_t gapEnd = it == m_byAddress.end() ? 0xFFFFFFFFu : it->begin;
        if (it == m_byAddress.begin()) {
            end = gapEnd;
            return -1;
        }
        --it;
        if (address >= it->end) {
            // Between [0x10, 0x18) and [0x20, 0x28), 0x1A returns -1 with the gap 0x18 to 0x20.
            begin = it->end;
            end = gapEnd;
            return -1;
        }
        m_last = static_cast<std::size_t>(it - m_byAddress.begin());
        begin = it->begin;
        end = it->end;
        return it->line;
    }
    if (m_lines.empty() || address < m_lowest || address > m_highest)
        return -1;
    // With overlaps the first match in line order wins, and begin and end stay 0 even on a hit.
    for (const Range& range : m_ranges) {
        if (range.begin <= address && address < range.end)
            return range.line;
    }
    return -1;
}

bool CAddressMap::FindAddress(std::int32_t line, std::int32_t& address) const {
    if (line < 0 || static_cast<std::size_t>(line) >= m_lines.size())
        return false;
    // A line without an address takes that of the nearest one before it.
    for (std::int32_t i = line; i >= 0; --i) {
        if (m_lines[static_cast<std::size_t>(i)] != -1) {
            address = m_lines[static_cast<std::size_t>(i)];
            return true;
        }
    }
    return false;
}

}  // namespace dpanalysis
