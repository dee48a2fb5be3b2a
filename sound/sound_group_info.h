#pragma once

namespace kiwi {

// A sound group's setting as the player's volume settings reported it.
class CSoundGroupInfo {
public:
    CSoundGroupInfo() = default;
    virtual ~CSoundGroupInfo() = default;

    bool m_mute = false;
    int m_volume = 100;
};

}  // namespace kiwi
