/*
 * Makes one device buffer, fills it with zeros and plays it in a loop.
 */
#include "sound/noize_step_buf.h"

#include <cstring>

namespace kiwi {

bool CNoizeStepBuf::Create(platform::audio::CAudioDevice* device) {
    ReleaseBuffer();
    m_device = device;
    if (!device)
        return false;
    // 0.4 s at 44100 Hz is 17640 frames of 4 bytes, which gives the 70560 of kBytes.
    m_buffer = device->CreateBuffer({2, 44100, 16}, kBytes);
    if (!m_buffer)
        return false;
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstBytes = 0;
    std::uint32_t secondBytes = 0;
    if (!m_buffer->Lock(0, kBytes, &first, &firstBytes, &second, &secondBytes))
        return false;
    std::memset(first, 0, firstBytes);
    // The locked range can come in two parts; a null second pointer means there is just one.
    if (second)
        std::memset(second, 0, secondBytes);
    return m_buffer->Unlock();
}

bool CNoizeStepBuf::PlayLooping() {
    return m_buffer && m_buffer->Play(true);
}

void CNoizeStepBuf::ReleaseBuffer() {
    m_buffer.reset();
}

}  // namespace kiwi
