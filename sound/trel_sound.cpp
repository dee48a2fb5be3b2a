/*
 * Plays the numbered sounds of one archive on numbered channels, from static or streamed buffers
 * depending on the bank's kind. Open has to succeed first: it takes the device, archive, info
 * table and EX wrapper that the other calls rely on. GetChannel then makes channels on demand and
 * hands each the info table, archive and a device buffer; playback calls go through the channel to
 * that buffer. Volumes meet in CalcChannelVolume, which combines channel, group chain and entry
 * volume, and its result is applied on load, play, fade and every group change.
 */
#include "sound/trel_sound.h"

#include <algorithm>

#include "data_files/qpk/qpk_factory.h"
#include "foundation/app.h"
#include "foundation/files/file_functions.h"
#include "foundation/files/file_path.h"
#include "foundation/contracts/kolm0_ini_interface.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "sound/music_decoder.h"
#include "sound/wave_format.h"

namespace kiwi {

namespace {

// Slots under which the archive component keeps the opened files. They differ so that a wave and a
// music bank can each have an archive open.
constexpr int kWaveArchiveId = 6;
constexpr int kMusicArchiveId = 5;

}  // namespace

// Acquires nothing; until Open has stored a device, GetChannel returns null and the channel calls
// fail or give 0.
CTrelSound::CTrelSound(std::uint8_t kind, int defaultGroup, bool playInBackground, bool windowActive)
    : m_kind(kind),
      m_playInBackground(playInBackground),
      m_windowActive(windowActive),
      m_defaultGroup(defaultGroup) {}

// Channels were given the info and archive pointers, so they are deleted before those references
// are released. m_ex is borrowed and left alone.
CTrelSound::~CTrelSound() {
    {
        thread::CCriticalLock lock(&m_channelLock);
        for (auto& entry : m_channels)
            delete entry.second;
        m_channels.clear();
    }
    if (m_info)
        m_info->Release();
    if (m_archive)
        m_archive->Release();
    if (m_device)
        m_device->Release();
}

bool CTrelSound::Open(CDirectSound* device, CEXFileWrapper* ex) {
    if (m_opened)
        return false;
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    auto* ini = mainSystem ? static_cast<IKolm0Ini*>(mainSystem->QueryInterface(mainsystem::kIID_IKolm0Ini2))
                           : nullptr;
    IQPKFactory* factory = qpkfactory::QueryInterface(qpkfactory::kIID_IQPKFactory);
    if (!ini || !factory)
        return false;
    // The new device is counted before the old one is released, so passing the same device again
    // cannot drop its last reference. An old one can be present because an earlier Open may have
    // stored it and then failed.
    if (device)
        device->AddRef();
    if (m_device)
        m_device->Release();
    m_device = device;

    const bool wave = m_kind == kWaveBank;
    // "game.jab" becomes "game". A null code name is replaced by an empty string, as std::string
    // cannot be built from null.
    const std::string prefix = common::RemoveExtension(ini->GetCodeName() ? ini->GetCodeName() : "");
    filesystem::CFilePath folder;
    folder.SetBaseFolder();
    // Removing and then adding the backslash leaves one at the end whether or not the base folder
    // came with it.
    folder.RemoveLastBackslash();
    folder.AddLastBackslash();
    const std::string archiveName = prefix + (wave ? "WA.qpk" : "BA.qpk");
    const std::string archivePath = folder.GetPath() + archiveName;
    if (filesystem::FileExists(archivePath)) {
        const int id = wave ? kWaveArchiveId : kMusicArchiveId;
        // The archive component takes names below the game folder.
        if (!factory->Open(id, archiveName.c_str()))
            return usernotice::ErrorBox(common::SJ("QPKファイル【 %s 】の読み込みに失敗しました").c_str(),
                                        archivePath.c_str());
        IQPKFile* archive = factory->Get(id);
        if (!archive)
            return false;
        // The bank keeps its own reference, given back in the destructor.
        archive->AddRef();
        m_archive = archive;
    }

    const std::string infoPath = folder.GetPath() + prefix + (wave ? "WA.wai" : "BA.bgi");
    if (m_info)
        m_info->Release();
    // Made even when no info file exists, so channels get a table object in every case, and one
    // without records leaves them on defaults.
    m_info = new CTrelWAI();
    if (filesystem::FileExists(infoPath) && !(wave ? m_info->LoadWAI(infoPath) : m_info->LoadBGI(infoPath)))
        return false;
    m_ex = ex;
    // Set after every step that can fail, so a failed Open does not count as opened.
    m_opened = true;
    return true;
}

// Lookup and insertion share one lock, so a number cannot end up with two channels. The returned
// pointer stays valid until UnloadChannel or the bank's destruction.
CSoundChannel* CTrelSound::GetChannel(int n, bool create) {
    if (!m_device)
        return nullptr;
    thread::CCriticalLock lock(&m_channelLock);
    const auto found = m_channels.find(n);
    if (found != m_channels.end())
        return found->second;
    if (!create)
        return nullptr;
    ISoundBuffer* buffer = nullptr;
    if (m_kind == kWaveBank)
        buffer = m_device->GetSoundBufferList().GetBuffer(n, m_device->GetTimer(), m_device->GetDevice());
    else
        buffer = m_device->GetMusicBufferList().GetBuffer(n, m_device->GetTimer(), m_device->GetDevice());
    if (!buffer)
        return nullptr;
    auto* channel = new CSoundChannel(m_defaultGroup, m_info, buffer, m_archive);
    m_channels.emplace(n, channel);
    return channel;
}

ISoundBuffer* CTrelSound::GetBuffer(int n) {
    CSoundChannel* channel = GetChannel(n, false);
    return channel ? channel->GetBuffer() : nullptr;
}

// Asks the archive alone; a record in the info table does not make a sound exist.
bool CTrelSound::Exists(int number) {
    return m_archive && m_archive->Exists(CSoundChannel::EntryName(number).c_str());
}

bool CTrelSound::LoadMemory(int n, const void* image, int size) {
    if (!image || size <= 0)
        return false;
    CSoundChannel* channel = GetChannel(n, true);
    if (!channel || !channel->GetBuffer()->Load(image, static_cast<std::uint32_t>(size)))
        return false;
    // The channel may still carry the settings of an archive entry, so they are reset before
    // CalcChannelVolume reads group and entry volume. The channel volume from an earlier Fade is
    // kept.
    channel->SetGroup(channel->GetDefaultGroup());
    channel->SetEntryVolume(100);
    channel->SetLoadedNumber(-1);
    channel->GetBuffer()->Fade(0, CalcChannelVolume(channel), false);
    return true;
}

// The buffer is unloaded first, and a refusal leaves the channel untouched. The channel leaves the
// map before it is deleted, so no later lookup can return it.
bool CTrelSound::UnloadChannel(int n) {
    CSoundChannel* channel = GetChannel(n, false);
    if (!channel || !channel->GetBuffer()->Unload())
        return false;
    if (m_kind == kWaveBank)
        m_device->GetSoundBufferList().RemoveBuffer(n);
    else
        m_device->GetMusicBufferList().RemoveBuffer(n);
    {
        thread::CCriticalLock lock(&m_channelLock);
        m_channels.erase(n);
    }
    delete channel;
    return true;
}

bool CTrelSound::Play(int n) {
    CSoundChannel* channel = GetChannel(n, false);
    if (!channel)
        return false;
    ISoundBuffer* buffer = channel->GetBuffer();
    // A running fade keeps its course.
    if (!buffer->IsFading())
        buffer->Fade(0, CalcChannelVolume(channel), false);
    return buffer->Play();
}

// The requested volume is stored on the channel, so later group changes compute from it. The
// buffer fades to the computed value instead: 80 in a group at 50, with all else at 100, fades to
// 40.
bool CTrelSound::Fade(int n, int time, int volume, bool stopAfter) {
    CSoundChannel* channel = GetChannel(n, false);
    if (!channel)
        return false;
    channel->SetChannelVolume(volume);
    return channel->GetBuffer()->Fade(time, CalcChannelVolume(channel), stopAfter);
}

// This and the following calls never create a channel: an unknown number gives false or 0.
bool CTrelSound::IsPlaying(int n) {
    ISoundBuffer* buffer = GetBuffer(n);
    return buffer && buffer->IsPlaying();
}
bool CTrelSound::Pause(int n) {
    ISoundBuffer* buffer = GetBuffer(n);
    return buffer && buffer->Pause();
}
bool CTrelSound::Resume(int n) {
    ISoundBuffer* buffer = GetBuffer(n);
    return buffer && buffer->Resume();
}
bool CTrelSound::IsPaused(int n) {
    ISoundBuffer* buffer = GetBuffer(n);
    return buffer && buffer->IsPaused();
}
bool CTrelSound::StopFade(int n) {
    ISoundBuffer* buffer = GetBuffer(n);
    return buffer && buffer->StopFade();
}
bool CTrelSound::IsFading(int n) {
    ISoundBuffer* buffer = GetBuffer(n);
    return buffer && buffer->IsFading();
}
bool CTrelSound::Seek(int n, int ms) {
    ISoundBuffer* buffer = GetBuffer(n);
    return buffer && buffer->Seek(ms);
}
int CTrelSound::GetLoopCount(int n) {
    ISoundBuffer* buffer = GetBuffer(n);
    return buffer ? buffer->GetLoopCount() : 0;
}
int CTrelSound::GetPosition(int n) {
    ISoundBuffer* buffer = GetBuffer(n);
    return buffer ? buffer->GetPosition() : 0;
}
int CTrelSound::GetLength(int n) {
    ISoundBuffer* buffer = GetBuffer(n);
    return buffer ? buffer->GetLength() : 0;
}
// The buffer's volume after groups and entry were applied, not the value passed to Fade.
int CTrelSound::GetVolume(int n) {
    ISoundBuffer* buffer = GetBuffer(n);
    return buffer ? buffer->GetVolume() : 0;
}
int CTrelSound::GetChannelGroup(int n) {
    CSoundChannel* channel = GetChannel(n, false);
    return channel ? channel->GetGroup() : 0;
}
// 0 means no channel, -1 a sound loaded from memory.
int CTrelSound::GetLoadedNumber(int n) {
    CSoundChannel* channel = GetChannel(n, false);
    return channel ? channel->GetLoadedNumber() : 0;
}

void CTrelSound::GetChannelNumbers(std::vector<int>& numbers) {
    numbers.clear();
    thread::CCriticalLock lock(&m_channelLock);
    for (const auto& entry : m_channels)
        numbers.push_back(entry.first);
}

// Decodes the whole entry to learn its size and format, so the cost grows with the sound.
int CTrelSound::GetEntryLength(int number) {
    if (!m_archive)
        return 0;
    IMemory* entry = m_archive->Load(CSoundChannel::EntryName(number).c_str());
    if (!entry)
        return 0;
    CWaveFormat format;  // a local record: never released
    CMusicDecoder decoder;
    ISoundData* data =
        entry->GetBuffer()
            ? decoder.Create(entry->GetBuffer(), static_cast<std::uint32_t>(entry->GetSize()), &format)
            : nullptr;
    int length = 0;
    if (data) {
        // From the format the sound plays in: a file's average-bytes field may be 0.
        const std::uint64_t bytesPerSec = static_cast<std::uint64_t>(std::max(format.GetSamplesPerSec(), 0)) *
                                          static_cast<std::uint64_t>(std::max(format.GetBlockAlign(), 0));
        if (bytesPerSec != 0)
            length = static_cast<int>(std::uint64_t{data->GetSize()} * 1000 / bytesPerSec);
        data->Release();
    }
    entry->Release();
    return length;
}

// The first mention of a group creates its record. All channels are recomputed, since any chain
// may pass through the group.
void CTrelSound::OnVolumeChanged(int group, int volume) {
    m_groups[group].m_volume = volume;
    UpdateVolumes();
}

// The volume is kept beside the flag, so unmuting brings it back.
void CTrelSound::OnMuteChanged(int group, bool mute) {
    m_groups[group].m_mute = mute;
    UpdateVolumes();
}

// A group never reported counts as 100, and a muted one as 0, which silences each chain through
// it.
int CTrelSound::GroupVolume(int group) const {
    const auto found = m_groups.find(group);
    if (found == m_groups.end())
        return 100;
    return found->second.m_mute ? 0 : found->second.m_volume;
}

// Walks from the channel's group to its parents, scaling v at each step with truncating division,
// and normally ends with the top group.
int CTrelSound::CalcChannelVolume(CSoundChannel* channel) {
    if (!channel)
        return 100;
    static const std::string kColumn = common::SJ("親サウンドグループ番号");
    static const std::string kTable = common::SJ("Ｅ＿ＳＥボリューム計算");
    int v = channel->GetChannelVolume();
    int g = channel->GetGroup();
    std::vector<int> visited;
    for (;;) {
        const int parent = m_ex ? m_ex->GetCellInt(kColumn, kTable, g) : -1;
        v = v * GroupVolume(g) / 100;
        // Tested after the group's volume was applied, so the group that closes a cycle counts
        // twice: for 3 <-> 4 the walk is 3, 4, 3, then the top group. Without this test it would
        // not end.
        if (std::find(visited.begin(), visited.end(), g) != visited.end()) {
            v = v * GroupVolume(m_topGroup) / 100;
            break;
        }
        if (g == m_topGroup) {
            // A top group without a parent counts twice: at 50 it turns 100 into 50 and then 25.
            // With a parent it counts once, and the walk still stops here.
            if (parent == -1)
                v = v * GroupVolume(m_topGroup) / 100;
            break;
        }
        if (parent == -1) {
            v = v * GroupVolume(m_topGroup) / 100;
            break;
        }
        visited.push_back(g);
        g = parent;
    }
    const int result = channel->GetEntryVolume() * v / 100;
    // The condition covers both flags: 0 is returned when background playing is off and the window
    // is inactive.
    return !m_playInBackground && !m_windowActive ? 0 : result;
}

// A running fade lands on its target, because Fade has already stored that as the channel volume.
void CTrelSound::UpdateVolumes() {
    thread::CCriticalLock lock(&m_channelLock);
    for (auto& entry : m_channels)
        entry.second->GetBuffer()->Fade(0, CalcChannelVolume(entry.second), false);
}

}  // namespace kiwi
