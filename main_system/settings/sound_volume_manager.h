#pragma once

#include <array>
#include <string>
#include <vector>

#include "main_system/settings/volume_info.h"
#include "main_system/settings/volume_valancer_interface.h"

class IKolm0Ini;
class IKolmxPath;

namespace kolm0 {

// The player's sound volumes (IVolumeValancer), owned by the main system and
// kept across resets in "Volume.sav" in the save-data folder.
class CSoundVolumeManager : public IVolumeValancer {
public:
    CSoundVolumeManager() = default;
    ~CSoundVolumeManager() override = default;

    // Needed by Load and Save for the save-data folder; not owned.
    void SetPath(IKolmxPath* path) { m_path = path; }
    void SetIni(IKolm0Ini* ini) { m_ini = ini; }

    // Every channel starts at rate; the first 64 entries of the list give the
    // default volumes (rate where an entry has none) and the starting volumes.
    void InitChannels(const std::vector<startup::CVolumeInfo>& list, int rate);
    // A missing file keeps the current values and succeeds; an unreadable or
    // malformed one is reported and changes nothing. Listeners are not told.
    bool Load();
    // Creates the folder and replaces the file whole or not at all; a failure is reported.
    bool Save() const;
    // The sound engine that registered the listeners is gone after a reset.
    void ClearListeners() { m_listeners.clear(); }

    void SetNumof(int count) override;
    void SetName(int index, const char* name) override;
    void SetVolume(int index, int volume) override;
    void SetMute(int index, bool mute) override;
    int GetNumof() override { return m_count; }
    const char* GetName(int index) override;
    int GetVolume(int index) override;
    int GetDefaultVolume(int index) override;
    bool GetMute(int index) override;
    void AddListener(IChangeVolumeCallback* listener) override { m_listeners.push_back(listener); }

private:
    struct Channel {
        int volume = 100;
        int defaultVolume = 100;
        bool mute = false;
        std::string name;
    };

    static bool IsValid(int index) { return index >= 0 && index < kMaxChannels; }
    // The save-data folder (with its trailing backslash); false when it cannot be made.
    bool GetFolder(std::string& folder) const;

    std::array<Channel, kMaxChannels> m_channels;
    int m_count = 0;
    std::vector<IChangeVolumeCallback*> m_listeners;
    std::string m_fileName = "Volume.sav";
    IKolmxPath* m_path = nullptr;
    IKolm0Ini* m_ini = nullptr;
};

}  // namespace kolm0
