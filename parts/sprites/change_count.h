#pragma once

#include <cstdint>

namespace partsengine {

// Counts the changes to what a frame of the parts engine pushes into the
// sprite records: part models flagged changed, state slots, CG sprites,
// parts-view settings and alpha-clipper uses. A part list that found every
// tree settled keeps the count it saw; while the count stays the same, the
// next frame has nothing to look at. The parts engine runs on one thread.
inline std::uint64_t g_partsChangeCount = 0;

inline void NoteChange() {
    ++g_partsChangeCount;
}

inline std::uint64_t GetChangeCount() {
    return g_partsChangeCount;
}

// A part model's changed flag: reads as a bool, and setting it notes a change.
class CChangedFlag {
public:
    CChangedFlag(bool value = true) : m_value(value) {}
    CChangedFlag(const CChangedFlag& other) = default;
    CChangedFlag& operator=(bool value) {
        if (value)
            NoteChange();
        m_value = value;
        return *this;
    }
    CChangedFlag& operator=(const CChangedFlag& other) { return *this = other.m_value; }
    operator bool() const { return m_value; }

private:
    bool m_value;
};

}  // namespace partsengine
