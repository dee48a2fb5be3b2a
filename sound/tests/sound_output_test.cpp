#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/headless/box_recorder.h"
#include "sound/direct_sound.h"
#include "testing/wav_writer.h"

namespace {

// The main system's timer as it runs: real milliseconds.
class CSteadyTimer : public ITimer {
public:
    std::uint32_t GetTime() override {
        return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - m_origin)
                                              .count()) +
               1000;
    }

private:
    std::chrono::steady_clock::time_point m_origin = std::chrono::steady_clock::now();
};

// The real output: the audio module on SDL's driver (dummy in the test run).
TEST(SoundOutput, HeadlessDevicePlaysASoundTwiceAndEnds) {
    platform::dialog::CBoxRecorder recorder;
    CSteadyTimer timer;
    kiwi::CDirectSound sound;
    ASSERT_TRUE(sound.Init(&timer));
    ASSERT_NE(sound.GetDevice(), nullptr) << "no box expected, got " << recorder.RecordedTexts().size();
    EXPECT_TRUE(recorder.RecordedTexts().empty());
    EXPECT_GT(sound.GetDevice()->GetSamplesPerSec(), 0);

    testsupport::WavSpec spec;
    const auto image = testsupport::BuildWav(spec, testsupport::MakeTonePcm(2, 44100, 16, 22050));
    kiwi::CDirectSoundBuffer* buffer = sound.GetSoundBufferList().GetBuffer(1, &timer, sound.GetDevice());
    ASSERT_TRUE(buffer->Load(image.data(), static_cast<std::uint32_t>(image.size())));
    EXPECT_EQ(buffer->GetLength(), 500);
    buffer->SetLoopCount(2);
    ASSERT_TRUE(buffer->Play());
    // The output pulls the mix: the device buffer's cursor moves.
    bool pulled = false;
    for (int i = 0; i < 500 && !pulled && buffer->IsPlaying(); ++i) {
        pulled = buffer->GetDeviceBuffer()->GetCurrentPosition() > 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(pulled);
    // The play thread ends by itself; the wait is generous, nothing is timed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (buffer->IsPlaying() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(buffer->IsPlaying());
}

}  // namespace
