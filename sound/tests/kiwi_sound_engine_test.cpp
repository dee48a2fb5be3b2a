/*
 * Runs the sound engine against small banks written to a temporary game folder, both through
 * HLLDispatch, which takes a function number and argument cells, and through the kiwi functions
 * directly. The banks have to be written before kiwi::Create, which starts the engine on them.
 * Nobody pumps the device, so a started sound stays playing and the device levels show what
 * volumes, groups and window state add up to. The tests also cover a start without a device, a
 * start with a service missing, and the engine after it has been finalized.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "sound/kiwi_sound_engine.h"
#include "sound/tests/engine_fixture.h"
#include "testing/library_listing.h"

namespace {

using kolm3vm::HLLCell;

// Put in the result cell before a call, to tell a function that wrote 0 from one that wrote
// nothing.
constexpr HLLCell kUntouched = 0xDEADBEEF;

class KiwiEngineTest : public testsupport::SoundEngineTest {
protected:
    // Wave sound 7 (0.1 s, group 5) and 8 (no record); music sound 3 (1 s).
    void WriteBanks() {
        WriteArchive("gameWA.qpk", {{"00007", Wav(4410)}, {"00008", Wav(441)}});
        // A row's place is its sound number, so seven filler rows bring the real record to 7, and
        // sound 8 is left without one.
        WriteWai({{1, 0, 0xFFFFFFFFu, 100},
                  {1, 0, 0xFFFFFFFFu, 100},
                  {1, 0, 0xFFFFFFFFu, 100},
                  {1, 0, 0xFFFFFFFFu, 100},
                  {1, 0, 0xFFFFFFFFu, 100},
                  {1, 0, 0xFFFFFFFFu, 100},
                  {1, 0, 0xFFFFFFFFu, 100},
                  {1, 0, 5, 100}});
        WriteArchive("gameBA.qpk", {{"00003", Wav(44100)}});
    }
};

// One dispatch: answer is what HLLDispatch returns, which is false only for numbers outside the
// table, such as 39 and -1.
struct Call {
    int function;
    std::vector<int> arguments;
    bool answer;
    // Unset: the result cell keeps what the caller put there.
    std::optional<std::uint32_t> result;
};

TEST_F(KiwiEngineTest, EveryFunctionOfTheLibrary) {
    WriteBanks();
    ASSERT_TRUE(kiwi::Create());
    // The order matters, because calls build on the state left by earlier ones: channel 1 must be
    // prepared by function 2 before it plays, and the second release by function 3 finds nothing.
    // Function 18 computes a * b / 1000: 44100 * 1500 gives 66150. The product of 2000000 and 3000
    // is 6000000000, which does not fit in 32 bits, so it needs a wider intermediate.
    const std::vector<Call> calls = {
        {0, {0}, true, {}},
        {1, {3}, true, 1},
        {1, {9}, true, 0},
        {7, {9, 0}, true, 1},  // never prepared: the channel is made
        {8, {9}, true, 0},
        {7, {9, 3}, true, 1},
        {8, {9}, true, 3},
        {2, {1, 3}, true, 1},
        {2, {1, 99}, true, 0},
        {15, {1}, true, 0},  // prepared, not playing
        {16, {1}, true, 0},
        {6, {1}, true, 0},
        {11, {1}, true, 0},
        {14, {1}, true, 0},
        {13, {1}, true, 1},
        {4, {1}, true, 1},
        {6, {1}, true, 1},
        {16, {1}, true, 1000},  // playing: the piece's length
        {9, {1}, true, 1},
        {11, {1}, true, 1},
        {10, {1}, true, 1},
        {12, {1, 2000, 0, 1}, true, 1},
        {14, {1}, true, 1},
        {5, {1}, true, 1},
        {6, {1}, true, 0},
        {15, {1}, true, 0},  // stopped
        {16, {1}, true, 0},
        {17, {1, 500}, true, 1},
        {3, {1}, true, 1},
        {3, {1}, true, 0},
        {5, {1}, true, 0},  // no channel
        {18, {44100, 1500}, true, 66150},
        {18, {2000000, 3000}, true, 6000000},
        {18, {-1999, 1}, true, static_cast<std::uint32_t>(-1)},  // toward zero
        {19, {7}, true, 1},
        {19, {9}, true, 0},
        {20, {2, 7}, true, 1},
        {29, {2}, true, 100},
        {30, {2}, true, 5},
        {31, {7}, true, 5},
        {31, {8}, true, 2},   // no record
        {31, {42}, true, 2},  // not in the table
        {32, {7}, true, 100},
        {32, {42}, true, 0},
        {22, {2}, true, 1},
        {24, {2}, true, 1},
        {25, {2, 100, 50, 0}, true, 1},
        {27, {2}, true, 1},
        {26, {2}, true, 1},
        {27, {2}, true, 0},
        {28, {2, 50}, true, 1},
        {23, {2}, true, 1},
        {24, {2}, true, 0},
        {21, {2}, true, 1},
        {21, {2}, true, 0},
        {22, {2}, true, 0},
        {33, {}, true, 0},
        {34, {}, true, 1},
        {35, {}, true, 2},
        {36, {}, true, 3},
        {37, {}, true, 4},
        {38, {}, true, 5},
        {39, {}, false, {}},
        {-1, {}, false, {}},
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Call& call = calls[i];
        // Four cells cover the longest argument list above; the ones not given stay 0.
        HLLCell arguments[4] = {};
        for (std::size_t a = 0; a < call.arguments.size(); ++a)
            arguments[a] = static_cast<HLLCell>(static_cast<std::uint32_t>(call.arguments[a]));
        HLLCell result = kUntouched;
        SCOPED_TRACE(testing::Message() << "call " << i << ": function " << call.function);
        // Negative arguments were converted through 32 bits, so -1999 arrives as its 32-bit
        // pattern whatever the width of a cell.
        EXPECT_EQ(kiwi::HLLDispatch(call.function, arguments, &result), call.answer);
        EXPECT_EQ(result, call.result ? static_cast<HLLCell>(*call.result) : kUntouched);
    }
    // Function 0 writes no result, so its effect is checked here: called with 0, it turned off
    // background play, which is on by default.
    EXPECT_FALSE(kiwi::GetEngine()->GetPlayInBackground());
}

TEST(KiwiLibraryTable, AnswersTheFunctionsItIsListedWith) {
    // Needs no running engine, hence a plain test without the fixture.
    EXPECT_TRUE(testsupport::TableMatchesListing(kiwi::FunctionTable(), "KiwiSoundEngine.txt"));
}

TEST_F(KiwiEngineTest, StartsFeedsVolumesAndFinalizes) {
    WriteBanks();
    LoadGroupTable();
    // Set before the engine exists, so the engine has to pick up current volumes at its start and
    // not only later changes.
    m_volumes.SetVolume(5, 50);
    ASSERT_TRUE(kiwi::Create());
    EXPECT_EQ(m_system.m_callbacks.GetCount(), 1u);
    EXPECT_TRUE(kiwi::Init());  // already initialised
    ASSERT_TRUE(kiwi::PrepareWave(2, 7));
    // The record's volume of 100 at a group volume of 50 percent.
    EXPECT_EQ(WaveLevel(2), Level(50));
    m_volumes.SetVolume(2, 50);  // the parent of group 5
    // The parent's 50 percent multiplies in: 100 * 0.5 * 0.5 = 25. The change reaches a channel
    // that is already prepared.
    EXPECT_EQ(WaveLevel(2), Level(25));
    EXPECT_EQ(kiwi::GetParentGroup(5), 2);
    EXPECT_EQ(kiwi::GetParentGroup(3), 4);

    // Runs the callback the engine registered, which finalizes it. The engine object stays, but
    // its banks are gone and Init refuses to bring them back.
    m_system.m_callbacks.ReleaseAll();
    ASSERT_NE(kiwi::GetEngine(), nullptr);
    EXPECT_TRUE(kiwi::GetEngine()->IsFinalized());
    EXPECT_EQ(kiwi::GetWaveBank(), nullptr);
    EXPECT_EQ(kiwi::GetBGMBank(), nullptr);
    EXPECT_FALSE(kiwi::Init());
    for (int function = 1; function <= 32; ++function) {
        if (function == 18)
            continue;  // arithmetic, no bank
        // Channel 2 and sound 7 worked before the release, so the zeros below come from the
        // missing banks and not from unknown numbers.
        HLLCell arguments[4] = {2, 7, 0, 0};
        HLLCell result = kUntouched;
        EXPECT_TRUE(kiwi::HLLDispatch(function, arguments, &result));
        EXPECT_EQ(result, 0u) << "function " << function;
    }
    EXPECT_EQ(kiwi::GetWaveEntryGroup(7), 0);
    // The same answer as for a group without a parent, although the table loaded above gives 2.
    EXPECT_EQ(kiwi::GetParentGroup(5), -1);
    // The volume settings still know the engine's listener.
    m_volumes.SetVolume(2, 80);
    // Nothing is compared here: the listener only has to cope with volume changes once the banks
    // are gone.
    m_volumes.SetMute(2, true);
}

TEST_F(KiwiEngineTest, StartsSilentWithoutADevice) {
    WriteBanks();
    // Replaces the fixture's opener, and must do so before Create opens the device. TearDown
    // resets it.
    kiwi::SetDeviceOpener([](std::string& why) {
        why = "no device";
        return std::unique_ptr<platform::audio::CAudioDevice>();
    });
    ASSERT_TRUE(kiwi::Create());
    // The outer object exists; only the device inside it is null.
    EXPECT_EQ(kiwi::GetEngine()->GetDevice()->GetDevice(), nullptr);
    EXPECT_TRUE(kiwi::GetWaveBank()->Exists(7));
    HLLCell arguments[4] = {7};
    HLLCell result = kUntouched;
    EXPECT_TRUE(kiwi::HLLDispatch(19, arguments, &result));
    EXPECT_EQ(result, 1u);
}

TEST_F(KiwiEngineTest, MissingServicesStopTheStart) {
    WriteBanks();
    for (const GUID& id : {mainsystem::kIID_ITimer, mainsystem::kIID_IVolumeValancer,
                           mainsystem::kIID_ISetCallback, mainex::kIID_MainEXFile}) {
        // Replaces the previous entry, so exactly one service is missing in each round.
        m_system.m_missing = {id};
        EXPECT_FALSE(kiwi::Create());
        EXPECT_EQ(kiwi::GetWaveBank(), nullptr);
        // A failed start leaves an engine object without device or banks, and a later Create can
        // still succeed on it.
        EXPECT_EQ(kiwi::GetEngine()->GetDevice(), nullptr);
    }
    m_system.m_missing.clear();
    EXPECT_TRUE(kiwi::Create());
}

TEST_F(KiwiEngineTest, InactiveWindowSilencesUnlessBackgroundPlayIsOn) {
    WriteBanks();
    m_volumes.SetVolume(5, 50);
    ASSERT_TRUE(kiwi::Create());
    ASSERT_TRUE(kiwi::PrepareWave(2, 7));
    // Sound 8 has no record and falls to group 2, whose volume is 100. It is prepared but never
    // played, which shows that silencing covers idle channels too.
    ASSERT_TRUE(kiwi::PrepareWave(3, 8));
    ASSERT_TRUE(kiwi::PlayWave(2));

    kiwi::SetWindowActive(false);  // background play is on by default
    EXPECT_EQ(WaveLevel(2), Level(50));
    // The window is already inactive, so changing the setting has to act at once and not at the
    // next window change.
    kiwi::SetPlayInBackground(false);
    EXPECT_EQ(WaveLevel(2), -10000);
    EXPECT_EQ(WaveLevel(3), -10000);
    EXPECT_TRUE(kiwi::IsPlayingWave(2));  // silent, still playing
    kiwi::SetWindowActive(true);
    EXPECT_EQ(WaveLevel(2), Level(50));
    EXPECT_EQ(WaveLevel(3), Level(100));
    kiwi::SetWindowActive(false);
    EXPECT_EQ(WaveLevel(3), -10000);
    kiwi::SetPlayInBackground(true);
    EXPECT_EQ(WaveLevel(3), Level(100));
}

}  // namespace
