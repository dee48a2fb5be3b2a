#pragma once

#include <cstdint>
#include <map>

#include "foundation/threads/critical_section.h"
#include "platform/audio/audio_device.h"
#include "foundation/contracts/main_system_services.h"

namespace kiwi {

// The buffers of one kind by channel number. The list holds each buffer's
// first reference; the device-lost box is shown once per list.
template <class T>
class CDirectSoundBufferList {
public:
    CDirectSoundBufferList() = default;
    virtual ~CDirectSoundBufferList() { Clear(); }
    CDirectSoundBufferList(const CDirectSoundBufferList&) = delete;
    CDirectSoundBufferList& operator=(const CDirectSoundBufferList&) = delete;

    // The buffer of the channel, made on first use; null for a number of 0 or
    // less. The caller gets no reference of its own.
    T* GetBuffer(int number, ITimer* timer, platform::audio::CAudioDevice* device) {
        if (number <= 0)
            return nullptr;
        thread::CCriticalLock lock(&m_lock);
        auto found = m_buffers.find(number);
        if (found != m_buffers.end())
            return found->second;
        T* buffer = new T(&m_deviceLostShown, timer, device);
        m_buffers.emplace(number, buffer);
        return buffer;
    }

    void RemoveBuffer(int number) {
        thread::CCriticalLock lock(&m_lock);
        auto found = m_buffers.find(number);
        if (found == m_buffers.end())
            return;
        found->second->Release();
        m_buffers.erase(found);
    }

    void Clear() {
        thread::CCriticalLock lock(&m_lock);
        for (auto& entry : m_buffers)
            entry.second->Release();
        m_buffers.clear();
    }

    std::size_t GetCount() {
        thread::CCriticalLock lock(&m_lock);
        return m_buffers.size();
    }

private:
    thread::CCriticalSection m_lock;
    std::uint8_t m_deviceLostShown = 0;
    std::map<int, T*> m_buffers;
};

}  // namespace kiwi
