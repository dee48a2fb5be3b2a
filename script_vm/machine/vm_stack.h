#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kolm3vm {

// The operand stack: a fixed block of 32-bit cells. Every push and pop tests
// its bound, so a malformed or runaway script gets a failure result instead of
// writing outside the block; the caller reports it.
class CVMStack {
public:
    static constexpr std::size_t kCapacity = 16384;

    CVMStack();
    virtual ~CVMStack() = default;
    CVMStack(const CVMStack&) = delete;
    CVMStack& operator=(const CVMStack&) = delete;

    bool Push(std::int32_t value) {
        if (m_top == m_end) [[unlikely]]
            return false;
        *m_top++ = value;
        return true;
    }
    bool Pop(std::int32_t& value) {
        if (m_top == m_base) [[unlikely]]
            return false;
        value = *--m_top;
        return true;
    }
    // Takes n cells off the stack in one step. The result points at the lowest
    // of them (the former top is result[n - 1]); null, with nothing taken, when
    // fewer than n cells are there. Valid until the next push.
    std::int32_t* PopCells(std::size_t n) {
        if (static_cast<std::size_t>(m_top - m_base) < n) [[unlikely]]
            return nullptr;
        m_top -= n;
        return m_top;
    }
    // The top n cells left in place (result[n - 1] is the top); null when fewer.
    std::int32_t* PeekCells(std::size_t n) {
        if (static_cast<std::size_t>(m_top - m_base) < n) [[unlikely]]
            return nullptr;
        return m_top - n;
    }
    // For an instruction that takes two cells and leaves one in their place:
    // the lower cell, with the upper one still readable after it; the top
    // moves down by one. Null, with nothing taken, when fewer than two.
    std::int32_t* Reduce2() {
        if (m_top - m_base < 2) [[unlikely]]
            return nullptr;
        --m_top;
        return m_top - 1;
    }
    // Room for n more cells: returns where they go and moves the top past them.
    std::int32_t* PushCells(std::size_t n) {
        if (static_cast<std::size_t>(m_end - m_top) < n) [[unlikely]]
            return nullptr;
        std::int32_t* cells = m_top;
        m_top += n;
        return cells;
    }

    // The bounds for the run loop, which keeps the top in a register while it
    // runs and stores it back before anything else looks at the stack.
    std::int32_t* GetTop() const { return m_top; }
    void SetTop(std::int32_t* top) { m_top = top; }
    std::int32_t* GetBase() const { return m_base; }
    std::int32_t* GetEnd() const { return m_end; }

    std::size_t GetDepth() const { return static_cast<std::size_t>(m_top - m_base); }
    bool IsEmpty() const { return m_top == m_base; }

    // Pushes values[n-1], ..., values[0], so values[0] ends on top.
    bool PushValues(std::size_t n, const std::int32_t* values);
    // Pops n cells: the former top goes to values[0], the next to values[1], ...
    bool PopValues(std::int32_t* values, std::size_t n);
    // Every cell from the bottom to the top.
    void SaveTo(std::vector<std::int32_t>& cells) const;
    // Empties the stack and pushes the cells in order; false (stack emptied)
    // when they do not fit.
    bool RestoreFrom(const std::vector<std::int32_t>& cells);

private:
    std::unique_ptr<std::int32_t[]> m_block;
    std::int32_t* m_base;
    std::int32_t* m_end;
    std::int32_t* m_top;
};

}  // namespace kolm3vm
