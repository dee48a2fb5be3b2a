/*
 * Sums the playing buffers into a 32-bit accumulator, clamps the sums to 16 bits and then runs the
 * stop notifications of the buffers that ended. Where both locks are held, m_mutex is taken before
 * m_notifyMutex, and notifications run with only the second held.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <utility>

#include "platform/audio/audio_buffer.h"

namespace platform::audio {

CMixer::CMixer(int outputRate) : m_outputRate(outputRate > 0 ? outputRate : 44100) {}

void CMixer::Add(CAudioBuffer* buffer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The list holds plain pointers, so a buffer must be removed before it is destroyed.
    m_buffers.push_back(buffer);
}

void CMixer::Remove(CAudioBuffer* buffer) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
    }
    // A notification taken from this buffer before it left the list is
    // delivered under the notify lock; wait for it to finish.
    std::lock_guard<std::mutex> wait(m_notifyMutex);
}

void CMixer::Deliver(std::unique_lock<std::mutex>& lock, const std::function<void()>& notify) {
    // `notify` may refer to state that m_mutex guards, so it is copied before that lock goes.
    std::function<void()> copy = notify;
    // Taken before m_mutex is released: otherwise a Remove could slip in between, find the notify
    // lock free and return too early.
    std::lock_guard<std::mutex> delivering(m_notifyMutex);
    lock.unlock();
    if (copy)
        copy();
}

void CMixer::Mix(std::int16_t* out, std::uint32_t frames) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_accumulator.size() < std::size_t{frames} * 2)
        m_accumulator.resize(std::size_t{frames} * 2);
    std::int32_t* acc = m_accumulator.data();
    std::fill(acc, acc + std::size_t{frames} * 2, 0);
    m_ended.clear();
    for (CAudioBuffer* buffer : m_buffers) {
        if (!buffer->m_playing || buffer->m_frames == 0)
            continue;
        const bool ended = buffer->MixInto(acc, frames, m_outputRate);
        if (ended) {
            buffer->m_playing = false;
            buffer->m_looping = false;
            m_ended.push_back(buffer->m_notify);
        }
    }
    // Two samples of 30000 add up to 60000 and come out as 32767 instead of wrapping.
    for (std::size_t i = 0; i < std::size_t{frames} * 2; ++i)
        out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(acc[i], -32768, 32767));
    if (m_ended.empty())
        return;
    std::vector<std::function<void()>> ended;
    ended.swap(m_ended);
    std::lock_guard<std::mutex> delivering(m_notifyMutex);
    lock.unlock();
    for (const auto& notify : ended)
        if (notify)
            notify();
}

}  // namespace platform::audio
