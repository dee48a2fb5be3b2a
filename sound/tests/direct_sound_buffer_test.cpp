/*
 * Exercises sound buffers without sound hardware: a manual device is mixed by hand into a capture
 * and the test timer moves on by the frames mixed, so samples, positions and pass counts can be
 * compared exactly. The play thread runs for real, so whatever it changes is awaited with WaitFor
 * before it is checked. One fixture opens such a device, the other gets none and lets the timer
 * alone move the sound. The last test counts the lines written to standard error.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/box_recorder.h"
#include "sound/direct_sound.h"
#include "sound/tests/wait_for.h"
#include "testing/test_timer.h"
#include "testing/wav_writer.h"

namespace {

using platform::audio::CAudioBuffer;
using platform::audio::CAudioDevice;

// A 4410-frame tone is exactly ten of these chunks, so a pass ends on a chunk boundary and
// captures need no partial chunk.
constexpr std::uint32_t kStaticChunk = 441;  // 10 ms at 44100 Hz

// The PCM comes from MakeTonePcm with the same arguments, so a test rebuilds the samples it
// expects by calling that again.
std::vector<char> ToneWav(std::uint32_t frames, int channels = 2, int rate = 44100, int bits = 16) {
    testsupport::WavSpec spec;
    spec.channels = channels;
    spec.samplesPerSec = rate;
    spec.bitsPerSample = bits;
    return testsupport::BuildWav(spec, testsupport::MakeTonePcm(channels, rate, bits, frames));
}

// Copies the bytes in host order; a trailing odd byte is dropped, so 5 bytes give 2 samples.
std::vector<std::int16_t> Samples(const std::vector<std::uint8_t>& pcm) {
    std::vector<std::int16_t> samples(pcm.size() / 2);
    std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
    return samples;
}

using soundtest::WaitFor;

// A device pumped by hand into a capture, the test timer advancing with the
// frames pumped.
class StaticBufferTest : public testing::Test {
protected:
    void SetUp() override {
        // The opener must be in place before Init, which opens the device through it.
        m_sound.SetDeviceOpener([](std::string&) { return CAudioDevice::CreateManual(44100); });
        m_sound.Init(&m_timer);
        ASSERT_TRUE(m_sound.GetDevice());
        // The list keeps the buffer; the fixture holds a plain pointer and never deletes it.
        m_buffer = m_sound.GetSoundBufferList().GetBuffer(1, &m_timer, m_sound.GetDevice());
        ASSERT_TRUE(m_buffer);
    }

    bool Load(const std::vector<char>& image) {
        return m_buffer->Load(image.data(), static_cast<std::uint32_t>(image.size()));
    }

    bool DevicePlaying() {
        // There is no device buffer before a successful load, and that counts as not playing. This
        // is not the same as IsPlaying() of the sound buffer, which stays true between two passes
        // while the device buffer is stopped.
        const CAudioBuffer* device = m_buffer->GetDeviceBuffer();
        return device && (device->GetStatus() & CAudioBuffer::kStatusPlaying) != 0;
    }

    void Pump(std::uint32_t frames) {
        // Two samples per frame, since the device mixes stereo.
        std::vector<std::int16_t> out(std::size_t{frames} * 2);
        m_sound.GetDevice()->Mix(out.data(), frames);
        m_capture.insert(m_capture.end(), out.begin(), out.end());
        // Keeps the clock in step with the audio: one chunk of 441 frames moves the timer by 10
        // ms.
        m_timer.AdvanceFrames(frames, 44100);
    }

    // Pumps while the device buffer plays; between passes (the play thread
    // restarting it, or ending) it waits without pumping. False when the
    // frame budget runs out first, or when the play thread neither restarts
    // the buffer nor ends.
    bool PumpUntilEnd(std::uint32_t maxFrames) {
        std::uint32_t pumped = 0;
        while (pumped < maxFrames) {
            // Pumping during the gap between passes would use up the budget and advance the timer
            // with nothing sounding.
            if (!WaitFor([&] { return DevicePlaying() || !m_buffer->IsPlaying(); }))
                return false;
            // The wait also returns when the sound has ended, so the two outcomes are told apart
            // here.
            if (!DevicePlaying() && !m_buffer->IsPlaying())
                return true;
            Pump(kStaticChunk);
            pumped += kStaticChunk;
        }
        return false;
    }

    // The capture without silent frames.
    std::vector<std::int16_t> Heard() const {
        std::vector<std::int16_t> heard;
        for (std::size_t i = 0; i + 1 < m_capture.size(); i += 2) {
            // A frame is dropped only when both channels are zero. Comparing the result with whole
            // tones therefore relies on the tone having no such frame itself.
            if (m_capture[i] != 0 || m_capture[i + 1] != 0) {
                heard.push_back(m_capture[i]);
                heard.push_back(m_capture[i + 1]);
            }
        }
        return heard;
    }

    platform::dialog::CBoxRecorder m_recorder;
    // Declared before m_sound, so it is destroyed after it: the sound object and its buffers are
    // given this timer's address.
    testsupport::CTestTimer m_timer;
    kiwi::CDirectSound m_sound;
    kiwi::CDirectSoundBuffer* m_buffer = nullptr;
    std::vector<std::int16_t> m_capture;
};

TEST_F(StaticBufferTest, ChannelNumbersStartAtOne) {
    auto& list = m_sound.GetSoundBufferList();
    // Zero and negative numbers give null and add no entry, which is why removing channel 1 leaves
    // the list empty. Asking for channel 1 again gives the buffer SetUp got.
    EXPECT_EQ(list.GetBuffer(0, &m_timer, m_sound.GetDevice()), nullptr);
    EXPECT_EQ(list.GetBuffer(-3, &m_timer, m_sound.GetDevice()), nullptr);
    EXPECT_EQ(list.GetBuffer(1, &m_timer, m_sound.GetDevice()), m_buffer);
    list.RemoveBuffer(1);
    EXPECT_EQ(list.GetCount(), 0u);
}

// What is passed to SetLoopCount and how often the tone must then be heard; -1 plays once, like 1.
// Zero has its own test because it does not end by itself.
struct LoopCase {
    int loopCount;
    int passes;
};

class StaticBufferLoops : public StaticBufferTest, public testing::WithParamInterface<LoopCase> {};

TEST_P(StaticBufferLoops, PlaysThePcmOncePerPass) {
    const std::uint32_t frames = 4410;
    ASSERT_TRUE(Load(ToneWav(frames)));
    // 4410 frames at 44100 Hz are 100 ms.
    EXPECT_EQ(m_buffer->GetLength(), 100);
    EXPECT_EQ(m_buffer->GetLoopCount(), 1);
    m_buffer->SetLoopCount(GetParam().loopCount);
    ASSERT_TRUE(m_buffer->Play());
    // The budget is ten passes, well over the three of the longest case, so one pass too many
    // shows up in the comparison below and not as a timeout.
    ASSERT_TRUE(PumpUntilEnd(frames * 10));
    EXPECT_FALSE(m_buffer->IsPlaying());
    const auto pcm = Samples(testsupport::MakeTonePcm(2, 44100, 16, frames));
    std::vector<std::int16_t> expected;
    for (int i = 0; i < GetParam().passes; ++i)
        expected.insert(expected.end(), pcm.begin(), pcm.end());
    EXPECT_EQ(Heard(), expected);
    EXPECT_EQ(m_buffer->GetPosition(), 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, StaticBufferLoops,
                         testing::Values(LoopCase{3, 3}, LoopCase{-1, 1}, LoopCase{1, 1}));

TEST_F(StaticBufferTest, LoopCountZeroPlaysUntilStop) {
    const std::uint32_t frames = 4410;
    ASSERT_TRUE(Load(ToneWav(frames)));
    m_buffer->SetLoopCount(0);
    ASSERT_TRUE(m_buffer->Play());
    // The device buffer may start only after Play has returned; pumping earlier would put silence
    // at the head of the capture.
    ASSERT_TRUE(WaitFor([&] { return DevicePlaying(); }));
    for (int i = 0; i < 50; ++i)
        Pump(kStaticChunk);
    EXPECT_TRUE(m_buffer->IsPlaying());
    // 50 chunks of 441 frames are 22050 frames, or 500 ms: five passes of the 100 ms tone. The
    // position keeps counting across passes and does not wrap at 100.
    EXPECT_EQ(m_buffer->GetPosition(), 500);
    ASSERT_TRUE(m_buffer->Stop());
    // Checked without waiting, so Stop must have taken full effect by the time it returns.
    EXPECT_FALSE(m_buffer->IsPlaying());
    EXPECT_FALSE(DevicePlaying());
    const auto pcm = Samples(testsupport::MakeTonePcm(2, 44100, 16, frames));
    std::vector<std::int16_t> expected;
    for (int i = 0; i < 5; ++i)
        expected.insert(expected.end(), pcm.begin(), pcm.end());
    // Compares the raw capture, not Heard(), so a single silent frame between passes fails.
    EXPECT_EQ(m_capture, expected);
}

TEST_F(StaticBufferTest, SeekThenPlayStartsThereAndCountsFromZero) {
    const std::uint32_t frames = 44100;
    ASSERT_TRUE(Load(ToneWav(frames)));
    ASSERT_TRUE(m_buffer->Seek(500));
    ASSERT_TRUE(m_buffer->Play());
    ASSERT_TRUE(WaitFor([&] { return DevicePlaying(); }));
    // The position is the time played since Play, not the place in the sound.
    EXPECT_EQ(m_buffer->GetPosition(), 0);
    Pump(kStaticChunk);
    EXPECT_EQ(m_buffer->GetPosition(), 10);
    const auto pcm = Samples(testsupport::MakeTonePcm(2, 44100, 16, frames));
    // 500 ms is frame 22050, which is sample 44100 with two channels; one chunk from there is 882
    // samples.
    EXPECT_EQ(m_capture,
              std::vector<std::int16_t>(pcm.begin() + 44100, pcm.begin() + 44100 + kStaticChunk * 2));
    ASSERT_TRUE(PumpUntilEnd(frames));
    EXPECT_EQ(Heard().size(), pcm.size() / 2);  // the second half, once
}

TEST_F(StaticBufferTest, SecondPlayDoesNotRestart) {
    ASSERT_TRUE(Load(ToneWav(44100)));
    ASSERT_TRUE(m_buffer->Play());
    ASSERT_TRUE(WaitFor([&] { return DevicePlaying(); }));
    for (int i = 0; i < 10; ++i)
        Pump(kStaticChunk);
    EXPECT_TRUE(m_buffer->Play());
    // The device position is in bytes: 10 chunks of 441 frames at 4 bytes are 17640. A restart
    // would have put it back to 0.
    EXPECT_EQ(m_buffer->GetDeviceBuffer()->GetCurrentPosition(), 10 * kStaticChunk * 4);
    EXPECT_EQ(m_buffer->GetPosition(), 100);
}

// The volume asked for, the volume kept after limiting it to 100, and the device level in
// hundredths of a decibel. The level is 2000 * log10(volume / 100), so 50 gives -602 and 10 gives
// -2000; 0 is the floor of -10000.
struct LevelCase {
    int volume;
    int applied;
    int level;
};

class StaticBufferLevels : public StaticBufferTest, public testing::WithParamInterface<LevelCase> {};

TEST_P(StaticBufferLevels, VolumeBecomesTheDeviceLevel) {
    ASSERT_TRUE(Load(ToneWav(441)));
    // A fade of zero length applies at once, even on a sound that is not playing.
    ASSERT_TRUE(m_buffer->Fade(0, GetParam().volume, false));
    EXPECT_EQ(m_buffer->GetVolume(), GetParam().applied);
    EXPECT_EQ(m_buffer->GetDeviceBuffer()->GetVolume(), GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(Volumes, StaticBufferLevels,
                         testing::Values(LevelCase{100, 100, 0}, LevelCase{50, 50, -602},
                                         LevelCase{10, 10, -2000}, LevelCase{1, 1, -4000},
                                         LevelCase{0, 0, -10000}, LevelCase{150, 100, 0}));

TEST_F(StaticBufferTest, FadeFollowsItsRampThenStops) {
    ASSERT_TRUE(Load(ToneWav(4410)));
    // The timer runs far past the 100 ms tone, so endless looping leaves the end of the fade as
    // the only thing that stops the sound.
    m_buffer->SetLoopCount(0);
    ASSERT_TRUE(m_buffer->Fade(0, 100, false));
    ASSERT_TRUE(m_buffer->Play());
    ASSERT_TRUE(m_buffer->Fade(1000, 0, true));
    EXPECT_TRUE(m_buffer->IsFading());
    // The ramp loses 10 per 100 ms, so step 3 is at 300 ms and volume 70. The tenth step ends the
    // fade and is checked after the loop.
    for (int step = 1; step < 10; ++step) {
        m_timer.AdvanceMs(100);
        const int level = kiwi::CDirectSoundBuffer::VolumeToLevel(100 - 10 * step);
        // The device level follows the timer from another thread, so it is awaited.
        EXPECT_TRUE(WaitFor([&] { return m_buffer->GetDeviceBuffer()->GetVolume() == level; })) << step;
        EXPECT_EQ(m_buffer->GetVolume(), 100 - 10 * step);
        EXPECT_TRUE(m_buffer->IsPlaying());
    }
    m_timer.AdvanceMs(100);
    // The last argument of Fade was true, so reaching the target also stops playback.
    ASSERT_TRUE(WaitFor([&] { return !m_buffer->IsFading() && !m_buffer->IsPlaying(); }));
    EXPECT_EQ(m_buffer->GetVolume(), 0);
    EXPECT_EQ(m_buffer->GetDeviceBuffer()->GetVolume(), -10000);
    EXPECT_FALSE(DevicePlaying());
}

TEST_F(StaticBufferTest, StopFadeJumpsToTheTarget) {
    ASSERT_TRUE(Load(ToneWav(4410)));
    m_buffer->SetLoopCount(0);
    ASSERT_TRUE(m_buffer->Fade(0, 100, false));
    ASSERT_TRUE(m_buffer->Play());
    ASSERT_TRUE(m_buffer->Fade(1000, 20, false));
    m_timer.AdvanceMs(300);
    // 300 of 1000 ms on the way from 100 to 20 is 100 - 80 * 0.3 = 76.
    EXPECT_TRUE(WaitFor([&] { return m_buffer->GetVolume() == 76; }));
    EXPECT_TRUE(m_buffer->StopFade());
    EXPECT_FALSE(m_buffer->IsFading());
    // Ending the fade early goes to its target and does not stay at 76.
    EXPECT_EQ(m_buffer->GetVolume(), 20);
    EXPECT_EQ(m_buffer->GetDeviceBuffer()->GetVolume(), kiwi::CDirectSoundBuffer::VolumeToLevel(20));
    // This fade was started with false, so its end leaves the sound playing.
    EXPECT_TRUE(m_buffer->IsPlaying());
}

// The length is in milliseconds, and 0 for an image that is refused.
struct LoadCase {
    const char* name;
    std::vector<char> image;
    bool loads;
    int length;
};

std::vector<LoadCase> LoadCases() {
    testsupport::WavSpec noAverage;
    // The length must still come out as 100 ms, so it cannot rest on this header field.
    noAverage.avgBytesPerSec = 0;
    testsupport::WavSpec claiming;
    // Nearly 4 GiB claimed for 17640 bytes of PCM.
    claiming.claimedDataSize = 0xFFFFFF00u;
    const auto pcm = testsupport::MakeTonePcm(2, 44100, 16, 4410);
    // The 48000 Hz and 24-bit images are well formed and also 100 ms long, so only their format
    // can get them refused.
    return {
        {"Stereo16At44100", ToneWav(4410), true, 100},
        {"Mono8At22050", ToneWav(2205, 1, 22050, 8), true, 100},
        {"Rate48000", ToneWav(4800, 2, 48000, 16), false, 0},
        {"Bits24", ToneWav(4410, 2, 44100, 24), false, 0},
        {"AverageBytesZero", testsupport::BuildWav(noAverage, pcm), true, 100},
        {"DataClaimsMoreThanTheImage", testsupport::BuildWav(claiming, pcm), false, 0},
        {"Garbage", std::vector<char>(100, 'x'), false, 0},
    };
}

class StaticBufferLoad : public StaticBufferTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(StaticBufferLoad, TakesOnlyPlayableSounds) {
    EXPECT_EQ(Load(GetParam().image), GetParam().loads);
    EXPECT_EQ(m_buffer->GetLength(), GetParam().length);
    EXPECT_EQ(m_buffer->GetDeviceBuffer() != nullptr, GetParam().loads);
    // A refused image raises no box, unlike a device that fails to create a buffer.
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Images, StaticBufferLoad, testing::ValuesIn(LoadCases()),
                         [](const testing::TestParamInfo<LoadCase>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST_F(StaticBufferTest, FailedCreationIsReportedOnceThenAtPlay) {
    // One failure for each of the two loads below, which go to different channels of the same
    // device.
    m_sound.GetDevice()->FailBufferCreations(2);
    EXPECT_FALSE(Load(ToneWav(441)));
    kiwi::CDirectSoundBuffer* other =
        m_sound.GetSoundBufferList().GetBuffer(2, &m_timer, m_sound.GetDevice());
    const std::vector<char> image = ToneWav(441);
    EXPECT_FALSE(other->Load(image.data(), static_cast<std::uint32_t>(image.size())));
    // Two failures, but a single box.
    EXPECT_EQ(
        m_recorder.RecordedTexts(),
        std::vector<std::string>{
            "DirectSoundのデバイスが消失しました\nサウンドカードが正しく動作していない可能性があります\n"});
    m_recorder.ClearRecorded();
    // Playing the buffer that never loaded returns false and raises its messages as debug text.
    EXPECT_FALSE(m_buffer->Play());
    EXPECT_EQ(m_recorder.RecordedDebugTexts(),
              (std::vector<std::string>{
                  "サウンドバッファの生成に失敗しました\n",
                  "CDirectSoundBuffer::Play()\nサウンドバッファが読み込まれていない状態で再生されました\n"}));
}

// No device: the buffers keep time with the timer alone.
class SilentBufferTest : public testing::Test {
protected:
    void SetUp() override {
        // A null device is passed on to GetBuffer, which still makes a buffer.
        m_sound.SetDeviceOpener([](std::string&) { return nullptr; });
        m_sound.Init(&m_timer);
        m_buffer = m_sound.GetSoundBufferList().GetBuffer(7, &m_timer, m_sound.GetDevice());
    }
    platform::dialog::CBoxRecorder m_recorder;
    testsupport::CTestTimer m_timer;
    kiwi::CDirectSound m_sound;
    kiwi::CDirectSoundBuffer* m_buffer = nullptr;
};

TEST_F(SilentBufferTest, PlayEndsAfterLengthTimesLoopCount) {
    // No device is silent mode: nothing modal (the line on standard error is
    // checked below and end to end).
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    m_sound.Init(&m_timer);  // drops every buffer
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    ASSERT_EQ(m_sound.GetDevice(), nullptr);
    // The pointer from SetUp is stale after the second Init, so the buffer is fetched again.
    m_buffer = m_sound.GetSoundBufferList().GetBuffer(7, &m_timer, m_sound.GetDevice());
    const std::vector<char> image = ToneWav(4410);
    ASSERT_TRUE(m_buffer->Load(image.data(), static_cast<std::uint32_t>(image.size())));
    EXPECT_EQ(m_buffer->GetLength(), 100);
    EXPECT_EQ(m_buffer->GetDeviceBuffer(), nullptr);
    EXPECT_TRUE(m_buffer->Seek(50));
    m_buffer->SetLoopCount(3);
    const std::uint32_t start = m_timer.GetTime();
    ASSERT_TRUE(m_buffer->Play());
    // The earlier Seek(50) does not show in the position, and it does not shorten the total
    // checked at the end either.
    ASSERT_TRUE(WaitFor([&] { return m_buffer->GetPosition() == 0; }));
    m_timer.AdvanceMs(30);
    EXPECT_EQ(m_buffer->GetPosition(), 30);
    // Three passes of 100 ms (not two, not four). The timer stops at each
    // pass's end until the play thread has seen it, so the passes count the
    // same however late the thread runs.
    int ends = 0;
    // The limit of five ends keeps a sound that never stops from hanging the test.
    while (m_buffer->IsPlaying() && ends < 5) {
        // Steps of 5 ms land exactly on 100, also from the 30 ms already played.
        while (m_buffer->IsPlaying() && m_buffer->GetPosition() < 100)
            m_timer.AdvanceMs(5);
        ASSERT_TRUE(WaitFor([&] { return !m_buffer->IsPlaying() || m_buffer->GetPosition() < 100; }))
            << "the play thread did not see the end of pass " << ends + 1;
        ++ends;
    }
    EXPECT_FALSE(m_buffer->IsPlaying());
    EXPECT_EQ(ends, 3);
    // 30 + 70 ms for the first pass and 100 ms for each of the other two: no time is lost or added
    // between passes.
    EXPECT_EQ(m_timer.GetTime() - start, 300u);
    EXPECT_EQ(m_buffer->GetPosition(), 0);
}

}  // namespace

namespace {

// Without a sound device the game runs silent: no box, and one line on
// standard error for the whole process, however often an engine starts (a
// reset makes a new device object).
TEST(NoSoundDevice, OneLineOnStandardErrorAndNoBox) {
    platform::dialog::CBoxRecorder recorder;
    testsupport::CTestTimer timer;
    // The text put in why turns up in parentheses in the expected line.
    const auto none = [](std::string& why) -> std::unique_ptr<platform::audio::CAudioDevice> {
        why = "no audio device in this test";
        return nullptr;
    };
    testing::internal::CaptureStderr();
    {
        // The inner scope destroys the first object before the captured text is read, so output
        // from its destruction would be caught too.
        kiwi::CDirectSound first;
        first.SetDeviceOpener(none);
        EXPECT_TRUE(first.Init(&timer));
        EXPECT_EQ(first.GetDevice(), nullptr);
    }
    const std::string firstLines = testing::internal::GetCapturedStderr();
    // Another test of this process may have said it already; never twice.
    if (!firstLines.empty()) {
        EXPECT_EQ(firstLines, "[debug] no sound device (no audio device in this test); the game runs silent\n");
    }
    testing::internal::CaptureStderr();
    // A new object must also stay quiet, so the memory of having reported cannot live in the
    // object. Init is then repeated on the same one.
    kiwi::CDirectSound second;
    second.SetDeviceOpener(none);
    EXPECT_TRUE(second.Init(&timer));
    second.Init(&timer);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(recorder.RecordedTexts().empty());
}

}  // namespace
