#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parts/sounds/sound_manager.h"

namespace partstest {

// A part sound manager without a sound engine: every number binds, every
// wave image loads, and each play is recorded in order instead of reaching a
// channel: bank sounds by number, memory sounds by their bytes as text.
class CRecordingSoundManager : public partsengine::CSoundManager {
public:
    partsengine::CSound* GetForData(std::int32_t number) override {
        return new CRecordingSound(this, number);
    }
    partsengine::CSound* CreateFromMemory(const void* image, int size) override {
        return new CRecordingSound(
            this, std::string(static_cast<const char*>(image), static_cast<std::size_t>(size)));
    }
    const std::vector<std::int32_t>& GetPlayed() const { return m_played; }
    const std::vector<std::string>& GetPlayedMemory() const { return m_playedMemory; }
    void ClearPlayed() {
        m_played.clear();
        m_playedMemory.clear();
    }

private:
    class CRecordingSound : public partsengine::CSound {
    public:
        CRecordingSound(CRecordingSoundManager* manager, std::int32_t number)
            : CSound(kBaseChannel, 0, kChannelsPerSound), m_manager(manager), m_number(number) {}
        CRecordingSound(CRecordingSoundManager* manager, std::string image)
            : CSound(kBaseChannel, kMemoryBlockOffset, 1),
              m_manager(manager),
              m_memory(true),
              m_image(std::move(image)) {}
        bool Play() override {
            if (m_memory)
                m_manager->m_playedMemory.push_back(m_image);
            else
                m_manager->m_played.push_back(m_number);
            return true;
        }
        bool IsPlaying() override { return false; }
        bool Stop() override { return true; }

    private:
        CRecordingSoundManager* m_manager;
        std::int32_t m_number = 0;
        bool m_memory = false;
        std::string m_image;
    };

    std::vector<std::int32_t> m_played;
    std::vector<std::string> m_playedMemory;
};

}  // namespace partstest
