#pragma once

#include "foundation/contracts/guid.h"

// Told about every volume and mute change of a volume channel (the sound
// engine's sound groups). The value is the one passed in, before limiting.
class IChangeVolumeCallback {
public:
    virtual void OnVolumeChanged(int group, int volume) = 0;
    virtual void OnMuteChanged(int group, bool mute) = 0;

protected:
    virtual ~IChangeVolumeCallback() = default;
};

// The player's sound volumes: a fixed table of channels, each with a volume
// of 0 to 100, a default volume, a mute flag and a name. A channel index is
// valid when 0 <= index < kMaxChannels.
class IVolumeValancer {
public:
    static constexpr int kMaxChannels = 64;

    // Stored only when 0 <= count <= kMaxChannels.
    virtual void SetNumof(int count) = 0;
    virtual void SetName(int index, const char* name) = 0;
    // Stores the volume limited to 0..100, then tells every listener the value passed in.
    virtual void SetVolume(int index, int volume) = 0;
    virtual void SetMute(int index, bool mute) = 0;
    virtual int GetNumof() = 0;
    // Null for an invalid index.
    virtual const char* GetName(int index) = 0;
    // 0 for an invalid index.
    virtual int GetVolume(int index) = 0;
    virtual int GetDefaultVolume(int index) = 0;
    // False for an invalid index.
    virtual bool GetMute(int index) = 0;
    // Not owned; the same listener added twice is told twice.
    virtual void AddListener(IChangeVolumeCallback* listener) = 0;

protected:
    virtual ~IVolumeValancer() = default;
};

namespace mainsystem {
inline constexpr GUID kIID_IVolumeValancer = common::MakeGUID("{9A16DB70-DB00-4986-A826-F46BFE13CD79}");
}  // namespace mainsystem
