#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace platform::audio {

class CAudioBuffer;

// Our mixer: every playing buffer of a device is converted to the output
// format (16-bit signed stereo at the output rate: 8-bit samples are
// re-centred, mono is doubled, other rates are resampled linearly), scaled by
// its gain and summed with saturation.
class CMixer {
public:
    explicit CMixer(int outputRate);
    CMixer(const CMixer&) = delete;
    CMixer& operator=(const CMixer&) = delete;

    int GetOutputRate() const { return m_outputRate; }

    // Fills `frames` stereo frames; silence when nothing plays. Buffers that
    // reach their end stop there, and their stop notifications are delivered
    // before this returns.
    void Mix(std::int16_t* out, std::uint32_t frames);

private:
    friend class CAudioBuffer;

    void Add(CAudioBuffer* buffer);
    // After it returns no notification of the buffer is running or pending.
    void Remove(CAudioBuffer* buffer);
    // Delivers one stop notification; the caller holds m_mutex, which is
    // released before the call (the notify lock keeps the buffer alive).
    void Deliver(std::unique_lock<std::mutex>& lock, const std::function<void()>& notify);

    const int m_outputRate;
    std::mutex m_mutex;        // the buffer list and every buffer's play state
    std::mutex m_notifyMutex;  // held while notifications run
    std::vector<CAudioBuffer*> m_buffers;
    std::vector<std::int32_t> m_accumulator;
    std::vector<std::function<void()>> m_ended;
};

}  // namespace platform::audio
