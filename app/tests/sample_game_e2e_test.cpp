// The bundled sample game played end to end: the real program, headless, on
// build/samples/first, driven through its real input path by the desktop
// module's scripted player (SDL events queued after given presented frames,
// given frames written as PNG files; platform/README.md). Frames are counted,
// not timed, so the pictures are the same on a loaded machine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/tests/frame_pictures.h"
#include "app/tests/recorded_sound.h"
#include "sound/direct_sound_buffer.h"
#include "testing/recorded_output.h"
#include "testing/sample_sound_banks.h"
#include "testing/test_game.h"

namespace {

namespace fs = std::filesystem;
using framepictures::Capture;
using framepictures::kChannelTolerance;
using framepictures::kDifferingPixels;
using testsupport::SampleTone;

using recordedsound::Heard;
using recordedsound::kOutputRate;

// SDL's disk driver records what the output was given: 16-bit stereo.
constexpr int kRecordedPerSecond = 44100 * 2 * 2;

// ---- The run --------------------------------------------------------------------
//
// The player's script (frame numbers are presented frames, counted from 1;
// an event is queued after its frame and read by the next frame's pump):
//   1      the window gets the focus (a hidden window has none of itself)
//   40     title picture
//   50     cursor onto "start" (600, 450); 54: the hover picture
//   60/62  left button down/up on "start": the effect plays and a 30-frame
//          cross-fade begins (its frames are 64 to 93); 78: half-way
//   200    the second screen with its motions done
//   210/212 a click on the second screen's background: the voice, and back to
//          the title
//   then   headless frames run faster than the sound device records, so
//          the player waits until the recording has grown by a second,
//          which holds the voice and what is left of the effect
//   188    (from the wait's end) cursor onto "quit" (600, 550); 198/200 a
//          click on it: system.Exit.
std::string Player(const std::string& recording) {
    return "1 focus; 50 move 600 450; 60 down 600 450; 62 up 600 450; 210 down 100 650; 212 up 100 650; "
           "waitfile " + std::to_string(kRecordedPerSecond) + " " + recording +
           "; 188 move 600 550; 198 down 600 550; 200 up 600 550";
}

const Capture kSampleCaptures[] = {
    {40, "title"}, {54, "title-hover"}, {78, "transition-half"}, {200, "second"}};

// The recording's loudest 0.1 s of a tone, as a fraction of full scale.
double LoudestAt(const std::vector<std::int16_t>& samples, double hertz) {
    return testsupport::LoudestToneAt(samples, kOutputRate, hertz);
}

class SampleGameTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_game.Ok());
        m_sample = fs::absolute(testsupport::BuiltProgram("../samples/first")).string();
        ASSERT_TRUE(fs::exists(m_sample + "/first.vxb"));
    }

    testsupport::ProgramResult Play(const std::string& player,
                                    std::map<std::string, std::string> extra = {}) {
        std::map<std::string, std::string> environment = m_game.Environment();
        environment.merge(extra);
        environment["VELTORUN_HEADLESS"] = "1";
        environment["VELTORUN_FRAME_EVENTS"] = player;
        testsupport::ProgramResult result = testsupport::RunHostProgram(
            testsupport::BuiltProgram("veltorun"), {m_sample}, m_game.GameHost(), environment, 60);
        EXPECT_FALSE(result.timedOut) << result.err;
        return result;
    }
    std::string SaveData(const std::string& name) const {
        return m_game.Root().Host("home/Documents/Marovek/VeltoRun First Sample/SaveData/" + name);
    }

    testsupport::CTestGame m_game;
    std::string m_sample;
};

// The whole game: pictures of each screen against the references, the music
// and the effect in the recorded output, and the end through "quit".
TEST_F(SampleGameTest, PlaysThroughBothScreensAndQuits) {
    const std::string frames = m_game.Root().Host("frames");
    fs::create_directories(frames);
    std::string captureList;
    for (const Capture& capture : kSampleCaptures)
        captureList += std::to_string(capture.frame) + ",";
    const std::string recording = m_game.Root().Host("output.raw");
    const testsupport::ProgramResult result = Play(Player(recording), {{"VELTORUN_FRAME_CAPTURE", captureList},
                                                             {"VELTORUN_FRAME_CAPTURE_DIR", frames},
                                                             {"SDL_AUDIODRIVER", "disk"},
                                                             {"SDL_DISKAUDIOFILE", recording}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.Boxes().empty()) << result.err;
    EXPECT_TRUE(fs::exists(SaveData("WindowSetting.sav"))) << result.err;
    EXPECT_TRUE(fs::exists(SaveData("Volume.sav")));

    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    const fs::path references = fs::path(source ? source : ".") / "app/tests/reference/sample_first";
    // Mismatches are kept in the build folder, each beside its reference.
    const fs::path kept = (fs::path(testsupport::BuiltProgram("..")) / "e2e-frames").lexically_normal();
    for (const Capture& capture : kSampleCaptures) {
        SCOPED_TRACE(capture.name);
        testsupport::RgbaPicture actual;
        ASSERT_TRUE(testsupport::ReadRgbaPng(
            (fs::path(frames) / ("frame-" + std::to_string(capture.frame) + ".png")).string(), actual))
            << result.err;
        const fs::path reference = references / (std::string(capture.name) + ".png");
        testsupport::RgbaPicture expected;
        const bool read = testsupport::ReadRgbaPng(reference.string(), expected);
        const bool same =
            read && expected.width == actual.width && expected.height == actual.height &&
            testsupport::DifferingPixels(expected, actual, kChannelTolerance) <= kDifferingPixels;
        if (!same) {
            fs::create_directories(kept);
            if (read)
                fs::copy_file(reference, kept / reference.filename(), fs::copy_options::overwrite_existing);
            fs::copy_file(fs::path(frames) / ("frame-" + std::to_string(capture.frame) + ".png"),
                          kept / (std::string(capture.name) + "-ACTUAL.png"),
                          fs::copy_options::overwrite_existing);
        }
        EXPECT_TRUE(read) << "no reference " << reference;
        EXPECT_TRUE(same) << "see " << (kept / (std::string(capture.name) + "-ACTUAL.png"));
        if (read && expected.width == actual.width && expected.height == actual.height) {
            EXPECT_LE(testsupport::DifferingPixels(expected, actual, kChannelTolerance), kDifferingPixels);
        }
    }

    // The sample's groups: the whole at 80, music at 100, effects at 50. The
    // music (group 1) plays at 80 %, the effect (group 2, only ever played by
    // the click on "start") at 50 x 80 %; 2 % leaves room for the output's
    // rounding.
    const std::vector<std::int16_t> left = testsupport::ReadLeftChannel(recording);
    ASSERT_GT(left.size(), static_cast<std::size_t>(kOutputRate / 2)) << result.err;
    const double music = LoudestAt(left, testsupport::kSampleMusic.hertz);
    EXPECT_NEAR(music, Heard(testsupport::kSampleMusic, 80), 0.02 * Heard(testsupport::kSampleMusic, 80));
    const double effect = LoudestAt(left, testsupport::kSampleEffect.hertz);
    EXPECT_NEAR(effect, Heard(testsupport::kSampleEffect, 40), 0.02 * Heard(testsupport::kSampleEffect, 40));
    // The voice (Ogg Vorbis, played by the click back to the title); lossy, so
    // within 10 %.
    const double voice = LoudestAt(left, testsupport::kSampleVoice.hertz);
    EXPECT_NEAR(voice, Heard(testsupport::kSampleVoice, 40), 0.1 * Heard(testsupport::kSampleVoice, 40));
}

// Without a click on "start" neither the effect nor the voice plays: the
// music alone. The quit waits for half a second of recording.
TEST_F(SampleGameTest, TitleAloneHoldsTheMusicButNoEffect) {
    const std::string recording = m_game.Root().Host("output.raw");
    const testsupport::ProgramResult result =
        Play("1 focus; 30 move 600 550; waitfile " + std::to_string(kRecordedPerSecond / 2) + " " + recording +
                 "; 10 down 600 550; 12 up 600 550",
             {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", recording}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::int16_t> left = testsupport::ReadLeftChannel(recording);
    ASSERT_GT(left.size(), static_cast<std::size_t>(kOutputRate / 5)) << result.err;
    EXPECT_GT(LoudestAt(left, testsupport::kSampleMusic.hertz), 0.9 * Heard(testsupport::kSampleMusic, 80));
    EXPECT_LT(LoudestAt(left, testsupport::kSampleEffect.hertz),
              0.05 * Heard(testsupport::kSampleEffect, 40));
}

// A press and its release queued after the same frame (a touchpad tap, or
// `xdotool click`, which sends both at once) click "start" as a held press
// does: the game reads the button down for one frame and up the next. The
// second screen stands, its motions done, 160 frames later.
TEST_F(SampleGameTest, PressAndReleaseInOneFrameClickStart) {
    const std::string frames = m_game.Root().Host("frames");
    fs::create_directories(frames);
    const testsupport::ProgramResult result =
        Play("1 focus; 20 move 640 452; 40 down 640 452; 40 up 640 452; 200 capture quick; 205 close",
             {{"VELTORUN_FRAME_CAPTURE_DIR", frames}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    const fs::path reference =
        fs::path(source ? source : ".") / "app/tests/reference/sample_first/second.png";
    testsupport::RgbaPicture expected;
    testsupport::RgbaPicture actual;
    ASSERT_TRUE(testsupport::ReadRgbaPng(reference.string(), expected));
    ASSERT_TRUE(testsupport::ReadRgbaPng((fs::path(frames) / "quick.png").string(), actual)) << result.err;
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    EXPECT_LE(testsupport::DifferingPixels(expected, actual, kChannelTolerance), kDifferingPixels)
        << "the quick click did not lead to the second screen; see " << frames;
}

// Closing the window ends the game as well, with both settings files written.
TEST_F(SampleGameTest, ClosingTheWindowEndsTheGame) {
    const testsupport::ProgramResult result = Play("1 focus; 20 close");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(SaveData("WindowSetting.sav"))) << result.err;
    EXPECT_TRUE(fs::exists(SaveData("Volume.sav")));
}

// Asked to end from outside (SIGTERM, as `kill` sends, or SIGINT from the
// terminal), the game ends as when its window is closed.
TEST_F(SampleGameTest, TerminateSignalEndsTheGameLikeClosing) {
    const testsupport::ProgramResult result = Play("1 focus; 20 terminate");
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(SaveData("WindowSetting.sav"))) << result.err;
    EXPECT_TRUE(fs::exists(SaveData("Volume.sav")));
}

}  // namespace
