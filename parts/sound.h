#pragma once

#include <cstdint>

namespace partsengine {

class CSoundManager;

// A part sound bound to one wave-bank number. Stand-in until the part sound
// issue lands: playing only records the number with its manager, and the
// manager decides whether the play succeeds (channels busy, no wave bank).
class CSound {
public:
    explicit CSound(CSoundManager* manager) : m_manager(manager) {}

    int AddRef() { return ++m_refs; }
    int Release();

    // Binds the sound to a number; false when the manager refuses it.
    bool SetData(std::int32_t number);
    std::int32_t GetData() const { return m_number; }
    bool Play();

private:
    friend class CSoundManager;
    ~CSound();

    int m_refs = 1;
    CSoundManager* m_manager;
    std::int32_t m_number = 0;
};

}  // namespace partsengine
