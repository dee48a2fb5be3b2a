/*
 * Streams a sound through a looping device buffer, with one thread that keeps the ring filled and
 * another that moves the volume. Load opens the data and makes the ring, Play starts the decode
 * thread, and Decode polls the play cursor and refills the half that is not being heard. Pause,
 * Resume, Seek and Stop signal events that Decode acts on. Separate locks guard the device buffer,
 * the position and the loop count, and Fill takes the buffer lock inside the loop lock. The decode
 * thread must have ended before the data is released, because it reads the data without a lock.
 */
#include "sound/direct_music_buffer.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "foundation/debug_printf.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "sound/music_decoder.h"

namespace kiwi {

namespace {

// Load gives up on any other format before it makes a buffer or sets the loop range.
bool IsPlayableFormat(int channels, int bits, int rate) {
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && (rate == 22050 || rate == 44100);
}

// A loop bound in sample frames as bytes, truncated to 32 bits as stored.
std::uint32_t FramesToBytes(std::uint32_t frames, int bits, int channels) {
    // The product is formed in 64 bits: 441000 frames of 16-bit stereo give 441000 * 32 / 8 =
    // 1764000 bytes.
    return static_cast<std::uint32_t>(std::uint64_t{frames} * static_cast<std::uint64_t>(bits * channels) /
                                      8);
}

}  // namespace

CDirectMusicBuffer::CDirectMusicBuffer(std::uint8_t* deviceLostShown, ITimer* timer,
                                       platform::audio::CAudioDevice* device)
    : m_deviceLostShown(deviceLostShown), m_device(device), m_timer(timer) {
    // A failed event is reported to the debug output only, and the events after it are then not
    // created.
    if (!m_stopEvent.Create()) {
        common::DebugPrintf("%s",
                            common::SJ("CDirectMusicBuffer::\n停止イベントの生成に失敗しました\n").c_str());
        return;
    }
    if (!m_pauseEvent.Create()) {
        common::DebugPrintf("%s",
                            common::SJ("CDirectMusicBuffer::\nポーズイベントの生成に失敗しました\n").c_str());
        return;
    }
    if (!m_seekEvent.Create()) {
        common::DebugPrintf("%s",
                            common::SJ("CDirectMusicBuffer::\nシークイベントの生成に失敗しました\n").c_str());
        return;
    }
    if (!m_fadeStopEvent.Create())
        common::DebugPrintf(
            "%s", common::SJ("CDirectMusicBuffer::\nフェードイベントの生成に失敗しました\n").c_str());
}

CDirectMusicBuffer::~CDirectMusicBuffer() {
    // Ends both threads and lets go of the data before the members they use are destroyed.
    Unload();
    m_decodeThread.Close();
    m_fadeThread.Close();
}

// The count starts at 1 for the creator, and the object deletes itself at 0, so it has to live on
// the heap.
int CDirectMusicBuffer::Release() {
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

// Never gives 0, so callers can divide by it even when the format carries no block size.
int CDirectMusicBuffer::BlockAlignOrFallback() {
    if (m_format.GetBlockAlign() != 0)
        return m_format.GetBlockAlign();
    const int align = m_format.GetBitsPerSample() * m_format.GetChannels() / 8;
    return align >= 8 ? align : 4;
}

std::uint32_t CDirectMusicBuffer::BytesToMs(std::uint64_t bytes) {
    // Whole frames come first, then milliseconds: at 44100 Hz in 16-bit stereo, 88200 bytes are
    // 22050 frames, or 500 ms.
    const std::uint64_t frames = bytes / static_cast<std::uint64_t>(BlockAlignOrFallback());
    return static_cast<std::uint32_t>(frames * 1000 / static_cast<std::uint64_t>(SamplesPerSecOrFallback()));
}

void CDirectMusicBuffer::ReportDeviceLost() {
    // The flag belongs to the caller, so buffers given the same one show the message once between
    // them. Without a flag it is shown on each call.
    if (m_deviceLostShown && *m_deviceLostShown)
        return;
    usernotice::ErrorBox(
        "%s",
        common::SJ(
            "DirectSoundのデバイスが消失しました\nサウンドカードが正しく動作していない可能性があります\n")
            .c_str());
    if (m_deviceLostShown)
        *m_deviceLostShown = 1;
}

bool CDirectMusicBuffer::Load(const void* data, std::uint32_t size) {
    // Ends playback and any fade of the previous sound first, since the format and data are about
    // to be replaced.
    Unload();
    CMusicDecoder decoder;
    m_data = decoder.Create(data, size, &m_format);
    if (!m_data)
        return false;
    const int channels = m_format.GetChannels();
    const int bits = m_format.GetBitsPerSample();
    const int rate = m_format.GetSamplesPerSec();
    // The data stays held until the next Unload, as a refused sound's does.
    if (!IsPlayableFormat(channels, bits, rate))
        return false;
    const std::uint64_t frames = m_data->GetSize() / static_cast<std::uint64_t>(BlockAlignOrFallback());
    m_length = static_cast<int>(frames * 1000 / static_cast<std::uint64_t>(SamplesPerSecOrFallback()));

    if (m_device) {
        thread::CCriticalLock lock(&m_bufferLock);
        m_buffer.reset();
        const platform::audio::PcmFormat format{channels, rate, bits};
        // One second of the sound's own format.
        const std::uint32_t ring = static_cast<std::uint32_t>(format.BlockAlign() * rate);
        m_buffer = m_device->CreateBuffer(format, ring);
        if (!m_buffer) {
            // Let go first, so that the lock is not held while the error box is up.
            lock.Unlock();
            ReportDeviceLost();
            return false;
        }
        m_ringSize = ring;
    }
    const int frameBits = bits * channels;
    m_loopStart = 0;
    // The default loop covers the whole sound, in sample frames: 1764000 bytes of 16-bit stereo
    // give 1764000 * 8 / 32 = 441000.
    m_loopEnd = static_cast<std::uint32_t>(std::uint64_t{m_data->GetSize()} * 8 /
                                           static_cast<std::uint64_t>(frameBits != 0 ? frameBits : 32));
    return true;
}

bool CDirectMusicBuffer::Unload() {
    // The order matters: a fade thread may itself call Stop, so it is ended first, and the decode
    // thread must be gone before m_data is released below.
    StopFade();
    Stop();
    {
        thread::CCriticalLock lock(&m_positionLock);
        m_seekPending = false;
        m_seekTarget = 0;
        m_position = 0;
    }
    m_length = 0;
    if (m_data) {
        m_data->Release();
        m_data = nullptr;
    }
    {
        thread::CCriticalLock lock(&m_bufferLock);
        m_buffer.reset();
    }
    // A freshly loaded sound loops endlessly until a loop count is set.
    SetLoopCount(0);
    return true;
}

bool CDirectMusicBuffer::Play() {
    // The buffer lock is held for this check only. StopLocked waits below for the decode thread,
    // which needs the same lock to finish.
    if (m_device) {
        thread::CCriticalLock lock(&m_bufferLock);
        if (!m_buffer)
            return false;
    }
    std::lock_guard<std::recursive_mutex> stopping(m_stopMutex);
    StopLocked();  // a playing sound starts again
    // Signals and seek targets left from an earlier run must not reach the new thread, so they are
    // cleared before it starts.
    m_stopEvent.Reset();
    m_pauseEvent.Reset();
    m_seekEvent.Reset();
    m_paused = false;
    {
        thread::CCriticalLock lock(&m_positionLock);
        m_seekPending = false;
        m_seekTarget = 0;
    }
    // A thread that ended by itself still counts as started until it is closed.
    if (m_decodeThread.IsStarted())
        m_decodeThread.Close();
    return m_decodeThread.Start(&CDirectMusicBuffer::DecodeThread, this);
}

bool CDirectMusicBuffer::DecodeRunning() {
    // Wait(0) only asks whether the thread has ended, without blocking.
    return m_decodeThread.IsStarted() && !m_decodeThread.Wait(0);
}

bool CDirectMusicBuffer::Stop() {
    std::lock_guard<std::recursive_mutex> stopping(m_stopMutex);
    return StopLocked();
}

bool CDirectMusicBuffer::StopLocked() {
    // A running thread is signalled, waited for and closed, and the data is rewound so that the
    // next Play begins at the start. A thread that already ended needs only closing, as Decode
    // rewinds the data itself when playback runs out.
    if (DecodeRunning()) {
        m_stopEvent.Set();
        if (!m_decodeThread.Wait(5000))
            common::DebugPrintf("%s", common::SJ("CDirectMusicBuffer::Stop()\nタイムアウト").c_str());
        m_paused = false;
        {
            thread::CCriticalLock lock(&m_positionLock);
            m_seekPending = false;
            m_seekTarget = 0;
        }
        m_seekEvent.Reset();
        m_pauseEvent.Reset();
        m_stopEvent.Reset();
        m_decodeThread.Close();
        if (m_data)
            m_data->Seek(0);
    } else if (m_decodeThread.IsStarted()) {
        m_decodeThread.Close();
    }
    return true;
}

bool CDirectMusicBuffer::IsPlaying() {
    // A paused sound counts as not playing although its decode thread still runs.
    return !m_paused && DecodeRunning();
}

int CDirectMusicBuffer::GetPosition() {
    // Without a running decode thread the position is 0, whatever m_position still holds.
    if (!DecodeRunning())
        return 0;
    std::uint32_t position;
    {
        thread::CCriticalLock lock(&m_positionLock);
        position = m_position;
    }
    return static_cast<int>(BytesToMs(position));
}

int CDirectMusicBuffer::GetLength() {
    // The length, too, is given only while the decode thread runs, paused or not; a loaded but
    // idle sound gives 0.
    return DecodeRunning() ? m_length : 0;
}

void CDirectMusicBuffer::SetLoopCount(int count) {
    // The lock keeps the count from changing in the middle of a fill. Passes are counted when
    // decoded, before they are heard, so lowering the count from 5 to 2 after three passes ends
    // playback at the next refill.
    thread::CCriticalLock lock(&m_loopLock);
    m_loopCount = count;
}

void CDirectMusicBuffer::SetLoopRange(std::uint32_t start, std::uint32_t end) {
    // Bounds are in sample frames. A running decode thread keeps the byte bounds it worked out at
    // its start, so a new range shapes the looping from the next Play on. Load sets the range back
    // to the whole sound.
    m_loopStart = start;
    m_loopEnd = end;
}

bool CDirectMusicBuffer::Pause() {
    if (m_paused || !DecodeRunning())
        return false;
    // The flag is set before the event, because TogglePause reads it to learn whether to stop or
    // restart the device.
    m_paused = true;
    m_pauseEvent.Set();
    return true;
}

bool CDirectMusicBuffer::Resume() {
    if (!m_paused || !DecodeRunning())
        return false;
    m_paused = false;
    m_pauseEvent.Set();
    return true;
}

bool CDirectMusicBuffer::Seek(int ms) {
    if (ms < 0)
        return false;
    // Going through whole frames keeps the target on a frame boundary: 1500 ms at 44100 Hz in
    // 16-bit stereo is 66150 frames, or 264600 bytes.
    const std::uint64_t frames =
        static_cast<std::uint64_t>(ms) * static_cast<std::uint64_t>(SamplesPerSecOrFallback()) / 1000;
    const std::uint64_t bytes = frames * static_cast<std::uint64_t>(BlockAlignOrFallback());
    // A target at or past the loop end is refused.
    if (bytes >= FramesToBytes(m_loopEnd, m_format.GetBitsPerSample(), m_format.GetChannels()))
        return false;
    {
        // The new position shows at once, while the decode thread moves the data later. Play
        // clears a pending seek, so a seek made before Play does not carry over.
        thread::CCriticalLock lock(&m_positionLock);
        m_seekPending = true;
        m_seekTarget = static_cast<std::uint32_t>(bytes);
        m_position = static_cast<std::uint32_t>(bytes);
    }
    m_seekEvent.Set();
    return true;
}

unsigned CDirectMusicBuffer::DecodeThread(void* self) {
    return static_cast<CDirectMusicBuffer*>(self)->Decode() ? 0u : static_cast<unsigned>(-1);
}

bool CDirectMusicBuffer::Decode() {
    if (!m_data)
        return false;
    if (m_device) {
        thread::CCriticalLock lock(&m_bufferLock);
        if (!m_buffer)
            return false;
    }
    {
        thread::CCriticalLock lock(&m_loopLock);
        m_passesDone = 0;
    }
    const int bits = m_format.GetBitsPerSample();
    const int channels = m_format.GetChannels();
    // Fixed for this run, so that a later SetLoopRange cannot move the bounds under DecodeInto.
    m_loopStartBytes = FramesToBytes(m_loopStart, bits, channels);
    m_loopEndBytes = FramesToBytes(m_loopEnd, bits, channels);
    // DecodeInto depends on this check: with an empty range it would jump back to the loop start
    // without end.
    if (m_loopEndBytes <= m_loopStartBytes) {
        common::DebugPrintf(common::SJ("ループ位置エラー %d ～ %d\n").c_str(),
                            static_cast<int>(m_loopStartBytes), static_cast<int>(m_loopEndBytes));
        return false;
    }
    const std::uint32_t ring = m_ringSize;
    const std::uint32_t half = ring / 2;
    const std::uint32_t secondHalf = ring - half;
    const std::int64_t start = m_data->GetPosition();
    if (start < 0)
        return false;
    m_written = 0;
    m_played = 0;
    m_endMark = 0;
    m_endMarked = false;

    {
        thread::CCriticalLock lock(&m_loopLock);
        // The first half must hold sound before the device starts; the second is filled while the
        // first plays.
        if (!Fill(0, half))
            return false;
    }
    if (m_device) {
        thread::CCriticalLock lock(&m_bufferLock);
        if (!m_buffer->SetCurrentPosition(0) || !m_buffer->Play(true))
            return false;
    }
    m_startTime = Now();
    m_pauseStart = 0;
    m_pausedTime = 0;
    {
        thread::CCriticalLock lock(&m_loopLock);
        if (!Fill(half, secondHalf))
            return false;
    }

    // The first half is the next to refill, once the cursor has left it.
    std::uint32_t nextOffset = 0;
    std::uint32_t nextLength = half;
    std::uint32_t lastCursor = 0;
    // base is the data position that matches ring offset 0 in the round now playing; saved is the
    // same for the round to come.
    std::uint32_t base = static_cast<std::uint32_t>(start);
    std::uint32_t saved = base;
    bool stopped = false;
    thread::CEvent* events[] = {&m_stopEvent, &m_pauseEvent, &m_seekEvent};
    for (;; ++m_polls) {
        const int which = thread::CEvent::WaitAny(events, 3, 1);
        if (which == 0) {
            stopped = true;
            break;
        }
        if (which == 1 && !TogglePause())
            continue;
        if (which == 2 && !HandleSeek())
            continue;
        if (m_paused) {
            // While paused, only the length of the pause is kept up to date; cursor and counts
            // stay as they were.
            m_pausedTime = Now() - m_pauseStart;
            continue;
        }
        std::uint32_t cursor = 0;
        if (!ReadCursor(cursor))
            continue;
        if (ring > 1)
            m_played += (cursor + ring - lastCursor) % ring;
        // A cursor that moved backwards has wrapped, so the refilled first half is now being
        // heard.
        if (cursor < lastCursor)
            base = saved;
        std::uint32_t position = cursor + base;
        // Carries a position past the loop end back into the range: with a loop from 1000 to 9000,
        // 9500 becomes 1500. The unsigned sum wraps to the right value.
        if (position > m_loopEndBytes)
            position += m_loopStartBytes - m_loopEndBytes;
        {
            thread::CCriticalLock lock(&m_positionLock);
            if (m_seekPending) {
                // The seek is over once playback is at the target or at most one ring past it. A
                // target near the loop end may be passed between polls, so a position just after
                // the loop start counts too: with a loop from 0 to 1000000, a ring of 176400 and a
                // target of 900000, position 20000 ends the seek.
                const bool reached = position >= m_seekTarget && position - m_seekTarget <= ring;
                const bool looped = position >= m_loopStartBytes && position - m_loopStartBytes <= ring &&
                                    std::uint64_t{m_seekTarget} + ring >= m_loopEndBytes;
                if (reached || looped) {
                    m_seekPending = false;
                    m_seekTarget = 0;
                }
            }
            if (!m_seekPending)
                m_position = position;
        }
        lastCursor = cursor;
        // The last pass has been heard to its last byte.
        if (m_endMarked && m_played >= m_endMark)
            break;

        // Waits while the cursor is still inside the half due for refilling, so sound being heard
        // is not overwritten.
        if (nextOffset == 0 ? cursor < half : cursor >= half)
            continue;
        // Read before Fill moves it on, as this is where the sound in the refilled half begins.
        const std::int64_t dataPosition = m_data->GetPosition();
        if (dataPosition < 0)
            break;
        {
            thread::CCriticalLock lock(&m_loopLock);
            // Passes complete: the half after the end gets silence while the
            // end plays; without a marked end there is nothing left to hear.
            if (m_loopCount > 0 && m_passesDone >= m_loopCount && !m_endMarked)
                break;
            // After a failed fill the same half stays due and is tried again at the next poll.
            if (!Fill(nextOffset, nextLength))
                continue;
        }
        if (nextOffset == 0) {
            saved = static_cast<std::uint32_t>(dataPosition);
            nextOffset = half;
            nextLength = secondHalf;
        } else {
            nextOffset = 0;
            nextLength = half;
        }
    }
    {
        thread::CCriticalLock lock(&m_bufferLock);
        if (m_buffer)
            m_buffer->Stop();
    }
    // Ended by itself: the next Play starts from the beginning again.
    if (!stopped)
        m_data->Seek(0);
    return true;
}

bool CDirectMusicBuffer::ReadCursor(std::uint32_t& cursor) {
    if (m_device) {
        thread::CCriticalLock lock(&m_bufferLock);
        if (!m_buffer)
            return false;
        cursor = m_buffer->GetCurrentPosition();
        return true;
    }
    // Without a device the timer stands in for the cursor, with the time spent paused taken out.
    const std::uint32_t t = Now() - m_pausedTime - m_startTime;
    cursor = (t % 1000) * (m_ringSize / 1000);
    return true;
}

bool CDirectMusicBuffer::TogglePause() {
    thread::CCriticalLock lock(&m_bufferLock);
    if (m_device && !m_buffer)
        return false;
    if (m_paused) {
        if (m_buffer)
            m_buffer->Stop();
        m_pauseStart = Now();
    } else {
        // The ring goes on where it stopped.
        if (m_buffer)
            m_buffer->Play(true);
        // Moves the start by the length of the pause, so that the pause drops out of the elapsed
        // time: a start of 1000 and a pause of 300 give 1300.
        m_startTime += m_pausedTime;
        m_pausedTime = 0;
    }
    return true;
}

bool CDirectMusicBuffer::HandleSeek() {
    if (!m_data)
        return false;
    thread::CCriticalLock lock(&m_positionLock);
    // The halves already filled are heard first; the position stays at the
    // target until playback reaches it.
    if (m_seekTarget < m_loopEndBytes && !m_data->Seek(m_seekTarget))
        return false;
    return true;
}

bool CDirectMusicBuffer::Fill(std::uint32_t offset, std::uint32_t length) {
    // Without a device nothing is decoded, so the data position and the pass count do not move.
    if (!m_device)
        return true;
    // Taken before the lock, so time spent waiting for the buffer counts as well.
    const auto began = std::chrono::steady_clock::now();
    thread::CCriticalLock lock(&m_bufferLock);
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstBytes = 0;
    std::uint32_t secondBytes = 0;
    // The device may hand back the region in two pieces, which are decoded one after the other.
    if (!m_buffer || !m_buffer->Lock(offset, length, &first, &firstBytes, &second, &secondBytes))
        return false;
    // A region that cannot be decoded whole is finished with silence.
    if (first && firstBytes > 0)
        DecodeInto(static_cast<std::uint8_t*>(first), firstBytes);
    // Added after the first piece is decoded, since DecodeInto reckons the end mark from m_written
    // as the run's length before its own piece.
    m_written += firstBytes;
    if (second && secondBytes > 0)
        DecodeInto(static_cast<std::uint8_t*>(second), secondBytes);
    m_written += secondBytes;
    const bool unlocked = m_buffer->Unlock();
    lock.Unlock();
    const auto spent = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - began)
            .count());
    std::lock_guard<std::mutex> times(m_fillTimesMutex);
    m_fillTimes.totalNs += spent;
    if (spent > m_fillTimes.longestNs)
        m_fillTimes.longestNs = spent;
    ++m_fillTimes.count;
    return unlocked;
}

bool CDirectMusicBuffer::DecodeInto(std::uint8_t* out, std::uint32_t bytes) {
    // 8-bit PCM is centred on 128.
    const int silence = m_format.GetBitsPerSample() == 8 ? 0x80 : 0;
    const auto silenceFrom = [&](std::uint32_t done) { std::memset(out + done, silence, bytes - done); };
    if (!m_data) {
        silenceFrom(0);
        return false;
    }
    // The counted passes are done, so the piece is all silence and the data is not read.
    if (m_loopCount > 0 && m_passesDone >= m_loopCount) {
        silenceFrom(0);
        return true;
    }
    const std::int64_t position = m_data->GetPosition();
    if (position < 0) {
        silenceFrom(0);
        return false;
    }
    std::uint32_t pos = static_cast<std::uint32_t>(position);
    std::uint32_t done = 0;
    while (done < bytes) {
        // A read stops at the loop end. With a loop from 200 to 1000, position 900 and 300 bytes
        // wanted, it takes 100 bytes, jumps to 200 and takes the other 200.
        const std::uint32_t toEnd = pos < m_loopEndBytes ? m_loopEndBytes - pos : 0;
        const std::uint32_t chunk = std::min(toEnd, bytes - done);
        if (chunk > 0) {
            std::uint32_t got = 0;
            // A short read keeps the bytes it got and silences the rest.
            if (!m_data->Read(out + done, chunk, &got) || got != chunk) {
                silenceFrom(done + std::min(got, chunk));
                return false;
            }
        }
        pos += chunk;
        done += chunk;
        if (pos >= m_loopEndBytes) {
            if (m_loopCount > 0) {
                if (++m_passesDone >= m_loopCount) {
                    // Marks the last wanted byte on the same scale as m_played, so Decode can tell
                    // when it has been heard.
                    m_endMark = m_written + done;
                    m_endMarked = true;
                    silenceFrom(done);
                    return true;
                }
            }
            if (!m_data->Seek(m_loopStartBytes)) {
                silenceFrom(done);
                return false;
            }
            pos = m_loopStartBytes;
        }
    }
    return true;
}

CDirectMusicBuffer::FillTimes CDirectMusicBuffer::GetFillTimes() {
    std::lock_guard<std::mutex> times(m_fillTimesMutex);
    return m_fillTimes;
}

bool CDirectMusicBuffer::ApplyFactor(double factor) {
    thread::CCriticalLock lock(&m_bufferLock);
    if (m_device && !m_buffer)
        return false;
    // Kept as a percentage for GetVolume, and set even when there is no device.
    m_volume = static_cast<int>(factor * 100.0);
    if (!m_device)
        return true;
    int level = platform::audio::kSilentLevel;
    if (factor > 0.0) {
        // Turns the linear factor into the device's logarithmic level: 1.0 gives 0, 0.1 gives
        // -2000 and 0.5 about -602. Zero has no logarithm and keeps the silent level.
        level = static_cast<int>(std::log10(factor) * 2000.0);
        if (level < platform::audio::kSilentLevel)
            level = platform::audio::kSilentLevel;
    }
    // Above full volume the device refuses the level and keeps the old one.
    return m_buffer->SetVolume(level);
}

bool CDirectMusicBuffer::Fade(int time, int volume, bool stopAfter) {
    // A running fade is ended first, and the new one starts from the factor it had reached.
    if (IsFading())
        StopFade();
    m_fadeTime = time;
    // The volume is a percentage, and zero or less means silence.
    m_targetFactor = volume > 0 ? volume * 0.01 : 0.0;
    m_stopAfterFade = stopAfter;
    if (time > 0) {
        m_fadeStopEvent.Reset();
        // The fade counts from this call, however late its thread starts.
        m_fadeStartTime = Now();
        return m_fadeThread.Start(&CDirectMusicBuffer::FadeThread, this);
    }
    // Without a duration the volume jumps to the target, and any stop is done before the call
    // returns.
    m_factor = m_targetFactor;
    ApplyFactor(m_factor);
    if (stopAfter)
        Stop();
    return true;
}

unsigned CDirectMusicBuffer::FadeThread(void* self) {
    auto* buffer = static_cast<CDirectMusicBuffer*>(self);
    const double start = buffer->m_factor;
    const double target = buffer->m_targetFactor;
    const int time = buffer->m_fadeTime;
    const double step = time != 0 ? (target - start) / time : 1.0;
    const std::uint32_t t0 = buffer->m_fadeStartTime;
    // The stop event leaves the volume where it is.
    while (!buffer->m_fadeStopEvent.Wait(1)) {
        // The signed difference stays right when the timer wraps round between the two readings.
        const std::int64_t elapsed = static_cast<std::int32_t>(buffer->Now() - t0);
        if (elapsed >= time) {
            buffer->m_factor = target;
            buffer->ApplyFactor(target);
            break;
        }
        // Worked out from the start each time, so rounding does not add up: from 1.0 to 0.0 over
        // 2000, the step is -0.0005 and the factor at 500 is 0.75.
        const double factor = start + static_cast<double>(elapsed) * step;
        buffer->m_factor = factor;
        buffer->ApplyFactor(factor);
    }
    // Runs on the fade thread, also when StopFade cut the fade short.
    if (buffer->m_stopAfterFade)
        buffer->Stop();
    return 0;
}

bool CDirectMusicBuffer::IsFading() {
    return m_fadeThread.IsStarted() && !m_fadeThread.Wait(0);
}

bool CDirectMusicBuffer::StopFade() {
    if (IsFading()) {
        m_fadeStopEvent.Set();
        // Must not be called with m_stopMutex held, because the fade thread may need it for its
        // own Stop before it can end.
        if (!m_fadeThread.Wait(5000))
            common::DebugPrintf("%s", common::SJ("CDirectMusicBuffer::StopFade()\nタイムアウト\n").c_str());
        m_fadeStopEvent.Reset();
    }
    if (m_fadeThread.IsStarted())
        m_fadeThread.Close();
    return true;
}

}  // namespace kiwi
