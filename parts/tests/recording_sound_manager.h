#pragma once

#include <cstdint>
#include <vector>

#include "parts/sound_manager.h"

namespace partstest {

// A part sound manager without a sound engine: every number binds, and each
// play is recorded in order instead of reaching a channel.
class CRecordingSoundManager : public partsengine::CSoundManager {
public:
    partsengine::CSound* GetForData(std::int32_t number) override { return new CRecordingSound(this, number); }
    const std::vector<std::int32_t>& GetPlayed() const { return m_played; }

private:
    class CRecordingSound : public partsengine::CSound {
    public:
        CRecordingSound(CRecordingSoundManager* manager, std::int32_t number)
            : CSound(kBaseChannel, 0, kChannelsPerSound), m_manager(manager), m_number(number) {}
        bool Play() override {
            m_manager->m_played.push_back(m_number);
            return true;
        }
        bool IsPlaying() override { return false; }
        bool Stop() override { return true; }

    private:
        CRecordingSoundManager* m_manager;
        std::int32_t m_number;
    };

    std::vector<std::int32_t> m_played;
};

}  // namespace partstest
