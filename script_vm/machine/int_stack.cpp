/*
 * Copies, saves and restores the used part of a fixed-size stack. Save writes the depth first,
 * because Load needs it to know how many entries follow.
 */
#include "script_vm/machine/int_stack.h"

#include <algorithm>

#include "script_vm/storage/read_file.h"
#include "script_vm/storage/write_file.h"

namespace kolm3vm {

void CIntStack::CopyTo(CIntStack& other) const {
    std::copy(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(m_count),
              other.m_entries.begin());
    other.m_count = m_count;
}

bool CIntStack::Save(CWriteFile& file) const {
    if (!file.WriteInt(static_cast<std::int32_t>(m_count)))
        return false;
    for (std::size_t i = 0; i < m_count; ++i) {
        if (!file.WriteInt(m_entries[i]))
            return false;
    }
    return true;
}

bool CIntStack::Load(CReadFile& file) {
    std::int32_t count = 0;
    if (!file.ReadInt(count))
        return false;
    if (count < 0 || static_cast<std::size_t>(count) > kCapacity)
        return false;
    // The local array holds the entries until the last read has succeeded, and only then replaces
    // the members; assigning it whole also zeroes the slots above the count.
    std::array<std::int32_t, kCapacity> entries{};
    for (std::int32_t i = 0; i < count; ++i) {
        if (!file.ReadInt(entries[static_cast<std::size_t>(i)]))
            return false;
    }
    m_entries = entries;
    m_count = static_cast<std::size_t>(count);
    return true;
}

}  // namespace kolm3vm
