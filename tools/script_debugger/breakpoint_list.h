#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dpanalysis {

struct SBreakpoint {
    std::int32_t m_source = 0;
    std::int32_t m_line = 0;     // from 0
    std::int32_t m_address = 0;  // the line's first instruction
    bool m_enabled = true;       // false: paused, passed without stopping
    std::string m_text;          // the row shown in the list
};

// The debugger's breakpoints in insertion order, with the selected row. They
// live as long as the debugger, across window openings and reloads of the
// debug information. Names of source files come from the shared state.
class CBreakpointList {
public:
    virtual ~CBreakpointList() = default;

    // Removes the breakpoint on that line (selection -1), or appends a new
    // enabled one ("○ name(line + 1)") and widens the list's text width.
    void ToggleBreakpoint(std::int32_t source, std::int32_t address, std::int32_t line);
    bool HasBreakpoint(std::int32_t line, std::int32_t source) const;
    // The first enabled breakpoint, in list order, at that address.
    bool FindEnabled(std::int32_t address, std::int32_t& source, std::int32_t& line) const;
    // One test per traced instruction: false when no enabled breakpoint can be
    // at the address, without walking the list.
    bool MayStopAt(std::uint32_t address) const {
        const std::uint32_t bit = address & kFilterMask;
        return ((m_enabledAddresses[bit >> 6] >> (bit & 63)) & 1) != 0;
    }
    // The same test's bits, one per address folded by kFilterMask, for the
    // machine to skip the callback itself; they change as the list does.
    const std::uint64_t* GetFilterBits() const { return m_enabledAddresses.data(); }
    static constexpr std::uint32_t kFilterBits = 1u << 16;
    static constexpr std::uint32_t kFilterMask = kFilterBits - 1;
    void DeleteAll();
    // Flip the selected breakpoint's mark ("○" enabled, "×" paused).
    void ToggleSelectedEnabled();
    // Removes the selected breakpoint; the selection keeps its number.
    void DeleteSelected();

    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_breakpoints.size()); }
    const std::vector<SBreakpoint>& GetBreakpoints() const { return m_breakpoints; }
    std::int32_t GetWidest() const { return m_widest; }
    std::int32_t GetSelection() const { return m_selection; }
    void SetSelection(std::int32_t row) { m_selection = row; }
    bool IsValidRow(std::int32_t row) const { return row >= 0 && row < GetCount(); }

private:
    void RebuildIndex();

    std::vector<SBreakpoint> m_breakpoints;
    std::int32_t m_widest = 0;
    std::int32_t m_selection = -1;
    // Enabled addresses folded into 64 Ki bits: a clear bit proves no stop.
    std::array<std::uint64_t, kFilterBits / 64> m_enabledAddresses{};
    // (address, row) of the enabled breakpoints, sorted: the first row of an
    // address is the first in list order.
    std::vector<std::pair<std::int32_t, std::int32_t>> m_enabledByAddress;
};

}  // namespace dpanalysis
