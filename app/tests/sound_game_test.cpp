// The "KiwiSoundEngine" library end to end: the real program, headless, runs
// a game made here (script assembled from sound_game.vxa, the sample's sound
// banks written under this game's code name) with SDL's disk audio driver,
// and the recording is read back: each tone found by its pitch at the level
// the player's group volumes give it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/tests/recorded_sound.h"
#include "sound/direct_sound_buffer.h"
#include "testing/recorded_output.h"
#include "testing/sample_sound_banks.h"
#include "testing/test_game.h"

namespace {

namespace fs = std::filesystem;
using testsupport::SampleTone;

using recordedsound::Heard;
using recordedsound::kOutputRate;

TEST(SoundGame, PlaysTheEffectToItsEndAndLoopsTheMusicAtTheGroupVolumes) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    // The whole at 80, music at 100, effects at 50.
    game.WriteSettings(
        "VolumeValancer[0] = \"Master\", 80\nVolumeValancer[1] = \"Music\", 100\n"
        "VolumeValancer[2] = \"Effect\", 50\n");
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    std::ifstream script(fs::path(source ? source : ".") / "app/tests/sound_game.vxa");
    ASSERT_TRUE(script.good());
    ASSERT_TRUE(game.WriteScript(std::string(std::istreambuf_iterator<char>(script), {})));
    std::string error;
    ASSERT_TRUE(testsupport::WriteSampleSoundBanks(game.GameHost(), "game", error)) << error;

    const std::string recording = game.Root().Host("output.raw");
    std::map<std::string, std::string> environment = game.Environment();
    environment["VELTORUN_HEADLESS"] = "1";
    environment["SDL_AUDIODRIVER"] = "disk";
    environment["SDL_DISKAUDIOFILE"] = recording;
    const testsupport::ProgramResult result = testsupport::RunHostProgram(
        testsupport::BuiltProgram("veltorun"), {game.GameHost()}, game.GameHost(), environment, 60);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> expected = {"effect prepared 1",  "effect played 1",
                                               "effect playing 1",   "effect playing 0",
                                               "music prepared 1",   "music loop count set 1",
                                               "music loop count 0", "music played 1",
                                               "music playing 1",    "main関数の処理が終わりました"};
    EXPECT_EQ(result.Boxes(), expected) << result.err;

    // The effect (group 2) at 50 x 80 %, the music (group 1) at 80 %; 2 %
    // leaves room for the output's rounding.
    const std::vector<std::int16_t> left = testsupport::ReadLeftChannel(recording);
    ASSERT_GT(left.size(), static_cast<std::size_t>(2 * kOutputRate)) << result.err;
    const double effect = testsupport::LoudestToneAt(left, kOutputRate, testsupport::kSampleEffect.hertz);
    EXPECT_NEAR(effect, Heard(testsupport::kSampleEffect, 40), 0.02 * Heard(testsupport::kSampleEffect, 40));
    const double music = testsupport::LoudestToneAt(left, kOutputRate, testsupport::kSampleMusic.hertz);
    EXPECT_NEAR(music, Heard(testsupport::kSampleMusic, 80), 0.02 * Heard(testsupport::kSampleMusic, 80));
    // The voice was never played.
    EXPECT_LT(testsupport::LoudestToneAt(left, kOutputRate, testsupport::kSampleVoice.hertz),
              0.05 * Heard(testsupport::kSampleVoice, 40));
}

}  // namespace
