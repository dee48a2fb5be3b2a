// flat_load: parsing a ".flat" animation of about 2 MB (200 graphic layers
// of 600 frames in a packed main timeline, eight PNG images) beside the bare
// work inside it: inflating the timeline body with zlib and decoding the
// eight images with the same decoder. Rounds of both alternate in one run;
// the medians of their processor times are reported with
// ratio=ours/baseline.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "foundation/app.h"
#include "graphics/decode_cg_interface.h"
#include "graphics/decodecg/decode_cg.h"
#include "graphics/surface_factory.h"
#include "parts/flat/flat_data.h"
#include "testing/flat_writer.h"
#include "testing/image_writers.h"
#include "testing/test_main_system.h"

namespace {

using namespace testsupport;

// With 600 frames each, the layers give the parser 200 x 600 = 120,000 graphic keys to read.
constexpr int kLayers = 200;
constexpr int kFrames = 600;
constexpr int kImages = 8;
// Odd, so the median is one measured round: index 21 / 2 = 10, the eleventh of the sorted times.
constexpr int kRounds = 21;

struct Animation {
    FlatBytes file;
    // Begins with the unpacked size in four bytes; the zlib stream follows.
    FlatBytes packedBody;  // the MTLC payload
    std::vector<FlatBytes> images;
};

// Gradients with a little seeded noise, so each run builds the same picture. The casts wrap at
// 256: for seed 7 and x = 127, 127 + 217 = 344 is stored as 88.
FlatBytes Picture(int seed) {
    constexpr int kSize = 128;
    FlatBytes samples(static_cast<std::size_t>(kSize * kSize * 4));
    const FlatBytes noise = RandomBytes(samples.size(), static_cast<std::uint32_t>(seed));
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const std::size_t at = static_cast<std::size_t>((y * kSize + x) * 4);
            samples[at] = static_cast<std::uint8_t>(x + seed * 31);
            samples[at + 1] = static_cast<std::uint8_t>(y * 2);
            samples[at + 2] = static_cast<std::uint8_t>((x ^ y) + (noise[at] & 7));
            samples[at + 3] = static_cast<std::uint8_t>(255 - (noise[at + 1] & 3));
        }
    }
    return WritePNG(kSize, kSize, 6, 8, samples);
}

// Keeps the packed body and the images beside the finished file, so the baseline works on the same
// bytes that went into the file.
Animation MakeAnimation() {
    Animation a;
    CFlatWriter w(7);
    w.AddHeader();
    std::vector<FlatEntry> entries;
    for (int i = 0; i < kImages; ++i) {
        a.images.push_back(Picture(i));
        entries.push_back(w.Image("image" + std::to_string(i), a.images.back(), i % 2));
    }
    w.AddLibrary(entries);
    FlatTimeLine timeLine;
    for (int layer = 0; layer < kLayers; ++layer) {
        // Layers share the pictures in turn: layer 9 shows image1, and each picture serves 25
        // layers.
        FlatLayer l = FlatGraphicLayer("image" + std::to_string(layer % kImages), 0, kFrames);
        for (int frame = 0; frame < kFrames; ++frame) {
            FlatGraphicKey& key = l.keys[static_cast<std::size_t>(frame)];
            const float t = static_cast<float>(frame) / kFrames;
            // Rounds to half units: 320.3 doubles to 640.6, rounds to 641 and gives 320.5. The
            // layer number shifts the phase, so layers follow different paths.
            key.x =
                std::round(2.0f * (320.0f + 200.0f * std::sin(t * 6.28f + static_cast<float>(layer)))) / 2.0f;
            // Where layer % 7 is 0 the cosine stays 1, so y stays at 390 for the whole layer.
            key.y =
                std::round(2.0f * (240.0f + 150.0f * std::cos(t * 3.14f * static_cast<float>(layer % 7)))) /
                2.0f;
            key.scaleX = 1.0f + 0.5f * t;
            key.scaleY = key.scaleX;
            key.rotation[2] = 360.0f * t;
            // Falls from 255 to 0 over 256 frames, then starts again: frame 255 gives 0, frame 256
            // gives 255.
            key.alpha = 255 - (frame % 256);
            key.originX = layer % 64;
        }
        timeLine.layers.push_back(std::move(l));
    }
    a.packedBody = w.Pack(w.TimeLineBody(timeLine));
    w.AddChunk("MTLC", a.packedBody);
    a.file = w.Build();
    return a;
}

// Takes a copy because sorting reorders it. The list must not be empty; an even count gives the
// upper of the two middle values.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The thread's processor time: both sides run on this thread, and the
// machine may be shared.
template <typename Body>
double TimeMs(Body body) {
    // Work the body hands to another thread would not be counted, nor is time spent waiting.
    const double start = ThreadCpuMs();
    body();
    return ThreadCpuMs() - start;
}

void FlatLoad(benchmark::State& state) {
    mainsystem::Create();
    testsupport::CTestMainSystem system;
    mainsystem::Register(&system);
    surfacefactory::Create();
    decodecg::Create();
    IDecodeCG2* decoder = decodecg::GetDecodeCG();
    // Built before the timed rounds, so writing and packing the file cost neither side anything.
    const Animation a = MakeAnimation();
    std::uint32_t unpacked = 0;
    // Copied out rather than read through a cast pointer, which could be misaligned.
    std::memcpy(&unpacked, a.packedBody.data(), 4);
    std::vector<double> ours;
    std::vector<double> bare;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            ours.push_back(TimeMs([&] {
                auto* data = new partsengine::CFlatData();
                // SkipWithError only marks the run as failed and does not leave the lambda, so the
                // release below still runs.
                if (!data->Parse(a.file.data(), static_cast<std::int64_t>(a.file.size())))
                    state.SkipWithError("the animation does not parse");
                data->Release();
            }));
            bare.push_back(TimeMs([&] {
                // Plain new[] leaves the buffer unfilled; std::make_unique would zero it and add
                // that time to the baseline.
                std::unique_ptr<Bytef[]> body(new Bytef[unpacked]);
                // Goes in as the buffer's capacity and comes back as the inflated length.
                uLongf size = unpacked;
                if (uncompress(body.get(), &size, a.packedBody.data() + 4,
                               static_cast<uLong>(a.packedBody.size() - 4)) != Z_OK)
                    state.SkipWithError("the body does not inflate");
                // Keeps the compiler from treating the inflated bytes as unused.
                benchmark::DoNotOptimize(body.get());
                for (const FlatBytes& image : a.images) {
                    ICGSurface* surface = decoder->Decode(image.data(), static_cast<int>(image.size()));
                    if (!surface)
                        state.SkipWithError("an image does not decode");
                    else
                        surface->Release();
                }
            }));
        }
    }
    const double oursMs = Median(ours);
    const double bareMs = Median(bare);
    state.counters["ms"] = oursMs;
    state.counters["baseline_ms"] = bareMs;
    state.counters["file_bytes"] = static_cast<double>(a.file.size());
    state.counters["body_bytes"] = static_cast<double>(unpacked);
    state.counters["packed_body_bytes"] = static_cast<double>(a.packedBody.size());
    state.counters["ratio"] = bareMs > 0 ? oursMs / bareMs : 0;
    // Given back before the decoder service goes; the services then end in reverse order of
    // creation, while the registered system is still alive.
    decoder->Release();
    decodecg::Destroy();
    surfacefactory::Destroy();
    mainsystem::Destroy();
}

// Initialising this pointer registers the benchmark before main runs. One iteration is enough, as
// the rounds repeat inside it.
const auto* g_flatLoad =
    benchmark::RegisterBenchmark("flat_load", FlatLoad) -> Iterations(1) -> Unit(benchmark::kMillisecond);

}  // namespace
