/*
 * Plays one fully decoded sound from a play thread of its own, while a second thread ramps the
 * volume. Load decodes to PCM, checks the format and fills a device buffer; Play starts the
 * thread, which counts passes by the end event or loops until the stop event. With no device the
 * same threads run on the timer and the computed length alone. m_bufferLock guards the device
 * buffer between threads, m_stopMutex the start and stop of the play thread. The sound is released
 * only after stopping the fade first and the play thread second.
 */
#include "sound/direct_sound_buffer.h"

#include <cmath>
#include <cstring>

#include "foundation/debug_printf.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "sound/music_decoder.h"
#include "sound/wave_format.h"

namespace kiwi {

namespace {

using platform::audio::CAudioBuffer;
using platform::audio::PcmFormat;

// The formats a static buffer takes.
bool IsPlayableFormat(int channels, int bits, int rate) {
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && (rate == 22050 || rate == 44100);
}

}  // namespace

CDirectSoundBuffer::CDirectSoundBuffer(std::uint8_t* deviceLostShown, ITimer* timer,
                                       platform::audio::CAudioDevice* device)
    : m_deviceLostShown(deviceLostShown), m_timer(timer), m_device(device) {
    // A failed event is only reported here and construction goes on; with a device, Load returns
    // false when the end event is missing.
    if (!m_stopEvent.Create())
        common::DebugPrintf("%s",
                            common::SJ("CDirectSoundBuffer::\n停止イベントの生成に失敗しました\n").c_str());
    if (!m_endEvent.Create())
        common::DebugPrintf("%s",
                            common::SJ("CDirectSoundBuffer::\n通知イベントの生成に失敗しました\n").c_str());
    if (!m_fadeStopEvent.Create())
        common::DebugPrintf("%s",
                            common::SJ("CDirectSoundBuffer::\n通知イベントの生成に失敗しました\n").c_str());
}

CDirectSoundBuffer::~CDirectSoundBuffer() {
    // The fade goes first: its thread changes the volume and may call Stop itself.
    StopFade();
    Stop();
    // Needed although m_buffer is a unique_ptr: its stop notification points at m_endEvent, which
    // is declared later and so would be destroyed before the buffer.
    ReleaseSound();
}

int CDirectSoundBuffer::AddRef() {
    return ++m_refCount;
}

int CDirectSoundBuffer::Release() {
    // Copied to a local because the member is gone after the delete.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

// Call with the play thread stopped, as it uses m_buffer without a null check when it restarts a
// pass. The format fields keep their old values.
void CDirectSoundBuffer::ReleaseSound() {
    thread::CCriticalLock lock(&m_bufferLock);
    m_buffer.reset();
    m_startTime = 0;
    m_length = 0;
    m_dataSize = 0;
}

bool CDirectSoundBuffer::Load(const void* data, std::uint32_t size) {
    StopFade();
    Stop();
    ReleaseSound();

    CWaveFormat format;  // a local record: never released
    CMusicDecoder decoder;
    ISoundData* sound = decoder.Create(data, size, &format);
    if (!sound)
        return false;
    const std::uint32_t dataSize = sound->GetSize();
    // The PCM of a WAV image lies inside the image: a "data" chunk claiming
    // more would only fail the read after the claimed size was allocated.
    if (dataSize == 0 || (decoder.DetectFormat(data) == 0 && dataSize > size)) {
        sound->Release();
        return false;
    }
    std::string pcm(dataSize, '\0');
    std::uint32_t got = 0;
    // A short read counts as a failure, so a partly decoded sound is never played.
    const bool read = sound->Read(pcm.data(), dataSize, &got) && got == dataSize;
    sound->Release();
    if (!read)
        return false;

    const int channels = format.GetChannels();
    const int bits = format.GetBitsPerSample();
    const int rate = format.GetSamplesPerSec();
    // Rejected before the format fields are written. The check also keeps the divisor below from
    // being 0.
    if (!IsPlayableFormat(channels, bits, rate))
        return false;
    m_samplesPerSec = rate;
    m_blockAlign = format.GetBlockAlign();
    m_bitsPerSample = bits;
    m_channels = channels;
    m_dataSize = dataSize;
    // The length comes from the format the buffer is made with, not from the
    // file's average-bytes field, which may be 0 or wrong.
    const std::uint64_t bytesPerSec =
        static_cast<std::uint64_t>(rate) * static_cast<std::uint64_t>(channels * bits / 8);
    // In milliseconds: 441000 bytes of 44100 Hz 16-bit stereo run at 176400 bytes a second, giving
    // 2500. The product is 64-bit because 32 bits would overflow from about 4.3 million bytes on.
    m_length = static_cast<int>(std::uint64_t{dataSize} * 1000 / bytesPerSec);

    // Without a device the PCM is dropped here; silent playback needs only the length and the
    // format.
    if (m_device) {
        if (!CreateDeviceBuffer(pcm))
            return false;
        // The end event is signalled whenever the playing device buffer stops.
        if (!m_buffer || !m_endEvent.IsCreated())
            return false;
        thread::CEvent* endEvent = &m_endEvent;
        m_buffer->SetStopNotification([endEvent] { endEvent->Set(); });
    }
    // Each successful load returns to a single pass, so a caller sets another loop count after
    // Load.
    SetLoopCount(1);
    return true;
}

bool CDirectSoundBuffer::CreateDeviceBuffer(const std::string& pcm) {
    thread::CCriticalLock lock(&m_bufferLock);
    const PcmFormat format{m_channels, m_samplesPerSec, m_bitsPerSample};
    m_buffer = m_device->CreateBuffer(format, static_cast<std::uint32_t>(pcm.size()));
    if (!m_buffer) {
        // Released before the report, so that no other thread waits for the buffer while the error
        // box is handled.
        lock.Unlock();
        // Kept until the next Play, which prints it to the debug output and clears it.
        m_deferredError = common::SJ("サウンドバッファの生成に失敗しました\n");
        ReportDeviceLost();
        return false;
    }
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstBytes = 0;
    std::uint32_t secondBytes = 0;
    if (!m_buffer->Lock(0, static_cast<std::uint32_t>(pcm.size()), &first, &firstBytes, &second,
                        &secondBytes)) {
        lock.Unlock();
        m_deferredError = common::SJ("サウンドバッファのロックに失敗しました\n");
        ReportDeviceLost();
        return false;
    }
    // The locked range may come back in two parts; the second continues the PCM where the first
    // ended.
    std::memcpy(first, pcm.data(), firstBytes);
    if (second && secondBytes > 0)
        std::memcpy(second, pcm.data() + firstBytes, secondBytes);
    return m_buffer->Unlock();
}

void CDirectSoundBuffer::ReportDeviceLost() {
    // With a null flag pointer nothing is remembered, and the box appears on each failure.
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

bool CDirectSoundBuffer::Unload() {
    StopFade();
    Stop();
    ReleaseSound();
    return true;
}

// Returns as soon as the thread is started. With a device a loaded buffer is required; in silent
// mode it is not.
bool CDirectSoundBuffer::Play() {
    if (!m_deferredError.empty()) {
        common::DebugPrintf("%s", m_deferredError.c_str());
        m_deferredError.clear();
    }
    bool loaded;
    {
        thread::CCriticalLock lock(&m_bufferLock);
        loaded = m_buffer != nullptr;
    }
    if (m_device && !loaded) {
        common::DebugPrintf(
            "%s",
            common::SJ(
                "CDirectSoundBuffer::Play()\nサウンドバッファが読み込まれていない状態で再生されました\n")
                .c_str());
        return false;
    }
    // A Stop from the fade thread must not meet the thread being started.
    std::lock_guard<std::mutex> starting(m_stopMutex);
    // A sound already playing goes on undisturbed; it is not restarted.
    if (PlayThreadRunning())
        return true;
    // A signal left from earlier would end the new thread, or count as a pass, at its first wait.
    m_stopEvent.Reset();
    m_endEvent.Reset();
    if (!m_playThread.Start(&CDirectSoundBuffer::PlayThread, this)) {
        common::DebugPrintf("%s", common::SJ("再生スレッドの作成に失敗しました").c_str());
        return false;
    }
    return true;
}

unsigned CDirectSoundBuffer::PlayThread(void* self) {
    auto* buffer = static_cast<CDirectSoundBuffer*>(self);
    // The mode is chosen once, at the start: 0 loops endlessly. PlayCounted reads the count again
    // at each end, so a changed count takes effect during play, and a change to 0 ends it after
    // the current pass.
    const bool done = buffer->m_loopCount != 0 ? buffer->PlayCounted() : buffer->PlayEndless();
    return done ? 0u : static_cast<unsigned>(-1);
}

bool CDirectSoundBuffer::PlayCounted() {
    std::uint32_t startCursor = 0;
    {
        thread::CCriticalLock lock(&m_bufferLock);
        if (m_device) {
            if (!m_buffer)
                return false;
            m_buffer->Stop();
            // Where a Seek before Play placed the cursor.
            startCursor = m_buffer->GetCurrentPosition();
        }
    }
    // Must follow the device Stop above, whose notification may have set the event and would be
    // taken for a finished pass.
    m_endEvent.Reset();
    m_stallStart = 0;
    m_startTime = Now();
    {
        thread::CCriticalLock lock(&m_bufferLock);
        if (m_device)
            m_buffer->Play(false);
    }
    // In bytes. For 88200 bytes of 22050 Hz 16-bit mono from cursor 0, it is 4410 + 88200 = 92610,
    // which the check below reaches after 2100 ms.
    const std::uint64_t limit = MsToBytes(100) + m_dataSize - startCursor;
    // With a loop count of 3, the first two ends rewind and play again and the third leaves the
    // loop.
    int passes = 0;
    bool skipNextEnd = false;
    thread::CEvent* events[] = {&m_stopEvent, &m_endEvent};
    for (;;) {
        // Gives the index of the signalled event, 0 for stop and 1 for end; after 1 ms without
        // either, the timed checks below run.
        const int which = thread::CEvent::WaitAny(events, 2, 1);
        if (which == 0)
            break;
        if (which == 1) {
            if (skipNextEnd) {
                skipNextEnd = false;
                continue;
            }
            // A negative loop count plays once.
            if (++passes >= m_loopCount)
                break;
            {
                thread::CCriticalLock lock(&m_bufferLock);
                if (m_device) {
                    m_buffer->Stop();
                    // Later passes begin at the first byte, even when a Seek moved the start of
                    // the first one.
                    m_buffer->SetCurrentPosition(0);
                    m_buffer->Play(false);
                }
            }
            // Restarted with each pass, so GetPosition counts within the current pass.
            m_startTime = Now();
        }
        if (CheckStall())
            skipNextEnd = true;
        // Silent mode: the pass ends when the timer says so.
        if (!m_device && m_startTime != 0 && static_cast<int>(Now() - m_startTime) >= m_length)
            m_endEvent.Set();
        // Safety stop: a pass that has run as long as its bytes (and 100 ms
        // more) without an end is over.
        const int rate = m_samplesPerSec != 0 ? m_samplesPerSec : 44100;
        const std::uint64_t frames =
            std::uint64_t{Now() - m_startTime} * static_cast<std::uint64_t>(rate) / 1000;
        if (frames * static_cast<std::uint64_t>(BlockAlignOrFallback()) >= limit)
            break;
    }
    thread::CCriticalLock lock(&m_bufferLock);
    if (m_device && m_buffer) {
        // Leaves the cursor at the beginning for the next Play.
        m_buffer->Stop();
        m_buffer->SetCurrentPosition(0);
    }
    return true;
}

bool CDirectSoundBuffer::PlayEndless() {
    {
        thread::CCriticalLock lock(&m_bufferLock);
        if (m_device) {
            if (!m_buffer)
                return false;
            m_buffer->Stop();
        }
    }
    m_endEvent.Reset();
    // Set once for the whole loop, so GetPosition keeps growing past the sound's length.
    m_startTime = Now();
    m_stallStart = 0;
    {
        thread::CCriticalLock lock(&m_bufferLock);
        if (m_device)
            m_buffer->Play(true);
    }
    // Only the stop event ends this loop; the device does the repeating, or nothing does in silent
    // mode.
    while (!m_stopEvent.Wait(1))
        CheckStall();
    thread::CCriticalLock lock(&m_bufferLock);
    if (m_device && m_buffer) {
        m_buffer->Stop();
        m_buffer->SetCurrentPosition(0);
    }
    return true;
}

bool CDirectSoundBuffer::CheckStall() {
    // The stand-in's status always reads, so no stall is ever in progress;
    // a stall left open is closed by adding its time to the start time.
    if (!m_device)
        return false;
    thread::CCriticalLock lock(&m_bufferLock);
    if (m_buffer)
        m_buffer->GetStatus();
    if (m_stallStart != 0) {
        m_startTime += Now() - m_stallStart;
        m_stallStart = 0;
    }
    return false;
}

// Bytes in one frame: the loaded format's own value, else the one computed from channels and bits,
// else 4 when nothing was loaded.
int CDirectSoundBuffer::BlockAlignOrFallback() const {
    if (m_blockAlign != 0)
        return m_blockAlign;
    const int align = m_channels * m_bitsPerSample / 8;
    return align != 0 ? align : 4;
}

std::uint64_t CDirectSoundBuffer::MsToBytes(std::uint64_t ms) const {
    const int rate = m_samplesPerSec != 0 ? m_samplesPerSec : 44100;
    // Divided down to whole frames before multiplying, so the offset falls on a frame boundary: 1
    // ms at 22050 Hz 16-bit mono is 22 frames, 44 bytes.
    return ms * static_cast<std::uint64_t>(rate) / 1000 * static_cast<std::uint64_t>(BlockAlignOrFallback());
}

bool CDirectSoundBuffer::StopThread(thread::CThread& thread, thread::CEvent& event, const char* timeoutText,
                                    const char*) {
    // A zero wait only asks whether the thread has ended; a finished one needs no signal, just
    // closing.
    if (thread.IsStarted() && !thread.Wait(0)) {
        event.Set();
        if (!thread.Wait(5000))
            common::DebugPrintf("%s", timeoutText);
        // Fade starts its thread without resetting the stop event, so it relies on this.
        event.Reset();
    }
    if (thread.IsStarted())
        thread.Close();
    return true;
}

bool CDirectSoundBuffer::Stop() {
    // Held while waiting for the play thread, which therefore must not take this mutex.
    std::lock_guard<std::mutex> stopping(m_stopMutex);
    return StopThread(m_playThread, m_stopEvent,
                      common::SJ("CDirectSoundBuffer::Stop()\nタイムアウト\n").c_str(),
                      common::SJ("CDirectSoundBuffer::Stop()\nスレッド崩壊\n").c_str());
}

// Takes no m_stopMutex: the fade thread may be inside Stop, which needs it, and waiting here with
// it held would block both. Not for use on the fade thread, which would wait for itself.
bool CDirectSoundBuffer::StopFade() {
    return StopThread(m_fadeThread, m_fadeStopEvent,
                      common::SJ("CDirectSoundBuffer::StopFade()\nタイムアウト\n").c_str(),
                      common::SJ("CDirectSoundBuffer::StopFade()\nスレッド崩壊\n").c_str());
}

bool CDirectSoundBuffer::PlayThreadRunning() {
    return m_playThread.IsStarted() && !m_playThread.Wait(0);
}

bool CDirectSoundBuffer::IsPlaying() {
    // Blocks while a Stop is in progress.
    std::lock_guard<std::mutex> stopping(m_stopMutex);
    return PlayThreadRunning();
}

bool CDirectSoundBuffer::IsFading() {
    return m_fadeThread.IsStarted() && !m_fadeThread.Wait(0);
}

int CDirectSoundBuffer::GetPosition() {
    if (!IsPlaying())
        return 0;
    // Timer time since the pass began, not the device cursor, so a Seek does not show here.
    return static_cast<int>(Now() - m_startTime);
}

bool CDirectSoundBuffer::Seek(int ms) {
    // Silent mode accepts every position, negative ones included, and moves nothing.
    if (!m_device)
        return true;
    if (ms < 0)
        return false;
    const std::uint64_t bytes = MsToBytes(static_cast<std::uint64_t>(ms));
    thread::CCriticalLock lock(&m_bufferLock);
    // The device takes a 32-bit offset; a larger one is refused instead of wrapping round.
    if (!m_buffer || bytes > 0xFFFFFFFFu)
        return false;
    // The start time stays: the cursor counts for the next Play, or at once.
    return m_buffer->SetCurrentPosition(static_cast<std::uint32_t>(bytes));
}

int CDirectSoundBuffer::VolumeToLevel(int volume) {
    // Zero has no logarithm, so it maps to the fixed silent level.
    if (volume <= 0)
        return platform::audio::kSilentLevel;
    if (volume > 100)
        volume = 100;
    // Amplitude ratio to hundredths of a decibel: 100 gives 0, 50 gives -602, 10 gives -2000.
    return static_cast<int>(20.0 * std::log10(volume * 0.01) * 100.0);
}

void CDirectSoundBuffer::SetVolumeNow(int volume) {
    // Stored first: whoever hears the device at the new level reads the
    // new volume too (the fade sets both from its own thread).
    m_volume = volume;
    thread::CCriticalLock lock(&m_bufferLock);
    if (m_buffer)
        m_buffer->SetVolume(VolumeToLevel(volume));
}

bool CDirectSoundBuffer::Fade(int time, int volume, bool stopAfter) {
    // A running fade jumps to its target, and stops the sound if asked to, before this returns;
    // the new fade then starts from that volume. It also means no thread reads the fields below
    // while they change.
    StopFade();
    if (volume > 100)
        volume = 100;
    m_fadeTime = time;
    m_fadeVolume = volume;
    m_stopAfterFade = stopAfter;
    if (time > 0) {
        // The fade counts from this call, however late its thread starts.
        m_fadeStartTime = Now();
        return m_fadeThread.Start(&CDirectSoundBuffer::FadeThread, this);
    }
    // A time of 0 or less applies the volume, and the stop, on the calling thread.
    SetVolumeNow(volume);
    if (stopAfter)
        Stop();
    return true;
}

unsigned CDirectSoundBuffer::FadeThread(void* self) {
    auto* buffer = static_cast<CDirectSoundBuffer*>(self);
    const int start = buffer->m_volume;
    const int delta = buffer->m_fadeVolume - start;
    const int time = buffer->m_fadeTime;
    const std::uint32_t t0 = buffer->m_fadeStartTime;
    // About 1 ms between steps; the stop event makes the fade jump to its target.
    while (!buffer->m_fadeStopEvent.Wait(1)) {
        // The unsigned difference survives a wrap of the timer: from 0xFFFFFFF0 to 0x10 is 32 ms.
        const std::int64_t elapsed = static_cast<std::int32_t>(buffer->Now() - t0);
        if (elapsed >= time)
            break;
        // Linear in time: from 100 to 0 over 2000 ms, 500 ms gives 100 + 500 * -100 / 2000 = 75.
        // With equal volumes the thread just waits out the time.
        const int volume = delta != 0 && time != 0 ? start + static_cast<int>(elapsed * delta / time) : start;
        buffer->SetVolumeNow(volume);
    }
    // Reached on both exits, so the exact target is set whether the fade ran out or was
    // interrupted.
    buffer->SetVolumeNow(buffer->m_fadeVolume);
    if (buffer->m_stopAfterFade)
        buffer->Stop();
    return 0;
}

}  // namespace kiwi
