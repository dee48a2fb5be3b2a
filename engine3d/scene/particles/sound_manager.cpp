/*
 * Keeps the channel numbers in use as an ordered set under a lock, and a start time per sound name
 * that RecordStart writes and CheckRepeat reads.
 */
#include "engine3d/scene/particles/sound_manager.h"

#include <cstdlib>

#include "foundation/contracts/main_system_services.h"

namespace sealengine {

int CSoundManager::AllocateChannel() {
    thread::CCriticalLock lock(&m_lock);
    // With 5000, 5001 and 5003 in use the walk stops at 5002.
    int number = m_firstChannel;
    // The set is ordered: walk the used numbers from the first one up.
    for (auto it = m_channels.lower_bound(number); it != m_channels.end() && *it == number; ++it)
        ++number;
    m_channels.insert(number);
    return number;
}

void CSoundManager::FreeChannel(int number) {
    thread::CCriticalLock lock(&m_lock);
    m_channels.erase(number);
}

bool CSoundManager::IsChannelInUse(int number) {
    thread::CCriticalLock lock(&m_lock);
    return m_channels.count(number) != 0;
}

bool CSoundManager::CheckRepeat(int offset, int length, const std::string& name) {
    if (!m_timer)
        return false;
    const auto it = m_soundStarts.find(name);
    if (it == m_soundStarts.end())
        return true;
    // Unsigned: the timer wraps.
    const std::uint32_t elapsed = m_timer->GetTime() - it->second;
    // Started at 1000 with length 3000 and asked at 1500, elapsed is 500: offset 400 is refused
    // (100 ms apart), offset 0 is allowed (500 ms apart). Once the length has passed, the entry is
    // dropped.
    if (static_cast<std::int64_t>(elapsed) < static_cast<std::int64_t>(length)) {
        const std::int64_t difference = static_cast<std::int64_t>(elapsed) - offset;
        return std::llabs(difference) >= 200;
    }
    m_soundStarts.erase(it);
    return true;
}

void CSoundManager::RecordStart(const std::string& name, int offset) {
    if (!m_timer)
        return;
    // Starting 300 ms into a sound at time 1000 stores 700, so elapsed time equals the position
    // reached.
    m_soundStarts[name] = m_timer->GetTime() - static_cast<std::uint32_t>(offset);
}

}  // namespace sealengine
