/*
 * Checks the streamed music buffer, chiefly by comparing what the device mixes with the PCM the
 * sound was built from. The fixture moves sound and test clock together: each pump mixes frames,
 * appends them to the capture and advances the timer by the same frames. The decode thread runs in
 * real time, so tests wait for its polls between pumps before they look at the ring or the
 * position. A last test runs without a device.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/box_recorder.h"
#include "sound/direct_sound.h"
#include "sound/music_decoder.h"
#include "sound/tests/wait_for.h"
#include "sound/wave_format.h"
#include "testing/ogg_vorbis_writer.h"
#include "testing/test_timer.h"
#include "testing/wav_writer.h"

namespace {

using platform::audio::CAudioBuffer;
using platform::audio::CAudioDevice;

constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kStreamChunk = 2205;  // 50 ms
// One second of sound: 44100 frames of 4 bytes.
constexpr std::uint32_t kRing = 176400;

// 16-bit stereo that never repeats and has no silent frame, so that any
// part of a capture tells where in the sound it came from.
std::vector<std::uint8_t> TonePcm(std::uint32_t frames) {
    std::vector<std::uint8_t> pcm(std::size_t{frames} * 4);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < pcm.size(); i += 2) {
        state = state * 1664525u + 1013904223u;
        // The lowest bit is set so that no sample is zero, which lets Heard tell sound from
        // silence.
        const std::uint16_t sample = static_cast<std::uint16_t>((state >> 16) | 1);
        pcm[i] = static_cast<std::uint8_t>(sample & 0xFF);
        pcm[i + 1] = static_cast<std::uint8_t>(sample >> 8);
    }
    return pcm;
}

std::vector<char> DefaultToneWav(std::uint32_t frames) {
    return testsupport::BuildWav(testsupport::WavSpec{}, TonePcm(frames));
}

std::vector<std::int16_t> FrameSamples(const std::vector<std::uint8_t>& pcm, std::size_t fromFrame = 0,
                                       std::size_t frames = ~std::size_t{0}) {
    const std::size_t total = pcm.size() / 4;
    // The start is clamped first, so the subtraction below cannot wrap; the default count then
    // becomes all frames after the start.
    fromFrame = std::min(fromFrame, total);
    frames = std::min(frames, total - fromFrame);
    std::vector<std::int16_t> samples(frames * 2);
    std::memcpy(samples.data(), pcm.data() + fromFrame * 4, frames * 4);
    return samples;
}

using soundtest::WaitFor;

// A streamed buffer on a device pumped by hand. After each pump the test waits
// until the decode thread has looked at the cursor, so refills happen where
// the ring's halves say and the capture repeats exactly.
class MusicBufferTest : public testing::Test {
protected:
    void SetUp() override {
        m_sound.SetDeviceOpener([](std::string&) { return CAudioDevice::CreateManual(kRate); });
        m_sound.Init(&m_timer);
        ASSERT_TRUE(m_sound.GetDevice());
        m_buffer = m_sound.GetMusicBufferList().GetBuffer(1, &m_timer, m_sound.GetDevice());
        ASSERT_TRUE(m_buffer);
    }

    bool Load(const std::vector<char>& image) {
        return m_buffer->Load(image.data(), static_cast<std::uint32_t>(image.size()));
    }
    bool DevicePlaying() {
        const CAudioBuffer* device = m_buffer->GetDeviceBuffer();
        return device && (device->GetStatus() & CAudioBuffer::kStatusPlaying) != 0;
    }
    bool StartPlaying() {
        // Play alone does not mean that the device runs yet, so this waits for its playing flag
        // and then for the decode thread.
        return m_buffer->Play() && WaitFor([&] { return DevicePlaying(); }) && Settle();
    }
    // The decode thread has polled since now, or has ended.
    bool Settle() {
        const std::uint64_t seen = m_buffer->GetPollCount();
        // A poll may be under way when the count is read, so only the second one after it surely
        // began later. A length of zero ends the wait when the thread is gone and the count no
        // longer rises.
        return WaitFor([&] { return m_buffer->GetPollCount() >= seen + 2 || !m_buffer->GetLength(); });
    }
    void Pump(std::uint32_t frames) {
        std::vector<std::int16_t> out(std::size_t{frames} * 2);
        m_sound.GetDevice()->Mix(out.data(), frames);
        m_capture.insert(m_capture.end(), out.begin(), out.end());
        m_timer.AdvanceFrames(frames, kRate);
    }
    void PumpSettled(std::uint32_t frames) {
        for (std::uint32_t done = 0; done < frames; done += kStreamChunk) {
            Pump(std::min(kStreamChunk, frames - done));
            // A failed ASSERT leaves only this helper; the calling test goes on.
            ASSERT_TRUE(Settle());
        }
    }
    // Pumps while the thread runs; false when the budget runs out first.
    bool PumpUntilEnd(std::uint32_t maxFrames) {
        for (std::uint32_t done = 0; done < maxFrames; done += kStreamChunk) {
            if (!m_buffer->GetLength())
                return true;
            Pump(kStreamChunk);
            if (!Settle())
                return false;
        }
        return !m_buffer->GetLength();
    }
    std::vector<std::int16_t> Heard() const {
        std::vector<std::int16_t> heard;
        for (std::size_t i = 0; i + 1 < m_capture.size(); i += 2) {
            // A frame is dropped only when both channels are zero, so pauses and trailing silence
            // vanish while the order of the sound stays.
            if (m_capture[i] != 0 || m_capture[i + 1] != 0) {
                heard.push_back(m_capture[i]);
                heard.push_back(m_capture[i + 1]);
            }
        }
        return heard;
    }
    // The ring's bytes, read while the decode thread waits.
    std::vector<std::uint8_t> Ring() {
        auto* device = const_cast<CAudioBuffer*>(m_buffer->GetDeviceBuffer());
        void* first = nullptr;
        void* second = nullptr;
        std::uint32_t firstBytes = 0;
        std::uint32_t secondBytes = 0;
        std::vector<std::uint8_t> bytes;
        // Locked from offset 0, the first region is taken as the whole ring; the second is not
        // copied.
        if (device->Lock(0, 0, &first, &firstBytes, &second, &secondBytes)) {
            bytes.assign(static_cast<std::uint8_t*>(first), static_cast<std::uint8_t*>(first) + firstBytes);
            device->Unlock();
        }
        return bytes;
    }

    // Members are destroyed in reverse order, so the sound object is gone before the timer whose
    // address it was given.
    platform::dialog::CBoxRecorder m_recorder;
    testsupport::CTestTimer m_timer;
    kiwi::CDirectSound m_sound;
    kiwi::CDirectMusicBuffer* m_buffer = nullptr;
    std::vector<std::int16_t> m_capture;
};

TEST_F(MusicBufferTest, OneSecondRingRefilledByHalves) {
    const auto pcm = TonePcm(3 * kRate);
    ASSERT_TRUE(Load(DefaultToneWav(3 * kRate)));
    ASSERT_NE(m_buffer->GetDeviceBuffer(), nullptr);
    EXPECT_EQ(m_buffer->GetRingSize(), kRing);
    EXPECT_EQ(m_buffer->GetDeviceBuffer()->GetSize(), kRing);
    EXPECT_EQ(m_buffer->GetLength(), 0);  // not playing
    EXPECT_EQ(m_buffer->GetLoopCount(), 0);
    ASSERT_TRUE(StartPlaying());
    EXPECT_EQ(m_buffer->GetLength(), 3000);
    std::vector<std::uint8_t> expected(pcm.begin(), pcm.begin() + kRing);
    EXPECT_EQ(Ring(), expected);
    // 22050 + 2205 frames are 24255, or 550 ms, just past the ring's middle at 500 ms.
    PumpSettled(kRate / 2 + kStreamChunk);  // the cursor has entered the second half
    // The first half holds the next half second; the second is untouched.
    std::copy(pcm.begin() + kRing, pcm.begin() + kRing + kRing / 2, expected.begin());
    EXPECT_EQ(Ring(), expected);
    EXPECT_EQ(m_buffer->GetPosition(), 550);
    // This brings the total to 2.55 s, still inside the first pass, so the capture must match the
    // PCM without a break.
    PumpSettled(2 * kRate);
    EXPECT_EQ(m_capture, FrameSamples(pcm, 0, m_capture.size() / 2));
    EXPECT_TRUE(m_buffer->Stop());
    EXPECT_FALSE(m_buffer->IsPlaying());
    EXPECT_FALSE(DevicePlaying());
    EXPECT_EQ(m_buffer->GetPosition(), 0);
}

TEST_F(MusicBufferTest, LoopRangeContinuesAtTheLoopStart) {
    const std::uint32_t frames = 12 * kRate;
    const auto pcm = TonePcm(frames);
    ASSERT_TRUE(Load(DefaultToneWav(frames)));
    // The range is in frames: seconds 1 to 10 of a 12-second sound.
    m_buffer->SetLoopRange(kRate, 10 * kRate);
    ASSERT_TRUE(StartPlaying());
    PumpSettled(10 * kRate);
    EXPECT_EQ(m_buffer->GetPosition(), 1000);  // the ring has wrapped onto the loop start
    int lowest = 100000;
    int highest = 0;
    for (int i = 0; i < 100; ++i) {  // five more seconds
        PumpSettled(kStreamChunk);
        lowest = std::min(lowest, m_buffer->GetPosition());
        highest = std::max(highest, m_buffer->GetPosition());
    }
    EXPECT_GE(lowest, 1000);
    EXPECT_LE(highest, 10000);
    // Ten seconds up to the loop end, then five from second 1, which puts the last position at
    // 6000.
    auto expected = FrameSamples(pcm, 0, 10 * kRate);
    const auto loop = FrameSamples(pcm, kRate, 5 * kRate);
    expected.insert(expected.end(), loop.begin(), loop.end());
    EXPECT_EQ(m_capture, expected);
    EXPECT_EQ(m_buffer->GetPosition(), 6000);
}

TEST_F(MusicBufferTest, EmptyLoopRangeIsReportedAndPlaysNothing) {
    ASSERT_TRUE(Load(DefaultToneWav(kRate)));
    m_buffer->SetLoopRange(100, 100);
    ASSERT_TRUE(m_buffer->Play());
    ASSERT_TRUE(WaitFor([&] { return !m_buffer->IsPlaying(); }));
    // The text gives byte offsets: frame 100 times 4 bytes is 400.
    EXPECT_EQ(m_recorder.RecordedDebugTexts(), std::vector<std::string>{"ループ位置エラー 400 ～ 400\n"});
    Pump(kStreamChunk);
    EXPECT_TRUE(Heard().empty());
    EXPECT_FALSE(DevicePlaying());
}

TEST_F(MusicBufferTest, PauseResumeAndSeek) {
    const std::uint32_t frames = 8 * kRate;
    const auto pcm = TonePcm(frames);
    ASSERT_TRUE(Load(DefaultToneWav(frames)));
    ASSERT_TRUE(StartPlaying());
    PumpSettled(kRate / 5);
    ASSERT_TRUE(m_buffer->Pause());
    ASSERT_TRUE(WaitFor([&] { return !DevicePlaying(); }));
    EXPECT_FALSE(m_buffer->IsPlaying());
    EXPECT_TRUE(m_buffer->IsPaused());
    EXPECT_FALSE(m_buffer->Pause());
    EXPECT_EQ(m_buffer->GetPosition(), 200);
    PumpSettled(kRate / 5);  // silence, and no time played
    EXPECT_EQ(m_buffer->GetPosition(), 200);
    ASSERT_TRUE(m_buffer->Resume());
    ASSERT_TRUE(WaitFor([&] { return DevicePlaying(); }));
    EXPECT_TRUE(m_buffer->IsPlaying());
    EXPECT_FALSE(m_buffer->Resume());
    PumpSettled(kRate / 5);
    // Heard drops the paused stretch, so the two 200 ms parts must join without a lost or repeated
    // frame.
    EXPECT_EQ(Heard(), FrameSamples(pcm, 0, 2 * kRate / 5));

    EXPECT_FALSE(m_buffer->Seek(8000));  // at the loop end
    ASSERT_TRUE(m_buffer->Seek(5000));
    EXPECT_EQ(m_buffer->GetPosition(), 5000);
    const std::size_t before = Heard().size() / 2;
    PumpSettled(2 * kRate);
    // The halves already filled are heard first, then the sound from 5 s on;
    // the position stays at the target until then.
    const auto heard = Heard();
    // Counts how many frames from the beginning still follow the original sound; the first
    // mismatch is where the sought part starts.
    std::size_t split = 0;
    while (split * 2 < heard.size() && split < pcm.size() / 4 &&
           std::memcmp(&heard[split * 2], pcm.data() + split * 4, 4) == 0)
        ++split;
    EXPECT_GT(split, before);
    // Refills replace whole halves, so the change can fall only on a multiple of 22050 frames.
    EXPECT_EQ(split % (kRate / 2), 0u) << split;
    const auto rest =
        std::vector<std::int16_t>(heard.begin() + static_cast<std::ptrdiff_t>(split * 2), heard.end());
    EXPECT_EQ(rest, FrameSamples(pcm, 5 * kRate, rest.size() / 2));
    EXPECT_GE(m_buffer->GetPosition(), 5000);
    // 2.4 s were heard in all. With the change at 1 s, 1.4 s of them belong to the new part, which
    // gives about 6400.
    EXPECT_LT(m_buffer->GetPosition(), 6500);
}

TEST_F(MusicBufferTest, StopFadeHalfwayKeepsTheVolumeAndStops) {
    ASSERT_TRUE(Load(DefaultToneWav(3 * kRate)));
    // A fade of zero length takes effect at once; volume 100 is the device's 0, which means no
    // attenuation.
    ASSERT_TRUE(m_buffer->Fade(0, 100, false));
    EXPECT_EQ(m_buffer->GetVolume(), 100);
    EXPECT_EQ(m_buffer->GetDeviceBuffer()->GetVolume(), 0);
    ASSERT_TRUE(StartPlaying());
    ASSERT_TRUE(m_buffer->Fade(2000, 0, true));
    EXPECT_TRUE(m_buffer->IsFading());
    m_timer.AdvanceMs(1000);
    ASSERT_TRUE(WaitFor([&] { return m_buffer->GetVolume() == 50; }));
    EXPECT_TRUE(m_buffer->StopFade());
    EXPECT_FALSE(m_buffer->IsFading());
    EXPECT_EQ(m_buffer->GetVolume(), 50);
    // Hundredths of a decibel: 20 * log10(0.5) is -6.02 dB.
    EXPECT_EQ(m_buffer->GetDeviceBuffer()->GetVolume(), -602);
    // The fade was started with true as its last argument; breaking it off early stops the sound
    // as well.
    EXPECT_FALSE(m_buffer->IsPlaying());
    EXPECT_FALSE(DevicePlaying());
}

TEST_F(MusicBufferTest, VolumeAboveFullKeepsTheLevel) {
    ASSERT_TRUE(Load(DefaultToneWav(kRate)));
    ASSERT_TRUE(m_buffer->Fade(0, 40, false));
    // 20 * log10(0.4) is -7.959 dB, cut to -795 rather than rounded.
    EXPECT_EQ(m_buffer->GetDeviceBuffer()->GetVolume(), -795);
    ASSERT_TRUE(m_buffer->Fade(0, 150, false));
    EXPECT_EQ(m_buffer->GetVolume(), 150);
    // The number 150 is remembered, but the device keeps the level set for 40.
    EXPECT_EQ(m_buffer->GetDeviceBuffer()->GetVolume(), -795);
}

TEST_F(MusicBufferTest, TwoPassesHeardWholeThenAFreshStart) {
    const std::uint32_t frames = 3 * kRate;
    const auto pcm = TonePcm(frames);
    ASSERT_TRUE(Load(DefaultToneWav(frames)));
    m_buffer->SetLoopCount(2);
    ASSERT_TRUE(StartPlaying());
    // Two passes take 6 s, so a budget of 8 s leaves room for the end to be noticed.
    ASSERT_TRUE(PumpUntilEnd(8 * kRate));
    EXPECT_FALSE(m_buffer->IsPlaying());
    EXPECT_FALSE(DevicePlaying());
    auto expected = FrameSamples(pcm);
    const auto again = FrameSamples(pcm);
    expected.insert(expected.end(), again.begin(), again.end());
    EXPECT_EQ(Heard(), expected);
    // Nothing but the two passes and the silence written after them.
    EXPECT_LT(m_capture.size(), expected.size() + kStreamChunk * 2 + 2);

    // After the passes have run out, Play must begin at frame 0 again, not where the ring stopped.
    m_capture.clear();
    ASSERT_TRUE(StartPlaying());
    PumpSettled(kRate / 2);
    EXPECT_EQ(m_capture, FrameSamples(pcm, 0, kRate / 2));
}

TEST_F(MusicBufferTest, OggStreamsAsItDecodes) {
    // The extra 1000 frames make the sound end inside a chunk: 89200 frames are 40 chunks and 1000
    // frames.
    const std::vector<char> image =
        testsupport::BuildOggVorbis(2, kRate, testsupport::MakeToneSamples(2, kRate, 2 * kRate + 1000));
    ASSERT_FALSE(image.empty());
    kiwi::CWaveFormat format;
    kiwi::CMusicDecoder decoder;
    ISoundData* data = decoder.Create(image.data(), static_cast<std::uint32_t>(image.size()), &format);
    ASSERT_NE(data, nullptr);
    // Vorbis is lossy, so the reference is the decoder's own output, not the samples that were
    // encoded.
    std::vector<std::uint8_t> pcm(data->GetSize());
    std::uint32_t got = 0;
    ASSERT_TRUE(data->Read(pcm.data(), data->GetSize(), &got));
    data->Release();

    ASSERT_TRUE(Load(image));
    m_buffer->SetLoopCount(1);
    ASSERT_TRUE(StartPlaying());
    ASSERT_TRUE(PumpUntilEnd(4 * kRate));
    ASSERT_GE(m_capture.size() * 2, pcm.size());
    EXPECT_EQ(std::vector<std::int16_t>(m_capture.begin(),
                                        m_capture.begin() + static_cast<std::ptrdiff_t>(pcm.size() / 2)),
              FrameSamples(pcm));
    // Then silence until the chunk ends.
    EXPECT_EQ(std::count(m_capture.begin() + static_cast<std::ptrdiff_t>(pcm.size() / 2), m_capture.end(), 0),
              static_cast<std::ptrdiff_t>(m_capture.size() - pcm.size() / 2));
}

TEST_F(MusicBufferTest, BytesThatCannotBeReadPlayAsSilence) {
    const auto pcm = TonePcm(kRate);
    ASSERT_TRUE(Load(DefaultToneWav(kRate)));
    // The loop end lies at 3 s but the data ends at 1 s, so the buffer still counts as playing at
    // 2.5 s.
    m_buffer->SetLoopRange(0, 3 * kRate);  // past the data's end
    ASSERT_TRUE(StartPlaying());
    PumpSettled(5 * kRate / 2);
    EXPECT_TRUE(m_buffer->IsPlaying());
    // Not the old half second again: silence after the data.
    EXPECT_EQ(Heard(), FrameSamples(pcm));
    EXPECT_EQ(m_capture.size(), std::size_t{5 * kRate});
}

TEST_F(MusicBufferTest, UnplayableFormatsAreRefused) {
    testsupport::WavSpec rate48000;
    rate48000.samplesPerSec = 48000;
    EXPECT_FALSE(Load(testsupport::BuildWav(rate48000, testsupport::MakeTonePcm(2, 48000, 16, 480))));
    EXPECT_FALSE(Load(std::vector<char>(64, 'x')));
    EXPECT_FALSE(m_buffer->Play());
    // Makes the next buffer creation fail, so a good image is refused as well.
    m_sound.GetDevice()->FailBufferCreations(1);
    EXPECT_FALSE(Load(DefaultToneWav(kRate)));
    // One text only: the two bad images are refused without a box.
    EXPECT_EQ(
        m_recorder.RecordedTexts(),
        std::vector<std::string>{
            "DirectSoundのデバイスが消失しました\nサウンドカードが正しく動作していない可能性があります\n"});
}

TEST(MusicBufferSilent, KeepsTimeUntilStopped) {
    platform::dialog::CBoxRecorder recorder;
    testsupport::CTestTimer timer;
    kiwi::CDirectSound sound;
    sound.SetDeviceOpener([](std::string&) { return nullptr; });
    sound.Init(&timer);
    kiwi::CDirectMusicBuffer* buffer = sound.GetMusicBufferList().GetBuffer(3, &timer, nullptr);
    ASSERT_TRUE(buffer);
    const std::vector<char> image = DefaultToneWav(kRate / 10);
    ASSERT_TRUE(buffer->Load(image.data(), static_cast<std::uint32_t>(image.size())));
    EXPECT_EQ(buffer->GetRingSize(), 1u);
    buffer->SetLoopCount(1);
    ASSERT_TRUE(buffer->Play());
    // Test time moves 2 s, far beyond the 100 ms of sound, while the short sleeps give the thread
    // real time to run. With no device the position stays 0 and the single pass does not end by
    // itself.
    for (int i = 0; i < 20; ++i) {
        timer.AdvanceMs(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(buffer->IsPlaying());
    EXPECT_EQ(buffer->GetPosition(), 0);
    EXPECT_EQ(buffer->GetLength(), 100);
    EXPECT_TRUE(buffer->Pause());
    EXPECT_TRUE(buffer->Resume());
    EXPECT_TRUE(buffer->Stop());
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_EQ(buffer->GetLength(), 0);
}

}  // namespace
