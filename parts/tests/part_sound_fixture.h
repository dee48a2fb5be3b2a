#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/threads/clock.h"
#include "parts/sounds/sound_manager.h"
#include "sound/tests/engine_fixture.h"

namespace testsupport {

// The sound engine on a manual device with wave sounds of 0.1 s under the
// given numbers, a part sound manager, and the millisecond clock in the
// test's hands (starting at 1000).
class PartSoundTest : public SoundEngineTest {
protected:
    void StartEngine(std::initializer_list<int> numbers) {
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;
        for (int number : numbers)
            entries.push_back({kiwi::CSoundChannel::EntryName(number), Wav(4410)});
        WriteArchive("gameWA.qpk", entries);
        ASSERT_TRUE(kiwi::Create());
        s_now = 1000;
        common::SetTimeSource(&Now);
    }
    void TearDown() override {
        // Sounds unload their channels from the engine's wave bank.
        m_manager.ReleaseAll();
        common::SetTimeSource(nullptr);
        SoundEngineTest::TearDown();
    }
    static std::uint32_t Now() { return s_now; }
    static bool Playing(int channel) { return kiwi::GetWaveBank()->IsPlaying(channel); }
    // The sound numbers whose channels play, in channel order.
    static std::vector<int> PlayingNumbers() {
        std::vector<int> channels;
        kiwi::GetWaveBank()->GetChannelNumbers(channels);
        std::vector<int> numbers;
        for (int channel : channels)
            if (Playing(channel))
                numbers.push_back(kiwi::GetWaveBank()->GetLoadedNumber(channel));
        return numbers;
    }
    // Ends a copy as its last pass would.
    static void Finish(int channel) { kiwi::GetWaveBank()->GetChannel(channel, false)->GetBuffer()->Stop(); }

    static inline std::uint32_t s_now = 1000;
    partsengine::CSoundManager m_manager;
};

}  // namespace testsupport
