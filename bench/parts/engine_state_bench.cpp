// The whole-state image of the parts engine with 2,000 parts: save (image
// written and packed) and load (unpacked and read back into the engine),
// each beside zlib deflating or inflating the same image bytes in the same
// run. The parts carry the test-only parts view (no sprites), so the figures
// are the engine's own image walk plus the packing.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/gui_engine.h"
#include "parts/storage/script_array_image.h"
#include "parts/tests/gui_fixture.h"

namespace {

using namespace partsengine;

// Builds one parts engine with a fixed mix of parts and measures how long its state takes to go
// out to packed bytes and to come back. CSavedEngine does the filling; each benchmark saves it
// once untimed for a reference image, runs its own path through TimeMs, and then hands that image
// to BareMs, outside the timed loop, for the zlib figure. Report turns the two times into
// counters. The parts come from plain arithmetic on their numbers, so each run has the same ones
// to save.
constexpr int kParts = 2000;

class CSavedEngine {
public:
    CSavedEngine() {
        // The view kind has to be set before the loop below, where each part makes its view.
        m_fixture.UseFakePartsView();
        CGUIControllerStack& stack = m_engine.GetStack();
        stack.Init(nullptr, nullptr, nullptr, nullptr, nullptr);
        for (int i = 1; i <= kParts; ++i) {
            // Pushes a controller at i = 1, 501, 1001 and 1501, before the part of that number is
            // fetched.
            if (i % 500 == 1)
                stack.PushController(stack.AllocateNumber(), -1);
            CGUIComponent* part = stack.Get(i);
            part->MakePartsView();
            CGUIModel& model = part->GetModel();
            model.m_x = static_cast<float>((i * 37) % 800);
            model.m_y = static_cast<float>((i * 53) % 600);
            model.m_z = (i * 7) % 100;
            // Links parts into chains of five: 1 has no parent, 2 hangs from 1, up to 5 from 4,
            // and 6 starts afresh. A chain never crosses a controller push, since 500 is a
            // multiple of 5.
            if ((i - 1) % 5 != 0)
                part->SetParent(i - 1);
            if (i % 10 == 0)
                model.m_shakeXList.Add(CMotionDataInt(4, 0, 0, 90, ""));
            if (i % 100 == 0)
                part->OnClick(nullptr, i, i, 1);
        }
    }

    // On failure the caller's image is left as it was; on success it is replaced whole.
    bool SaveImage(std::vector<std::uint8_t>& image) {
        fileimage::CFileImageMaker writer;
        if (!m_engine.SaveStateImage(writer, false))
            return false;
        image = writer.GetVector();
        return true;
    }

    CGUIEngine& Engine() { return m_engine; }

private:
    // Declared before the engine, so it is set up first and torn down after the engine is gone.
    partstest::CGUIFixture m_fixture{false};
    CGUIEngine m_engine;
};

// Mean wall-clock milliseconds a round, counted here and not taken from the library; the floor of
// 1 avoids dividing by zero when no round ran.
template <typename Body>
double TimeMs(benchmark::State& state, Body body) {
    std::int64_t rounds = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
        ++rounds;
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / static_cast<double>(std::max<std::int64_t>(rounds, 1));
}

// zlib alone on the same bytes, at the level packing uses.
double BareMs(const std::vector<std::uint8_t>& image, bool inflate) {
    uLongf bound = compressBound(static_cast<uLong>(image.size()));
    std::vector<Bytef> packed(bound);
    // bound goes in as the buffer's capacity and comes out as the packed length, which the resize
    // then cuts to.
    compress2(packed.data(), &bound, image.data(), static_cast<uLong>(image.size()), Z_DEFAULT_COMPRESSION);
    packed.resize(bound);
    std::vector<Bytef> out(image.size());
    constexpr int kRounds = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
        if (inflate) {
            uLongf size = static_cast<uLongf>(out.size());
            uncompress(out.data(), &size, packed.data(), static_cast<uLong>(packed.size()));
        } else {
            uLongf size = compressBound(static_cast<uLong>(image.size()));
            // A fresh buffer each round, as the timed save also packs into a new vector.
            std::vector<Bytef> again(size);
            compress2(again.data(), &size, image.data(), static_cast<uLong>(image.size()),
                      Z_DEFAULT_COMPRESSION);
            benchmark::DoNotOptimize(again.data());
        }
        benchmark::DoNotOptimize(out.data());
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kRounds;
}

void Report(benchmark::State& state, double ours, double bare, std::size_t bytes) {
    state.counters["ms"] = ours;
    state.counters["zlib_ms"] = bare;
    state.counters["image_bytes"] = static_cast<double>(bytes);
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}

void BM_EngineStateSave(benchmark::State& state) {
    CSavedEngine saved;
    std::vector<std::uint8_t> image;
    if (!saved.SaveImage(image)) {
        state.SkipWithError("save failed");
        return;
    }
    const double ours = TimeMs(state, [&] {
        std::vector<std::uint8_t> written;
        std::vector<std::uint8_t> packed;
        if (!saved.SaveImage(written) || !PackImage(written, packed))
            state.SkipWithError("save failed");
        benchmark::DoNotOptimize(packed.data());
    });
    Report(state, ours, BareMs(image, false), image.size());
}

void BM_EngineStateLoad(benchmark::State& state) {
    CSavedEngine saved;
    std::vector<std::uint8_t> image;
    std::vector<std::uint8_t> packed;
    if (!saved.SaveImage(image) || !PackImage(image, packed)) {
        state.SkipWithError("save failed");
        return;
    }
    // Loads into the engine that already holds these parts, not an empty one, and unpacking counts
    // in the time.
    const double ours = TimeMs(state, [&] {
        std::vector<std::uint8_t> unpacked;
        if (!UnpackImage(packed.data(), packed.size(), unpacked))
            state.SkipWithError("unpack failed");
        fileimage::CFileImageAnalyser imageReader(unpacked);
        if (!saved.Engine().LoadStateImage(imageReader))
            state.SkipWithError("load failed");
    });
    Report(state, ours, BareMs(image, true), image.size());
}

BENCHMARK(BM_EngineStateSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineStateLoad)->Unit(benchmark::kMillisecond);

}  // namespace
