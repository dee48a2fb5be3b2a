/*
 * Drives the mixer through two kinds of device. Most tests use a manual device that renders when
 * they call Mix, so each expected sample can be written out; the last opens the host's output,
 * which pulls samples on another thread. The usual path is to create a buffer, lock it, copy bytes
 * in, unlock, play, then compare the mixed frames with hand-worked values. Playing state and
 * position carry over between Mix calls on one device, so the order of Play, Mix and Stop matters
 * within a test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_device.h"

namespace {

using platform::audio::CAudioBuffer;
using platform::audio::CAudioDevice;
using platform::audio::PcmFormat;

// The output is interleaved left and right, so `frames` frames need twice as many samples.
std::vector<std::int16_t> MixFrames(CAudioDevice& device, std::uint32_t frames) {
    std::vector<std::int16_t> out(frames * 2);
    device.Mix(out.data(), frames);
    return out;
}

// Lock(0, 0, ...) on a new buffer is expected to hand out the whole buffer as the first region,
// which is why the second is not filled. Null comes back when the device refuses the format or
// size.
std::unique_ptr<CAudioBuffer> Filled(CAudioDevice& device, const PcmFormat& format,
                                     const std::vector<std::uint8_t>& bytes) {
    auto buffer = device.CreateBuffer(format, static_cast<std::uint32_t>(bytes.size()));
    if (!buffer)
        return nullptr;
    void* first = nullptr;
    std::uint32_t firstBytes = 0;
    void* second = nullptr;
    std::uint32_t secondBytes = 0;
    EXPECT_TRUE(buffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes));
    std::memcpy(first, bytes.data(), firstBytes);
    EXPECT_TRUE(buffer->Unlock());
    return buffer;
}

// Copies the samples in the host's byte order, two bytes each, as the 16-bit buffers expect.
std::vector<std::uint8_t> Int16Bytes(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

TEST(AudioMixer, ConvertsEachFormatToStereo16) {
    auto device = CAudioDevice::CreateManual(44100);
    // 8-bit unsigned mono: 0x80 is silence, each sample doubled to both sides.
    auto mono8 = Filled(*device, {1, 44100, 8}, {0x80, 0xC0, 0x00});
    ASSERT_TRUE(mono8);
    mono8->Play(false);
    // 0xC0 is 192, and (192 - 128) * 256 = 16384; 0x00 gives -128 * 256 = -32768. The fourth frame
    // lies past the three samples and is silent.
    EXPECT_EQ(MixFrames(*device, 4), (std::vector<std::int16_t>{0, 0, 16384, 16384, -32768, -32768, 0, 0}));
    // 16-bit stereo at the output rate comes through unchanged.
    auto stereo16 = Filled(*device, {2, 44100, 16}, Int16Bytes({100, -200, 300, -400}));
    stereo16->Play(false);
    // The mono buffer ended in the previous Mix, so it adds nothing here; the third frame is past
    // the two stored ones.
    EXPECT_EQ(MixFrames(*device, 3), (std::vector<std::int16_t>{100, -200, 300, -400, 0, 0}));
    // 22050 Hz mono: two output frames per source frame, the second halfway.
    auto half = Filled(*device, {1, 22050, 16}, Int16Bytes({1000, 3000}));
    half->Play(false);
    // The second frame is (1000 + 3000) / 2 = 2000. The last source frame has no successor to
    // blend with, so its value is held for its second output frame; the fifth is silence.
    EXPECT_EQ(MixFrames(*device, 5),
              (std::vector<std::int16_t>{1000, 1000, 2000, 2000, 3000, 3000, 3000, 3000, 0, 0}));
}

TEST(AudioMixer, SumsWithSaturationAndGain) {
    auto device = CAudioDevice::CreateManual(44100);
    auto a = Filled(*device, {2, 44100, 16}, Int16Bytes({30000, -30000}));
    auto b = Filled(*device, {2, 44100, 16}, Int16Bytes({30000, -30000}));
    a->Play(false);
    b->Play(false);
    // The sums are 60000 and -60000, which must clamp to the 16-bit limits instead of wrapping
    // round.
    EXPECT_EQ(MixFrames(*device, 1), (std::vector<std::int16_t>{32767, -32768}));
    // -602 hundredths of a decibel is half the amplitude (within rounding).
    ASSERT_TRUE(a->SetVolume(-602));
    // A gain above zero is refused and must leave the earlier volume in place.
    EXPECT_FALSE(a->SetVolume(150));
    EXPECT_EQ(a->GetVolume(), -602);
    a->Play(false);
    // 30000 * 10^(-602/2000) is about 15001. Buffer `b` ended with its single frame in the first
    // Mix, so `a` sounds alone.
    EXPECT_NEAR(MixFrames(*device, 1)[0], 15001, 2);
    // Too low a value is accepted but clamped to -10000, unlike one that is too high. At that
    // floor even 30000 mixes to 0.
    ASSERT_TRUE(a->SetVolume(-20000));
    EXPECT_EQ(a->GetVolume(), -10000);
    a->Play(false);
    EXPECT_EQ(MixFrames(*device, 1)[0], 0);
}

TEST(AudioMixer, LoopsStopsAndNotifiesOnlyPlayingBuffers) {
    auto device = CAudioDevice::CreateManual(44100);
    auto buffer = Filled(*device, {1, 44100, 16}, Int16Bytes({1, 2, 3}));
    std::atomic<int> stops{0};
    buffer->SetStopNotification([&] { ++stops; });
    // Stopping a buffer that is not playing must not notify.
    buffer->Stop();
    EXPECT_EQ(stops, 0);
    // Positions count bytes: 2 is one 16-bit mono frame, so playback starts at sample 2.
    ASSERT_TRUE(buffer->SetCurrentPosition(2));
    buffer->Play(true);
    EXPECT_EQ(buffer->GetStatus(), CAudioBuffer::kStatusPlaying | CAudioBuffer::kStatusLooping);
    // Starting at the second of three samples, five frames read 2, 3, 1, 2, 3, which ends exactly
    // on the wrap and leaves position 0.
    EXPECT_EQ(MixFrames(*device, 5), (std::vector<std::int16_t>{2, 2, 3, 3, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(buffer->GetCurrentPosition(), 0u);
    buffer->Stop();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(buffer->GetStatus(), 0u);
    // Played once it stops at its end, notifies and rewinds.
    buffer->Play(false);
    EXPECT_EQ(MixFrames(*device, 4), (std::vector<std::int16_t>{1, 1, 2, 2, 3, 3, 0, 0}));
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(buffer->GetStatus(), 0u);
    EXPECT_EQ(buffer->GetCurrentPosition(), 0u);
    // The buffer holds 6 bytes, so valid positions end below 6.
    EXPECT_FALSE(buffer->SetCurrentPosition(6));
}

TEST(AudioMixer, LockHandsOutTwoRegionsAcrossTheEnd) {
    auto device = CAudioDevice::CreateManual();
    auto buffer = device->CreateBuffer({2, 44100, 16}, 400);
    ASSERT_TRUE(buffer);
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstBytes = 0;
    std::uint32_t secondBytes = 0;
    // 200 bytes from offset 300 of 400 run past the end: 100 bytes up to it, then 100 from the
    // start.
    ASSERT_TRUE(buffer->Lock(300, 200, &first, &firstBytes, &second, &secondBytes));
    EXPECT_EQ(firstBytes, 100u);
    EXPECT_EQ(secondBytes, 100u);
    EXPECT_NE(second, nullptr);
    EXPECT_FALSE(buffer->Lock(0, 10, &first, &firstBytes, &second, &secondBytes));  // one lock at a time
    EXPECT_TRUE(buffer->Unlock());
    EXPECT_FALSE(buffer->Unlock());
    // An offset equal to the size and a length above the size are both refused, even with no lock
    // held.
    EXPECT_FALSE(buffer->Lock(400, 4, &first, &firstBytes, &second, &secondBytes));
    EXPECT_FALSE(buffer->Lock(0, 404, &first, &firstBytes, &second, &secondBytes));
}

TEST(AudioMixer, RefusesFormatsItCannotMix) {
    auto device = CAudioDevice::CreateManual();
    EXPECT_FALSE(device->CreateBuffer({3, 44100, 16}, 60));
    EXPECT_FALSE(device->CreateBuffer({2, 44100, 24}, 60));
    EXPECT_FALSE(device->CreateBuffer({2, 44100, 16}, 0));
    // Makes just the next creation fail; the same request succeeds straight afterwards.
    device->FailBufferCreations(1);
    EXPECT_FALSE(device->CreateBuffer({2, 44100, 16}, 4));
    EXPECT_TRUE(device->CreateBuffer({2, 44100, 16}, 4));
}

TEST(AudioMixer, BufferOutlivesItsDevice) {
    auto device = CAudioDevice::CreateManual();
    auto buffer = device->CreateBuffer({2, 44100, 16}, 4);
    // The buffer must not depend on the device object still existing for Play and Stop to succeed.
    device.reset();
    EXPECT_TRUE(buffer->Play(false));
    EXPECT_TRUE(buffer->Stop());
}

// The host's output (SDL's dummy driver, headless) pulls the mix on a thread
// of its own, in real time, while this thread turns, moves and stops
// buffers; a single pass ends on the output's thread, which notifies.
TEST(AudioOutput, PullsTheMixOnItsOwnThreadWhileBuffersChange) {
    // Guards `ended` and `endThread`, which the output's thread writes. These locals are declared
    // before the device and buffers, so they are destroyed after them and outlive the callback
    // that refers to them.
    std::mutex mutex;
    std::condition_variable stopped;
    bool ended = false;
    std::thread::id endThread;

    std::string why;
    auto device = CAudioDevice::OpenOutput(why);
    ASSERT_NE(device, nullptr) << why;
    const PcmFormat format{2, 44100, 16};
    // Half a second that loops, and 50 ms played once.
    auto loop = Filled(*device, format, Int16Bytes(std::vector<std::int16_t>(2 * 22050, 1000)));
    auto once = Filled(*device, format, Int16Bytes(std::vector<std::int16_t>(2 * 2205, -1000)));
    ASSERT_TRUE(loop && once);
    // Set before Play, so the end of the short buffer cannot come before there is a callback to
    // report it.
    once->SetStopNotification([&] {
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        endThread = std::this_thread::get_id();
        stopped.notify_all();
    });

    ASSERT_TRUE(loop->Play(true));
    ASSERT_TRUE(once->Play(false));
    // Meanwhile the looping buffer is turned down step by step and sent back
    // to its start; it keeps playing throughout.
    for (int step = 0; step < 50; ++step) {
        EXPECT_TRUE(loop->SetVolume(-20 * step));
        EXPECT_EQ(loop->GetVolume(), -20 * step);
        // The position is read while the other thread advances it; looping must wrap it, so it
        // stays below the size.
        EXPECT_LT(loop->GetCurrentPosition(), loop->GetSize());
        if (step % 10 == 0) {
            EXPECT_TRUE(loop->SetCurrentPosition(0));
        }
        EXPECT_EQ(loop->GetStatus(), CAudioBuffer::kStatusPlaying | CAudioBuffer::kStatusLooping);
    }
    {
        // The output plays 50 ms in 50 ms; the limit only bounds a failure.
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate also covers a notification that arrived before this wait began.
        ASSERT_TRUE(stopped.wait_for(lock, std::chrono::seconds(30), [&] { return ended; }))
            << "the output never played the single pass to its end";
        EXPECT_NE(endThread, std::this_thread::get_id());
    }
    // Once the notification has been seen, the buffer must already read as stopped and rewound.
    EXPECT_EQ(once->GetStatus(), 0u);
    EXPECT_EQ(once->GetCurrentPosition(), 0u);
    EXPECT_EQ(loop->GetStatus(), CAudioBuffer::kStatusPlaying | CAudioBuffer::kStatusLooping);
    EXPECT_TRUE(loop->Stop());
    EXPECT_EQ(loop->GetStatus(), 0u);
}

}  // namespace
