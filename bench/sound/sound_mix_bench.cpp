// Our mixer against a bare loop: 64 playing buffers (22050 and 44100 Hz, mono
// and stereo, 8 and 16 bits, various levels) mixed into 48 kHz stereo, one
// second of audio per iteration in blocks of 1024 frames as the output pulls
// them; the baseline sums 64 int16 stereo streams already at 48 kHz with a
// gain and saturates. Both run in this process, interleaved by repetition.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_device.h"
#include "testing/wav_writer.h"

namespace {

constexpr int kOutputRate = 48000;
constexpr int kBuffers = 64;
constexpr std::uint32_t kBlock = 1024;

void BM_OurMixer(benchmark::State& state) {
    auto device = platform::audio::CAudioDevice::CreateManual(kOutputRate);
    std::vector<std::unique_ptr<platform::audio::CAudioBuffer>> buffers;
    for (int i = 0; i < kBuffers; ++i) {
        const int rate = i % 2 == 0 ? 44100 : 22050;
        const int channels = (i / 2) % 2 + 1;
        const int bits = (i / 4) % 2 == 0 ? 16 : 8;
        // 1.3 s each, so that loops wrap at different places.
        const auto pcm =
            testsupport::MakeTonePcm(channels, rate, bits, static_cast<std::uint32_t>(rate * 13 / 10));
        auto buffer = device->CreateBuffer({channels, rate, bits}, static_cast<std::uint32_t>(pcm.size()));
        void* first = nullptr;
        void* second = nullptr;
        std::uint32_t firstBytes = 0;
        std::uint32_t secondBytes = 0;
        buffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes);
        std::memcpy(first, pcm.data(), firstBytes);
        buffer->Unlock();
        buffer->SetVolume(-(i % 8) * 300);
        buffer->Play(true);
        buffers.push_back(std::move(buffer));
    }
    std::vector<std::int16_t> out(kBlock * 2);
    for (auto _ : state) {
        for (std::uint32_t done = 0; done < kOutputRate; done += kBlock) {
            device->Mix(out.data(), std::min<std::uint32_t>(kBlock, kOutputRate - done));
            benchmark::DoNotOptimize(out.data());
        }
    }
}

void BM_BareLoop(benchmark::State& state) {
    std::vector<std::vector<std::int16_t>> streams;
    for (int i = 0; i < kBuffers; ++i) {
        const auto pcm = testsupport::MakeTonePcm(2, kOutputRate, 16, kOutputRate);
        std::vector<std::int16_t> samples(pcm.size() / 2);
        std::memcpy(samples.data(), pcm.data(), pcm.size());
        streams.push_back(std::move(samples));
    }
    std::vector<std::int32_t> gains(kBuffers);
    for (int i = 0; i < kBuffers; ++i)
        gains[static_cast<std::size_t>(i)] = 65536 >> (i % 4);
    std::vector<std::int32_t> acc(kBlock * 2);
    std::vector<std::int16_t> out(kBlock * 2);
    for (auto _ : state) {
        for (std::uint32_t done = 0; done < kOutputRate; done += kBlock) {
            const std::uint32_t frames = std::min<std::uint32_t>(kBlock, kOutputRate - done);
            std::fill(acc.begin(), acc.begin() + frames * 2, 0);
            for (int s = 0; s < kBuffers; ++s) {
                const std::int16_t* in = streams[static_cast<std::size_t>(s)].data() + std::size_t{done} * 2;
                const std::int64_t gain = gains[static_cast<std::size_t>(s)];
                for (std::uint32_t i = 0; i < frames * 2; ++i)
                    acc[i] += static_cast<std::int32_t>((in[i] * gain) >> 16);
            }
            for (std::uint32_t i = 0; i < frames * 2; ++i)
                out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(acc[i], -32768, 32767));
            benchmark::DoNotOptimize(out.data());
        }
    }
}

// Keeps the CPU time of every repetition of each case.
class CCollector : public benchmark::ConsoleReporter {
public:
    // Plain text: the summary line is read by scripts.
    CCollector() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_cpu[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Median(const std::string& name) {
        std::vector<double> values = m_cpu[name];
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> m_cpu;
};

}  // namespace

BENCHMARK(BM_OurMixer)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond)->Repetitions(7);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const double ours = collector.Median("BM_OurMixer");
    const double bare = collector.Median("BM_BareLoop");
    if (ours <= 0.0 || bare <= 0.0)
        return 1;
    // CPU milliseconds per second of audio, so ms / 10 is the share of one core in percent.
    std::printf(
        "mix_64_buffers_48k  ours %.3f ms (%.2f%% of a core)  bare %.3f ms (%.2f%% of a core)  ratio=%.2f\n",
        ours, ours / 10.0, bare, bare / 10.0, ours / bare);
    return 0;
}
