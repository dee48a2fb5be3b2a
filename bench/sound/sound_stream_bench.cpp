// A 60-s Ogg Vorbis sound (44100 Hz stereo) streamed through a streamed
// buffer's fills, half a second at a time into its one-second ring, against
// bare ov_read of the same image into one buffer. Ours is the time spent
// inside the fills (decoding, ring locks, loop bookkeeping), measured by the
// buffer itself while a manual device is pumped half a second at a time; the
// mixing between fills is not counted. Both run in this process, interleaved
// by repetition. Also reports the longest fill against its 500 ms deadline.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "sound/direct_sound.h"
#include "testing/ogg_vorbis_writer.h"
#include "testing/test_timer.h"

namespace {

constexpr int kRate = 44100;
constexpr std::uint32_t kSeconds = 60;

const std::vector<char>& OggImage() {
    static const std::vector<char> image = testsupport::BuildOggVorbis(
        2, kRate, testsupport::MakeToneSamples(2, kRate, kSeconds * static_cast<std::uint32_t>(kRate)));
    return image;
}

double g_longestFillMs = 0.0;

void BM_StreamedFills(benchmark::State& state) {
    const std::vector<char>& image = OggImage();
    testsupport::CTestTimer timer;
    kiwi::CDirectSound sound;
    sound.SetDeviceOpener([](std::string&) { return platform::audio::CAudioDevice::CreateManual(kRate); });
    sound.Init(&timer);
    kiwi::CDirectMusicBuffer* buffer = sound.GetMusicBufferList().GetBuffer(1, &timer, sound.GetDevice());
    std::vector<std::int16_t> out(kRate);  // half a second of stereo frames
    for (auto _ : state) {
        if (!buffer->Load(image.data(), static_cast<std::uint32_t>(image.size()))) {
            state.SkipWithError("load failed");
            return;
        }
        buffer->SetLoopCount(1);
        const kiwi::CDirectMusicBuffer::FillTimes before = buffer->GetFillTimes();
        buffer->Play();
        // Half a second per step; the decode thread refills the half the
        // cursor left before the next step.
        while (buffer->GetLength() != 0) {
            sound.GetDevice()->Mix(out.data(), kRate / 2);
            const std::uint64_t seen = buffer->GetPollCount();
            while (buffer->GetPollCount() < seen + 2 && buffer->GetLength() != 0)
                std::this_thread::yield();
        }
        const kiwi::CDirectMusicBuffer::FillTimes after = buffer->GetFillTimes();
        state.SetIterationTime(static_cast<double>(after.totalNs - before.totalNs) * 1e-9);
        g_longestFillMs = std::max(g_longestFillMs, static_cast<double>(after.longestNs) * 1e-6);
    }
}

// vorbisfile over the image in memory, as plainly as it can be read.
struct MemoryImage {
    const char* data;
    std::size_t size;
    std::size_t position;
};

std::size_t ReadImage(void* out, std::size_t size, std::size_t count, void* source) {
    auto* image = static_cast<MemoryImage*>(source);
    if (size == 0)
        return 0;
    const std::size_t items = std::min(count, (image->size - image->position) / size);
    std::memcpy(out, image->data + image->position, items * size);
    image->position += items * size;
    return items;
}

int SeekImage(void* source, ogg_int64_t offset, int whence) {
    auto* image = static_cast<MemoryImage*>(source);
    const std::int64_t base = whence == SEEK_SET   ? 0
                              : whence == SEEK_CUR ? static_cast<std::int64_t>(image->position)
                                                   : static_cast<std::int64_t>(image->size);
    image->position = static_cast<std::size_t>(std::clamp<std::int64_t>(base + offset, 0, image->size));
    return 0;
}

long TellImage(void* source) {
    return static_cast<long>(static_cast<MemoryImage*>(source)->position);
}

void BM_BareOvRead(benchmark::State& state) {
    const std::vector<char>& image = OggImage();
    std::vector<char> pcm(std::size_t{kSeconds} * kRate * 4 + 8192);
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        MemoryImage source{image.data(), image.size(), 0};
        OggVorbis_File file;
        const ov_callbacks callbacks{ReadImage, SeekImage, nullptr, TellImage};
        if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) != 0) {
            state.SkipWithError("ov_open failed");
            return;
        }
        std::size_t done = 0;
        int section = 0;
        for (;;) {
            const long got =
                ov_read(&file, pcm.data() + done,
                        static_cast<int>(std::min<std::size_t>(4096, pcm.size() - done)), 0, 2, 1, &section);
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        ov_clear(&file);
        benchmark::DoNotOptimize(pcm.data());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    }
}

// Keeps the time of every repetition of each case.
class CCollector : public benchmark::ConsoleReporter {
public:
    CCollector() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Median(const std::string& name) {
        std::vector<double> values = m_times[name];
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> m_times;
};

}  // namespace

BENCHMARK(BM_StreamedFills)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(9);
BENCHMARK(BM_BareOvRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(9);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const double ours = collector.Median("BM_StreamedFills");
    const double bare = collector.Median("BM_BareOvRead");
    if (ours <= 0.0 || bare <= 0.0)
        return 1;
    std::printf(
        "stream_ogg_60s  ours %.1f ms  bare ov_read %.1f ms  longest fill %.2f ms of 500 ms  ratio=%.2f\n",
        ours, bare, g_longestFillMs, ours / bare);
    return 0;
}
