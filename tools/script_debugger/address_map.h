#pragma once

#include <cstdint>
#include <vector>

namespace dpanalysis {

// The first instruction address of each line of one source file (-1 for a
// line without code). A line covers the addresses from its own up to, not
// including, the next coded line's; the last coded line covers nothing.
class CAddressMap {
public:
    // Replaces the lines; lowest and highest compare as unsigned, so a -1
    // entry counts as the highest value.
    void Set(std::vector<std::int32_t> lines);

    const std::vector<std::int32_t>& GetLines() const { return m_lines; }
    std::uint32_t GetLowest() const { return m_lowest; }
    std::uint32_t GetHighest() const { return m_highest; }

    // The first line, in line order, whose range holds the address; -1 for none.
    std::int32_t FindLine(std::uint32_t address) const;
    // The same with the addresses [begin, end) that surely give that line, or,
    // for none, that surely give none (the range may be empty).
    std::int32_t FindLine(std::uint32_t address, std::uint32_t& begin, std::uint32_t& end) const;
    // The address of the line or of the nearest earlier coded line; false when
    // the line is outside the file or no line up to it has code.
    bool FindAddress(std::int32_t line, std::int32_t& address) const;

private:
    struct Range {
        std::uint32_t begin;
        std::uint32_t end;
        std::int32_t line;
    };

    std::vector<std::int32_t> m_lines;
    std::uint32_t m_lowest = 0xFFFFFFFFu;
    std::uint32_t m_highest = 0;
    // The non-empty line ranges in line order. When no two of them overlap
    // (always so where addresses grow with the lines) at most one holds an
    // address, and a lookup is a binary search over them sorted by address.
    std::vector<Range> m_ranges;
    std::vector<Range> m_byAddress;
    bool m_disjoint = true;
    // The range of the last lookup: stepping stays in one line for a while.
    mutable std::size_t m_last = 0;
};

}  // namespace dpanalysis
