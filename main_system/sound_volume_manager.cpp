/*
 * Keeps the volume, mute state, name and default volume of each sound channel, passes changes on
 * to listeners, and stores volumes and mutes in a small binary file. InitChannels sets the
 * starting volumes and Load then replaces them with the saved ones; in the opposite order the
 * loaded volumes would be lost. Load and Save both get their folder from GetFolder, so they fail
 * until SetPath and SetIni have supplied objects.
 */
#include "main_system/sound_volume_manager.h"

#include <algorithm>
#include <cstdint>

#include "foundation/files/file_functions.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "foundation/contracts/kolm0_ini_interface.h"
#include "foundation/contracts/kolmx_path_interface.h"
#include "platform/file/host_path.h"

namespace kolm0 {

namespace {

int LimitVolume(int volume) {
    return std::clamp(volume, 0, 100);
}

}  // namespace

// With rate 80 and entries of -1 and 50, channel 0 gets volume and default 80, channel 1 gets 50
// for both, and channel 2 onwards gets volume 80 but keeps the default it had. Mutes and names are
// not touched.
void CSoundVolumeManager::InitChannels(const std::vector<startup::CVolumeInfo>& list, int rate) {
    for (Channel& channel : m_channels) {
        channel.volume = LimitVolume(rate);
    }
    const std::size_t count = std::min<std::size_t>(list.size(), kMaxChannels);
    for (std::size_t j = 0; j < count; ++j) {
        const int value = list[j].GetValue();
        if (value == -1) {
            m_channels[j].defaultVolume = rate;
        } else {
            m_channels[j].defaultVolume = value;
            m_channels[j].volume = LimitVolume(value);
        }
    }
}

void CSoundVolumeManager::SetNumof(int count) {
    // A count outside the range is ignored and the old one stays, which lets Save index m_channels
    // up to m_count without a check.
    if (count >= 0 && count <= kMaxChannels) {
        m_count = count;
    }
}

void CSoundVolumeManager::SetName(int index, const char* name) {
    if (IsValid(index)) {
        m_channels[static_cast<std::size_t>(index)].name = name ? name : "";
    }
}

void CSoundVolumeManager::SetVolume(int index, int volume) {
    if (IsValid(index)) {
        m_channels[static_cast<std::size_t>(index)].volume = LimitVolume(volume);
    }
    // Listeners receive the arguments as passed, not the stored result: a call with 150 stores 100
    // and reports 150.
    for (IChangeVolumeCallback* listener : m_listeners) {
        listener->OnVolumeChanged(index, volume);
    }
}

void CSoundVolumeManager::SetMute(int index, bool mute) {
    if (IsValid(index)) {
        m_channels[static_cast<std::size_t>(index)].mute = mute;
    }
    for (IChangeVolumeCallback* listener : m_listeners) {
        listener->OnMuteChanged(index, mute);
    }
}

const char* CSoundVolumeManager::GetName(int index) {
    // The pointer leads into the stored name, so it must not be kept across a SetName for that
    // channel or a successful Load.
    return IsValid(index) ? m_channels[static_cast<std::size_t>(index)].name.c_str() : nullptr;
}

int CSoundVolumeManager::GetVolume(int index) {
    return IsValid(index) ? m_channels[static_cast<std::size_t>(index)].volume : 0;
}

int CSoundVolumeManager::GetDefaultVolume(int index) {
    return IsValid(index) ? m_channels[static_cast<std::size_t>(index)].defaultVolume : 0;
}

bool CSoundVolumeManager::GetMute(int index) {
    return IsValid(index) && m_channels[static_cast<std::size_t>(index)].mute;
}

bool CSoundVolumeManager::GetFolder(std::string& folder) const {
    if (m_path == nullptr || m_ini == nullptr) {
        return false;
    }
    // The save folder name comes from the game's settings: it must stay inside the save root.
    std::string joined;
    if (!filesystem::JoinInsideFolder(m_path->GetSavePath(), m_ini->GetSaveFolder(), joined)) {
        return false;
    }
    folder = common::AppendBackslash(joined);
    return true;
}

bool CSoundVolumeManager::Load() {
    std::string folder;
    if (!GetFolder(folder)) {
        return false;
    }
    const std::string path = folder + m_fileName;
    if (!filesystem::FileExists(path)) {
        return true;
    }
    std::vector<std::uint8_t> bytes;
    // An existing file of zero bytes counts as a read failure, unlike a missing one.
    if (!filesystem::LoadFile(path, bytes) || bytes.empty()) {
        usernotice::ErrorBox(common::SJ("セーブファイル【 %s 】\nの読み込みに失敗しました").c_str(),
                             path.c_str());
        return false;
    }

    // Records are applied only when the whole file parses: a damaged file changes nothing.
    fileimage::CFileImageAnalyser reader(bytes);
    // Starting from a copy of the current channels also carries over the names and defaults, which
    // the file does not hold, and any channels it has no record for.
    std::array<Channel, kMaxChannels> channels = m_channels;
    std::uint8_t header[2];
    bool parsed = reader.ReadBytes(header, sizeof(header));
    // Testing parsed first keeps header[1] from being used when the header could not be read. The
    // record count comes from the file, not from m_count.
    for (int i = 0; parsed && i < header[1]; ++i) {
        std::uint8_t record[3];
        parsed = reader.ReadBytes(record, sizeof(record));
        // Records past the last channel are still read, so a truncated one fails the load, but
        // their values are dropped.
        if (parsed && IsValid(i)) {
            Channel& channel = channels[static_cast<std::size_t>(i)];
            channel.volume = LimitVolume(record[0]);
            channel.mute = record[1] != 0;
        }
    }
    if (!parsed) {
        usernotice::ErrorBox(common::SJ("セーブファイル【 %s 】\nの解析に失敗しました").c_str(),
                             path.c_str());
        return false;
    }
    m_channels = channels;
    return true;
}

bool CSoundVolumeManager::Save() const {
    std::string folder;
    if (!GetFolder(folder)) {
        return false;
    }
    std::vector<std::uint8_t> image;
    // Load relies on this layout: a zero byte it ignores, the channel count, then volume, mute and
    // a zero byte per channel. Two channels at 100 and 50 with the second muted give 0, 2, 100, 0,
    // 0, 50, 1, 0.
    image.push_back(0);
    image.push_back(static_cast<std::uint8_t>(m_count));
    for (int i = 0; i < m_count; ++i) {
        const Channel& channel = m_channels[static_cast<std::size_t>(i)];
        image.push_back(static_cast<std::uint8_t>(channel.volume));
        image.push_back(channel.mute ? 1 : 0);
        image.push_back(0);
    }
    const std::string path = folder + m_fileName;
    filesystem::CreateFolder(common::RemoveLastBackslash(folder));
    if (!filesystem::SaveFile(image, path)) {
        usernotice::ErrorBox(common::SJ("セーブファイル【 %s 】\nの保存に失敗しました").c_str(),
                             platform::file::HostPathText(path).c_str());
        return false;
    }
    return true;
}

}  // namespace kolm0
