#include "sound/direct_sound.h"

#include <atomic>

#include "platform/headless/headless.h"

namespace kiwi {

CDirectSound::CDirectSound()
    : m_opener([](std::string& why) { return platform::audio::CAudioDevice::OpenOutput(why); }) {}

CDirectSound::~CDirectSound() {
    ReleaseAll();
}

int CDirectSound::Release() {
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void CDirectSound::ReleaseAll() {
    m_silentBuffer.ReleaseBuffer();
    m_soundBuffers.Clear();
    m_musicBuffers.Clear();
    m_device.reset();
}

bool CDirectSound::Init(ITimer* timer) {
    ReleaseAll();
    CreateDevice();
    m_timer = timer;
    if (m_device) {
        // Plays even when its fill failed, as a device keeps its buffers.
        m_silentBuffer.Create(m_device.get());
        m_silentBuffer.PlayLooping();
    }
    return true;
}

bool CDirectSound::CreateDevice() {
    m_device.reset();
    // No window is needed: the host's output is shared, so there is no
    // cooperative level to set.
    std::string why;
    if (m_opener)
        m_device = m_opener(why);
    if (m_device)
        return true;
    // No usable sound device (a machine without a sound card, a server, a
    // session without a sound server): the game runs silent. A
    // modal box ("DirectSoundの初期化に失敗しました…") would stop
    // the start for what the player cannot change and the host's desktop
    // does not report as a fault; one line on standard error says it instead,
    // once a process (an engine restarted by a reset says nothing new).
    static std::atomic<bool> reported{false};
    if (!m_initErrorShown && !reported.exchange(true)) {
        platform::dialog::WriteHeadlessUtf8Line(
            "[debug] ", "no sound device (" + (why.empty() ? std::string("none found") : why) +
                            "); the game runs silent");
    }
    m_initErrorShown = true;
    return false;
}

}  // namespace kiwi
