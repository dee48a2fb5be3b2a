#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "sound/direct_sound_buffer.h"
#include "testing/sample_sound_banks.h"
#include "testing/test_game.h"

namespace {

using testsupport::SampleTone;

// SDL's disk driver records what the output was given: 16-bit stereo at the
// rate the program asks for.
constexpr double kOutputRate = 44100.0;

std::vector<std::int16_t> LeftChannel(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> left;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
        left.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                 (static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
    return left;
}

// The largest amplitude of the tone (fraction of full scale) over windows of
// 0.1 s: the tone's Fourier coefficient at its pitch, which the other tones
// of the game (whole multiples of 10 Hz apart) do not reach.
double LoudestAt(const std::vector<std::int16_t>& samples, double hertz) {
    const std::size_t window = static_cast<std::size_t>(kOutputRate / 10);
    double loudest = 0;
    for (std::size_t start = 0; start + window <= samples.size(); start += window / 2) {
        double re = 0;
        double im = 0;
        for (std::size_t i = 0; i < window; ++i) {
            const double phase = 2 * std::numbers::pi * hertz * static_cast<double>(i) / kOutputRate;
            re += samples[start + i] * std::cos(phase);
            im += samples[start + i] * std::sin(phase);
        }
        loudest = std::max(loudest, 2 * std::hypot(re, im) / static_cast<double>(window) / 32767.0);
    }
    return loudest;
}

// The amplitude a tone has after the device level of the volume.
double Heard(const SampleTone& tone, int volume) {
    return tone.amplitude * std::pow(10.0, kiwi::CDirectSoundBuffer::VolumeToLevel(volume) / 2000.0);
}

TEST(SampleSound, PlaysTheEffectAndTheMusicAtTheGroupVolumes) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    const std::string sample =
        std::filesystem::absolute(testsupport::BuiltProgram("../samples/first")).string();
    ASSERT_TRUE(std::filesystem::exists(sample + "/firstWA.qpk"));
    const std::string recording = game.Root().Host("output.raw");
    std::map<std::string, std::string> environment = game.Environment();
    environment["VELTORUN_HEADLESS"] = "1";
    environment["SDL_AUDIODRIVER"] = "disk";
    environment["SDL_DISKAUDIOFILE"] = recording;
    const testsupport::ProgramResult result = testsupport::RunHostProgram(
        testsupport::BuiltProgram("veltorun"), {sample}, game.GameHost(), environment, 60);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> expected = {"effect prepared 1",
                                               "effect played 1",
                                               "effect playing 0",
                                               "voice prepared 1",
                                               "voice played 1",
                                               "voice playing 0",
                                               "music prepared 1",
                                               "music loop count set 1",
                                               "music played 1",
                                               "music playing 1",
                                               "main関数の処理が終わりました"};
    EXPECT_EQ(result.Boxes(), expected) << result.err;

    // The sample's groups: the whole at 80, music at 100, effects at 50. The
    // effect (group 2) plays at 50 x 80 %, the music (group 1) at 80 %; 2 %
    // leaves room for the output's rounding and a window cut by a start.
    const std::vector<std::int16_t> left = LeftChannel(recording);
    ASSERT_GT(left.size(), static_cast<std::size_t>(kOutputRate)) << result.err;
    const double effect = LoudestAt(left, testsupport::kSampleEffect.hertz);
    EXPECT_NEAR(effect, Heard(testsupport::kSampleEffect, 40), 0.02 * Heard(testsupport::kSampleEffect, 40));
    const double music = LoudestAt(left, testsupport::kSampleMusic.hertz);
    EXPECT_NEAR(music, Heard(testsupport::kSampleMusic, 80), 0.02 * Heard(testsupport::kSampleMusic, 80));
    EXPECT_GT(LoudestAt(left, testsupport::kSampleVoice.hertz), 0.5 * Heard(testsupport::kSampleVoice, 40));
}

}  // namespace
