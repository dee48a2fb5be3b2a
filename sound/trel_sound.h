#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "data_files/qpk/qpk_interface.h"
#include "foundation/threads/critical_section.h"
#include "main_system/settings/volume_valancer_interface.h"
#include "sound/direct_sound.h"
#include "sound/ex_file_wrapper.h"
#include "sound/sound_channel.h"
#include "sound/sound_group_info.h"
#include "sound/trel_wai.h"

namespace kiwi {

// A sound bank: the numbered sounds of one archive of the game folder with
// their info table, played on numbered channels. The wave bank (kind 1,
// default group 2) plays from static buffers, the music bank (kind 0, default
// group 1) from streamed buffers. Told of every group volume and mute change
// by the player's volume settings. All operations on the window thread.
class CTrelSound : public IChangeVolumeCallback {
public:
    static constexpr std::uint8_t kWaveBank = 1;
    static constexpr std::uint8_t kMusicBank = 0;

    CTrelSound(std::uint8_t kind, int defaultGroup, bool playInBackground, bool windowActive);
    ~CTrelSound() override;
    CTrelSound(const CTrelSound&) = delete;
    CTrelSound& operator=(const CTrelSound&) = delete;

    // Opens the archive (code name + "WA.qpk" / "BA.qpk"; a missing file gives
    // a bank without sounds) and reads the info table ("WA.wai" / "BA.bgi").
    // Keeps the device (counted) and the EX wrapper (borrowed). False when
    // already opened, without the main system, its start-up settings or the
    // archive component, for an archive that cannot be read (after its box)
    // and for an info table that cannot be used.
    bool Open(CDirectSound* device, CEXFileWrapper* ex);

    // The channel of the number, made on demand when `create` is set; null
    // without a device or for a number of 0 or less.
    CSoundChannel* GetChannel(int n, bool create);
    bool Exists(int number);
    bool LoadMemory(int n, const void* image, int size);
    bool UnloadChannel(int n);

    bool Play(int n);
    bool Fade(int n, int time, int volume, bool stopAfter);
    bool IsPlaying(int n);
    bool Pause(int n);
    bool Resume(int n);
    bool IsPaused(int n);
    bool StopFade(int n);
    bool IsFading(int n);
    bool Seek(int n, int ms);
    int GetLoopCount(int n);
    int GetPosition(int n);
    int GetLength(int n);
    int GetVolume(int n);
    int GetChannelGroup(int n);
    int GetLoadedNumber(int n);
    void GetChannelNumbers(std::vector<int>& numbers);
    // The length in ms of the archive's sound of that number; 0 when it has none.
    int GetEntryLength(int number);

    void OnVolumeChanged(int group, int volume) override;
    void OnMuteChanged(int group, bool mute) override;
    // The channel's volume through its group chain (0..100, more when the
    // channel volume is above 100); 100 without a channel.
    int CalcChannelVolume(CSoundChannel* channel);
    // Applies every channel's computed volume at once (ends running fades).
    void UpdateVolumes();

    void SetPlayInBackground(bool on) { m_playInBackground = on; }
    void SetWindowActive(bool active) { m_windowActive = active; }
    const CTrelWAI* GetInfo() const { return m_info; }

private:
    ISoundBuffer* GetBuffer(int n);
    int GroupVolume(int group) const;

    std::uint8_t m_kind;
    CDirectSound* m_device = nullptr;
    IQPKFile* m_archive = nullptr;
    CTrelWAI* m_info = nullptr;
    CEXFileWrapper* m_ex = nullptr;
    thread::CCriticalSection m_channelLock;
    std::map<int, CSoundChannel*> m_channels;
    std::map<int, CSoundGroupInfo> m_groups;
    bool m_opened = false;
    bool m_playInBackground;
    bool m_windowActive;
    int m_topGroup = 0;
    int m_defaultGroup;
};

}  // namespace kiwi
