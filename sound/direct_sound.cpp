#include "sound/direct_sound.h"

#include "foundation/debug_printf.h"
#include "foundation/sjis_literal.h"
#include "foundation/user_notice.h"
#include "platform/dialog/headless.h"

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
    if (!why.empty())
        platform::dialog::WriteHeadlessUtf8Line("[debug] ", "sound device not opened (" + why + ")");
    if (!m_initErrorShown) {
        usernotice::ErrorBox(
            "%s", common::SJ("DirectSoundの初期化に失敗しました\nDirectXがインストールされていないか、\n"
                             "サウンドカードが正しく動作していない可能性があります\n")
                      .c_str());
        m_initErrorShown = true;
    }
    return false;
}

}  // namespace kiwi
