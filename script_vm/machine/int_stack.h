#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kolm3vm {

class CReadFile;
class CWriteFile;

// One of the four call stacks: 256 fixed entries.
class CIntStack {
public:
    static constexpr std::size_t kCapacity = 256;

    CIntStack() { m_entries.fill(0); }
    virtual ~CIntStack() = default;

    // False, with nothing changed, when the stack is full.
    bool Push(std::int32_t value) {
        if (m_count == kCapacity)
            return false;
        m_entries[m_count++] = value;
        return true;
    }
    // False when the stack is empty.
    bool Pop(std::int32_t& value) {
        if (m_count == 0)
            return false;
        value = m_entries[--m_count];
        return true;
    }
    bool Pop() {
        if (m_count == 0)
            return false;
        --m_count;
        return true;
    }
    // False when the stack is empty.
    bool Top(std::int32_t& value) const {
        if (m_count == 0)
            return false;
        value = m_entries[m_count - 1];
        return true;
    }
    // For a caller that has tested IsFull (or IsEmpty) itself.
    void PushUnchecked(std::int32_t value) { m_entries[m_count++] = value; }
    std::int32_t TopUnchecked() const { return m_entries[m_count - 1]; }
    void PopUnchecked() { --m_count; }

    std::size_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    bool IsFull() const { return m_count == kCapacity; }
    // Entry i from the bottom (i < GetCount()).
    std::int32_t At(std::size_t index) const { return m_entries[index]; }
    void Clear() { m_count = 0; }

    // Copies the used entries; the other stack ends at the same depth.
    void CopyTo(CIntStack& other) const;
    // The entry count, then the entries.
    bool Save(CWriteFile& file) const;
    // The count and that many entries; false for a short input or a count above
    // 256 (the stack is then unchanged).
    bool Load(CReadFile& file);

private:
    std::array<std::int32_t, kCapacity> m_entries;
    std::size_t m_count = 0;
};

}  // namespace kolm3vm
