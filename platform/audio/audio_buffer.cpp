#include "platform/audio/audio_buffer.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/audio/mixer.h"

namespace platform::audio {

namespace {

template <int kBits>
inline std::int32_t Sample(const std::uint8_t* data, std::size_t index) {
    if constexpr (kBits == 8) {
        return (static_cast<std::int32_t>(data[index]) - 128) * 256;
    } else {
        std::int16_t value;
        std::memcpy(&value, data + index * 2, 2);
        return value;
    }
}

}  // namespace

CAudioBuffer::CAudioBuffer(std::shared_ptr<CMixer> mixer, const PcmFormat& format, std::uint32_t bytes)
    : m_mixer(std::move(mixer)), m_format(format), m_data(bytes, format.bitsPerSample == 8 ? 0x80 : 0) {
    const int align = format.BlockAlign();
    m_frames = align > 0 ? bytes / static_cast<std::uint32_t>(align) : 0;
    m_mixer->Add(this);
}

CAudioBuffer::~CAudioBuffer() {
    m_mixer->Remove(this);
}

bool CAudioBuffer::Lock(std::uint32_t offset, std::uint32_t bytes, void** first, std::uint32_t* firstBytes,
                        void** second, std::uint32_t* secondBytes) {
    const std::uint32_t size = GetSize();
    if (bytes == 0)
        bytes = size;
    if (!first || !firstBytes || m_locked || offset >= size || bytes > size)
        return false;
    const std::uint32_t head = std::min(bytes, size - offset);
    *first = m_data.data() + offset;
    *firstBytes = head;
    if (second)
        *second = head < bytes ? m_data.data() : nullptr;
    if (secondBytes)
        *secondBytes = bytes - head;
    if (head < bytes && !second)
        return false;
    m_locked = true;
    return true;
}

bool CAudioBuffer::Unlock() {
    if (!m_locked)
        return false;
    m_locked = false;
    return true;
}

bool CAudioBuffer::Play(bool looping) {
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    m_playing = true;
    m_looping = looping;
    return true;
}

bool CAudioBuffer::Stop() {
    std::unique_lock<std::mutex> lock(m_mixer->m_mutex);
    if (!m_playing)
        return true;
    m_playing = false;
    m_looping = false;
    m_mixer->Deliver(lock, m_notify);
    return true;
}

std::uint32_t CAudioBuffer::GetCurrentPosition() const {
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    const std::uint64_t frame = std::min<std::uint64_t>(m_position >> 32, m_frames);
    return static_cast<std::uint32_t>(frame * static_cast<std::uint64_t>(m_format.BlockAlign()));
}

bool CAudioBuffer::SetCurrentPosition(std::uint32_t bytes) {
    if (bytes >= GetSize())
        return false;
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    const int align = m_format.BlockAlign();
    m_position = static_cast<std::uint64_t>(align > 0 ? bytes / static_cast<std::uint32_t>(align) : 0) << 32;
    return true;
}

std::uint32_t CAudioBuffer::GetStatus() const {
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    return (m_playing ? kStatusPlaying : 0) | (m_looping ? kStatusLooping : 0);
}

bool CAudioBuffer::SetVolume(int level) {
    if (level > 0)
        return false;
    if (level < kSilentLevel)
        level = kSilentLevel;
    const double gain = level <= kSilentLevel ? 0.0 : std::pow(10.0, level / 2000.0);
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    m_level = level;
    m_gain = static_cast<std::int32_t>(std::lround(gain * 65536.0));
    return true;
}

int CAudioBuffer::GetVolume() const {
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    return m_level;
}

void CAudioBuffer::SetStopNotification(std::function<void()> notify) {
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    m_notify = std::move(notify);
}

// Adds up to `frames` output frames of this buffer into the accumulator, from
// the play cursor on. True when a buffer played once has reached its end.
template <int kBits, int kChannels, bool kResample>
bool CAudioBuffer::MixFrames(std::int32_t* accumulator, std::uint32_t frames, std::uint64_t step) {
    const std::uint8_t* data = m_data.data();
    const std::uint64_t count = m_frames;
    const std::uint64_t end = count << 32;
    const std::int64_t gain = m_gain;
    std::uint64_t position = m_position;
    if (!kResample)
        step = std::uint64_t{1} << 32;
    for (std::uint32_t i = 0; i < frames; ++i) {
        if (position >= end) {
            if (!m_looping) {
                m_position = 0;  // played to its end: the next Play starts over
                return true;
            }
            position %= end;
        }
        const std::uint64_t frame = position >> 32;
        std::int32_t left = Sample<kBits>(data, frame * kChannels);
        std::int32_t right = kChannels == 2 ? Sample<kBits>(data, frame * kChannels + 1) : left;
        if constexpr (kResample) {
            const std::int32_t fraction = static_cast<std::int32_t>((position >> 16) & 0xFFFF);
            if (fraction != 0) {
                // The frame after the last one is the first when looping, the
                // last one again otherwise.
                const std::uint64_t next = frame + 1 < count ? frame + 1 : (m_looping ? 0 : frame);
                const std::int32_t nextLeft = Sample<kBits>(data, next * kChannels);
                const std::int32_t nextRight =
                    kChannels == 2 ? Sample<kBits>(data, next * kChannels + 1) : nextLeft;
                left +=
                    static_cast<std::int32_t>((static_cast<std::int64_t>(nextLeft - left) * fraction) >> 16);
                right += static_cast<std::int32_t>(
                    (static_cast<std::int64_t>(nextRight - right) * fraction) >> 16);
            }
        }
        accumulator[2 * i] += static_cast<std::int32_t>((left * gain) >> 16);
        accumulator[2 * i + 1] += static_cast<std::int32_t>((right * gain) >> 16);
        position += step;
    }
    if (position >= end && !m_looping) {
        m_position = 0;
        return true;
    }
    m_position = m_looping && position >= end ? position % end : position;
    return false;
}

bool CAudioBuffer::MixInto(std::int32_t* accumulator, std::uint32_t frames, int outputRate) {
    const std::uint64_t step =
        (static_cast<std::uint64_t>(m_format.samplesPerSec) << 32) / static_cast<std::uint64_t>(outputRate);
    // Without a rate change and on a whole frame every sample is copied as it is.
    const bool resample = step != (std::uint64_t{1} << 32) || (m_position & 0xFFFFFFFFu) != 0;
    const bool stereo = m_format.channels == 2;
    if (m_format.bitsPerSample == 8) {
        if (stereo)
            return resample ? MixFrames<8, 2, true>(accumulator, frames, step)
                            : MixFrames<8, 2, false>(accumulator, frames, step);
        return resample ? MixFrames<8, 1, true>(accumulator, frames, step)
                        : MixFrames<8, 1, false>(accumulator, frames, step);
    }
    if (stereo)
        return resample ? MixFrames<16, 2, true>(accumulator, frames, step)
                        : MixFrames<16, 2, false>(accumulator, frames, step);
    return resample ? MixFrames<16, 1, true>(accumulator, frames, step)
                    : MixFrames<16, 1, false>(accumulator, frames, step);
}

}  // namespace platform::audio
