/*
 * Sets up the operand stack's block and moves groups of cells in or out, completely or not at all.
 */
#include "script_vm/machine/vm_stack.h"

#include <algorithm>

namespace kolm3vm {

// The later pointers derive from m_block and m_base, so the members must stay declared in this
// order.
CVMStack::CVMStack()
    : m_block(new std::int32_t[kCapacity]), m_base(m_block.get()), m_end(m_base + kCapacity), m_top(m_base) {}

bool CVMStack::PushValues(std::size_t n, const std::int32_t* values) {
    std::int32_t* cells = PushCells(n);
    if (!cells)
        return false;
    // Reversed: for n = 3 the cells receive values[2], values[1], values[0], which leaves
    // values[0] on top.
    for (std::size_t i = 0; i < n; ++i)
        cells[i] = values[n - 1 - i];
    return true;
}

bool CVMStack::PopValues(std::int32_t* values, std::size_t n) {
    const std::int32_t* cells = PopCells(n);
    if (!cells)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        values[i] = cells[n - 1 - i];
    return true;
}

void CVMStack::SaveTo(std::vector<std::int32_t>& cells) const {
    cells.assign(m_base, m_top);
}

bool CVMStack::RestoreFrom(const std::vector<std::int32_t>& cells) {
    // Reset before the size test, so that a refused restore leaves an empty stack.
    m_top = m_base;
    if (cells.size() > kCapacity)
        return false;
    std::copy(cells.begin(), cells.end(), m_base);
    m_top = m_base + cells.size();
    return true;
}

}  // namespace kolm3vm
