#include "platform/audio/audio_buffer.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/audio/mixer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

#if defined(__SSE2__)

// The resampler four output frames at a time in 16-bit lanes, with the same
// integer results as the scalar loop. Products of a signed sample and an
// unsigned 16-bit factor are taken as their high and low halves; a floor of a
// difference of two such products is the difference of the high halves less
// the borrow of the low ones.

// The high 16 bits of the 32-bit products of signed `a` and unsigned `b`:
// (a * b) >> 16.
inline __m128i MulHighSignedUnsigned(__m128i a, __m128i b) {
    return _mm_sub_epi16(_mm_mulhi_epu16(a, b), _mm_and_si128(_mm_srai_epi16(a, 15), b));
}

// One output frame's source: its frame and the next as 16-bit stereo, in the
// low 64 bits (left, right, next left, next right); 8-bit samples become
// (s - 128) * 256 and mono is doubled.
template <int kBits, int kChannels>
inline __m128i LoadPair(const std::uint8_t* data, std::uint64_t frame) {
    if constexpr (kBits == 16 && kChannels == 2) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + frame * 4));
    } else if constexpr (kBits == 16) {
        std::int32_t pair;
        std::memcpy(&pair, data + frame * 2, 4);
        const __m128i v = _mm_cvtsi32_si128(pair);
        return _mm_unpacklo_epi16(v, v);
    } else if constexpr (kChannels == 2) {
        std::int32_t pair;
        std::memcpy(&pair, data + frame * 2, 4);
        const __m128i v = _mm_xor_si128(_mm_cvtsi32_si128(pair), _mm_set1_epi8(static_cast<char>(0x80)));
        return _mm_unpacklo_epi8(_mm_setzero_si128(), v);
    } else {
        std::uint16_t pair;
        std::memcpy(&pair, data + frame, 2);
        __m128i v = _mm_xor_si128(_mm_cvtsi32_si128(pair), _mm_set1_epi8(static_cast<char>(0x80)));
        v = _mm_unpacklo_epi8(v, v);
        return _mm_unpacklo_epi8(_mm_setzero_si128(), v);
    }
}

// Mixes the first multiple of four of `frames` (all inside the buffer, as for
// MixRun) and returns how many it mixed; `position` is moved past them.
template <int kBits, int kChannels>
std::uint32_t MixResampledFours(const std::uint8_t* data, std::int32_t* accumulator, std::uint32_t frames,
                                std::uint64_t& position, std::uint64_t step, std::int32_t gain) {
    const std::uint32_t fours = frames & ~3u;
    if (fours == 0)
        return 0;
    // The positions' low halves: their fractions, lane k being frame i + k.
    const auto low = static_cast<std::uint32_t>(position);
    const auto stepLow = static_cast<std::uint32_t>(step);
    __m128i lows = _mm_setr_epi32(static_cast<int>(low), static_cast<int>(low + stepLow),
                                  static_cast<int>(low + 2 * stepLow), static_cast<int>(low + 3 * stepLow));
    const __m128i lowsStep = _mm_set1_epi32(static_cast<int>(4 * stepLow));
    // A gain of 1.0 (65536) does not fit in 16 bits: its product is the sample itself.
    const __m128i gainLow = _mm_set1_epi16(static_cast<short>(gain & 0xFFFF));
    const __m128i gainWhole = _mm_set1_epi16(gain >= 65536 ? -1 : 0);
    const __m128i sign = _mm_set1_epi16(static_cast<short>(0x8000));
    std::uint64_t p = position;
    for (std::uint32_t i = 0; i < fours; i += 4, accumulator += 8) {
        const __m128i x0 = LoadPair<kBits, kChannels>(data, p >> 32);
        const __m128i x1 = LoadPair<kBits, kChannels>(data, (p + step) >> 32);
        const __m128i x2 = LoadPair<kBits, kChannels>(data, (p + 2 * step) >> 32);
        const __m128i x3 = LoadPair<kBits, kChannels>(data, (p + 3 * step) >> 32);
        p += 4 * step;
        const __m128 a = _mm_castsi128_ps(_mm_unpacklo_epi64(x0, x1));
        const __m128 b = _mm_castsi128_ps(_mm_unpacklo_epi64(x2, x3));
        // Left and right of the four frames, and of the frames after them.
        const __m128i current = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i next = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        // Each frame's 16-bit fraction, once for left and once for right.
        const __m128i f32 = _mm_srli_epi32(lows, 16);
        const __m128i fraction = _mm_or_si128(f32, _mm_slli_epi32(f32, 16));
        lows = _mm_add_epi32(lows, lowsStep);
        // current + ((next - current) * fraction >> 16), as
        // current + high(next * f) - high(current * f) - (low(next * f) < low(current * f)).
        const __m128i nextLow = _mm_mullo_epi16(next, fraction);
        const __m128i currentLow = _mm_mullo_epi16(current, fraction);
        const __m128i borrow = _mm_cmplt_epi16(_mm_xor_si128(nextLow, sign), _mm_xor_si128(currentLow, sign));
        const __m128i sample = _mm_add_epi16(
            _mm_add_epi16(current, borrow),
            _mm_sub_epi16(MulHighSignedUnsigned(next, fraction), MulHighSignedUnsigned(current, fraction)));
        // (sample * gain) >> 16.
        const __m128i scaled =
            _mm_add_epi16(MulHighSignedUnsigned(sample, gainLow), _mm_and_si128(sample, gainWhole));
        __m128i* out = reinterpret_cast<__m128i*>(accumulator);
        const __m128i first = _mm_srai_epi32(_mm_unpacklo_epi16(scaled, scaled), 16);
        const __m128i second = _mm_srai_epi32(_mm_unpackhi_epi16(scaled, scaled), 16);
        _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), first));
        _mm_storeu_si128(out + 1, _mm_add_epi32(_mm_loadu_si128(out + 1), second));
    }
    position = p;
    return fours;
}

#endif

// Adds `frames` output frames from `position` on, every one of which reads
// inside the buffer: its source frame, and with resampling the frame after it
// too. Returns the position after them. When the position's fraction is 0 the
// interpolation adds nothing, so it needs no test.
template <int kBits, int kChannels, bool kResample>
std::uint64_t MixRun(const std::uint8_t* data, std::int32_t* accumulator, std::uint32_t frames,
                     std::uint64_t position, std::uint64_t step, std::int32_t gain) {
    if constexpr (!kResample) {
        // A whole frame at a time: the source walks along with the output.
        const std::uint8_t* source = data + (position >> 32) * kChannels * (kBits / 8);
        for (std::uint32_t i = 0; i < frames; ++i) {
            const std::int32_t left = Sample<kBits>(source, std::size_t{i} * kChannels);
            const std::int32_t right = kChannels == 2 ? Sample<kBits>(source, std::size_t{i} * kChannels + 1) : left;
            // A sample times a gain of at most 1.0 (65536) fits in 32 bits.
            accumulator[2 * i] += (left * gain) >> 16;
            accumulator[2 * i + 1] += (right * gain) >> 16;
        }
        return position + (std::uint64_t{frames} << 32);
    } else {
        std::uint32_t i = 0;
#if defined(__SSE2__)
        i = MixResampledFours<kBits, kChannels>(data, accumulator, frames, position, step, gain);
        accumulator += std::size_t{i} * 2;
#endif
        for (; i < frames; ++i, accumulator += 2) {
            const std::size_t index = static_cast<std::size_t>(position >> 32) * kChannels;
            const std::int64_t fraction = static_cast<std::uint32_t>(position) >> 16;
            std::int32_t left = Sample<kBits>(data, index);
            const std::int32_t nextLeft = Sample<kBits>(data, index + kChannels);
            left += static_cast<std::int32_t>((static_cast<std::int64_t>(nextLeft - left) * fraction) >> 16);
            std::int32_t right = left;
            if constexpr (kChannels == 2) {
                right = Sample<kBits>(data, index + 1);
                const std::int32_t nextRight = Sample<kBits>(data, index + 3);
                right += static_cast<std::int32_t>((static_cast<std::int64_t>(nextRight - right) * fraction) >> 16);
            }
            accumulator[0] += (left * gain) >> 16;
            accumulator[1] += (right * gain) >> 16;
            position += step;
        }
        return position;
    }
}

}  // namespace

// Adds up to `frames` output frames of this buffer into the accumulator, from
// the play cursor on. True when a buffer played once has reached its end.
// The frames are mixed in runs that stay inside the buffer (MixRun); only an
// output frame that falls on the last source frame, whose successor depends
// on looping, is mixed one at a time here.
template <int kBits, int kChannels, bool kResample>
bool CAudioBuffer::MixFrames(std::int32_t* accumulator, std::uint32_t frames, std::uint64_t step) {
    const std::uint8_t* data = m_data.data();
    const std::uint64_t count = m_frames;
    const std::uint64_t end = count << 32;
    const bool looping = m_looping;
    // A gain of at most 1.0 in 16.16: see SetVolume.
    const std::int32_t gain = m_gain;
    if (!kResample)
        step = std::uint64_t{1} << 32;
    // Below this position an output frame's source frames are all inside the buffer.
    const std::uint64_t limit = kResample ? (count - 1) << 32 : end;
    std::uint64_t position = m_position;
    std::uint32_t remaining = frames;
    while (remaining > 0) {
        if (position >= end) {
            if (!looping) {
                m_position = 0;  // played to its end: the next Play starts over
                return true;
            }
            position %= end;
        }
        if (position < limit) {
            const std::uint64_t run = (limit - position - 1) / step + 1;
            const std::uint32_t n = run < remaining ? static_cast<std::uint32_t>(run) : remaining;
            position = MixRun<kBits, kChannels, kResample>(data, accumulator, n, position, step, gain);
            accumulator += std::size_t{n} * 2;
            remaining -= n;
            continue;
        }
        // The last source frame: the frame after it is the first when looping,
        // the last one again otherwise.
        const std::uint64_t frame = position >> 32;
        std::int32_t left = Sample<kBits>(data, frame * kChannels);
        std::int32_t right = kChannels == 2 ? Sample<kBits>(data, frame * kChannels + 1) : left;
        if constexpr (kResample) {
            const std::int32_t fraction = static_cast<std::int32_t>((position >> 16) & 0xFFFF);
            if (fraction != 0 && looping) {
                const std::int32_t nextLeft = Sample<kBits>(data, 0);
                const std::int32_t nextRight = kChannels == 2 ? Sample<kBits>(data, 1) : nextLeft;
                left +=
                    static_cast<std::int32_t>((static_cast<std::int64_t>(nextLeft - left) * fraction) >> 16);
                right += static_cast<std::int32_t>(
                    (static_cast<std::int64_t>(nextRight - right) * fraction) >> 16);
            }
        }
        accumulator[0] += (left * gain) >> 16;
        accumulator[1] += (right * gain) >> 16;
        accumulator += 2;
        --remaining;
        position += step;
    }
    if (position >= end && !looping) {
        m_position = 0;
        return true;
    }
    m_position = looping && position >= end ? position % end : position;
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
