// The pixel operations on a 1920 × 1080 frame, each beside a bare baseline:
// a row-by-row memcpy for the copies, a plain store loop for the fill, and
// straightforward per-pixel loops of the same formulas for the blends, the
// area average and the blur. Cases come in pairs NAME/ours and NAME/baseline;
// compare.sh prints their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "platform/system/heap_pages.h"

namespace {

// The program sets its heap up first thing (app/main.cpp), and so does this
// run: big pixel buffers then come from the heap's own pages, reused from one
// picture to the next, instead of maps of their own that fault in again (and
// are cleared by the kernel) each time. Both sides share it.
[[maybe_unused]] const bool kHeapPrepared = platform::system::PrepareHeapForLargeBlocks();

// At four bytes a pixel a row is 7680 bytes and a frame about 8.3 MB.
constexpr int kW = 1920, kH = 1080;
constexpr int kBlurRadius = 4;

// Surfaces are given back through Release(), not delete, so the smart pointer needs its own
// deleter.
struct SurfaceDeleter {
    void operator()(ISurface* surface) const { surface->Release(); }
};
using SurfacePtr = std::unique_ptr<ISurface, SurfaceDeleter>;

// One set of surfaces serves all cases. Most of them write into dst, so a case starts from
// whatever the one before left there.
struct Frames {
    graph::CGraph graph;
    SurfacePtr src, dst, opaque;  // opaque: a target without alpha
    Frames() {
        surfacefactory::CSurfaceFactory* factory = new surfacefactory::CSurfaceFactory();
        src.reset(factory->CreateColourAlpha(kW, kH, 32));
        dst.reset(factory->CreateColourAlpha(kW, kH, 32));
        opaque.reset(factory->CreateColour(kW, kH, 32));
        // The factory is needed just for creation; the surfaces are held by their own pointers
        // from here on.
        factory->Release();
        // The fixed seed gives the same bytes on each run. Alpha is random too, so the alpha
        // blends meet the whole range from 0 to 255.
        std::mt19937 rnd(1);
        for (ISurface* s : {src.get(), dst.get(), opaque.get()})
            for (int y = 0; y < kH; ++y)
                for (int i = 0; i < kW * 4; ++i)
                    s->GetPixelAddress(0, y)[i] = std::uint8_t(rnd());
    }
};

Frames& Get() {
    static Frames frames;
    return frames;
}

// Row by row through the surfaces, as any caller of ISurface works.
template <typename Fn>
void Rows(ISurface* d, ISurface* s, Fn fn) {
    // The address is asked for on each row, so no assumption is made about the distance between
    // rows.
    for (int y = 0; y < kH; ++y)
        fn(d->GetPixelAddress(0, y), s->GetPixelAddress(0, y));
}

template <typename Fn>
void Loop(benchmark::State& state, Fn fn) {
    for (auto _ : state) {
        fn();
        // Makes the compiler treat the written pixels as observed; otherwise it could drop or
        // merge stores that nothing reads.
        benchmark::ClobberMemory();
    }
}

// --- copies and fills --------------------------------------------------------

void CopyRect_ours(benchmark::State& st) {
    Frames& f = Get();
    Loop(st, [&] { f.graph.CopyRect(f.dst.get(), 0, 0, f.src.get(), 0, 0, kW, kH); });
}
void CopyRect_baseline(benchmark::State& st) {
    Frames& f = Get();
    Loop(st, [&] {
        Rows(f.dst.get(), f.src.get(), [](std::uint8_t* d, std::uint8_t* s) { std::memcpy(d, s, kW * 4); });
    });
}

void CopyRGB_ours(benchmark::State& st) {
    Frames& f = Get();
    Loop(st, [&] { f.graph.CopyRGB(f.dst.get(), 0, 0, f.src.get(), 0, 0, kW, kH); });
}
void CopyRGB_baseline(benchmark::State& st) {
    // The mark for the RGB copy is the plain whole-row copy, which moves the alpha byte as well.
    CopyRect_baseline(st);
}

void CopyRGBNoAlpha_ours(benchmark::State& st) {
    Frames& f = Get();
    Loop(st, [&] { f.graph.CopyRGB(f.opaque.get(), 0, 0, f.src.get(), 0, 0, kW, kH); });
}
void CopyRGBNoAlpha_baseline(benchmark::State& st) {
    Frames& f = Get();
    Loop(st, [&] {
        Rows(f.opaque.get(), f.src.get(),
             [](std::uint8_t* d, std::uint8_t* s) { std::memcpy(d, s, kW * 4); });
    });
}

void FillRect_ours(benchmark::State& st) {
    Frames& f = Get();
    Loop(st, [&] { f.graph.FillRect(f.dst.get(), 0, 0, kW, kH, 10, 20, 30, 40); });
}
void FillRect_baseline(benchmark::State& st) {
    Frames& f = Get();
    // The same colour as the engine's arguments, packed as one ARGB word: 0x28 = 40 alpha, 0x0A =
    // 10 red, 0x14 = 20 green, 0x1E = 30 blue.
    const std::uint32_t value = 0x280A141Eu;
    Loop(st, [&] {
        for (int y = 0; y < kH; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(f.dst->GetPixelAddress(0, y));
            for (int x = 0; x < kW; ++x)
                row[x] = value;
        }
    });
}

// --- blends ------------------------------------------------------------------

void BlendByRate_ours(benchmark::State& st) {
    Frames& f = Get();
    Loop(st, [&] { f.graph.BlendByRate(f.dst.get(), 0, 0, f.src.get(), 0, 0, kW, kH, 100); });
}
void BlendByRate_baseline(benchmark::State& st) {
    Frames& f = Get();
    const int rate = 100;
    Loop(st, [&] {
        Rows(f.dst.get(), f.src.get(), [&](std::uint8_t* d, std::uint8_t* s) {
            // Each product is divided and truncated on its own, so two equal inputs can lose one:
            // 254 and 254 give 99 + 154 = 253. The alpha byte at i + 3 is left as it was.
            for (int i = 0; i < kW * 4; i += 4)
                for (int c = 0; c < 3; ++c)
                    d[i + c] = std::uint8_t(rate * s[i + c] / 255 + (255 - rate) * d[i + c] / 255);
        });
    });
}

void BlendBySourceAlpha_ours(benchmark::State& st) {
    Frames& f = Get();
    Loop(st, [&] { f.graph.BlendBySourceAlpha(f.dst.get(), 0, 0, f.src.get(), 0, 0, kW, kH); });
}
void BlendBySourceAlpha_baseline(benchmark::State& st) {
    Frames& f = Get();
    Loop(st, [&] {
        Rows(f.dst.get(), f.src.get(), [&](std::uint8_t* d, std::uint8_t* s) {
            for (int i = 0; i < kW * 4; i += 4) {
                // The shift by 8 divides by 256 while alpha ends at 255, so an opaque source
                // doesn't quite replace the target: from 0 towards 255 gives 65025 >> 8 = 254.
                // Negative differences round down, so from 255 towards 0 reaches 0.
                const int a = s[i + 3];
                for (int c = 0; c < 3; ++c)
                    d[i + c] = std::uint8_t(d[i + c] + ((a * (s[i + c] - d[i + c])) >> 8));
            }
        });
    });
}

void BlendBySourceAlphaNoAlpha_ours(benchmark::State& st) {
    Frames& f = Get();
    Loop(st, [&] { f.graph.BlendBySourceAlpha(f.opaque.get(), 0, 0, f.src.get(), 0, 0, kW, kH); });
}
void BlendBySourceAlphaNoAlpha_baseline(benchmark::State& st) {
    Frames& f = Get();
    Loop(st, [&] {
        Rows(f.opaque.get(), f.src.get(), [&](std::uint8_t* d, std::uint8_t* s) {
            for (int i = 0; i < kW * 4; i += 4) {
                // Alpha is halved to 0..127 and paired with a shift by 7. Alpha 1 becomes 0 and
                // changes nothing; alpha 255 over a target of 0 and a source of 255 gives 255 *
                // 127 >> 7 = 253. The fourth byte is blended as well, unlike in the case above.
                const int half = s[i + 3] >> 1;
                for (int c = 0; c < 4; ++c)
                    d[i + c] = std::uint8_t(d[i + c] + (((s[i + c] - d[i + c]) * half) >> 7));
            }
        });
    });
}

void Multiply_ours(benchmark::State& st) {
    Frames& f = Get();
    Loop(st, [&] { f.graph.Multiply(f.dst.get(), 0, 0, f.src.get(), 0, 0, kW, kH); });
}
void Multiply_baseline(benchmark::State& st) {
    Frames& f = Get();
    Loop(st, [&] {
        Rows(f.dst.get(), f.src.get(), [&](std::uint8_t* d, std::uint8_t* s) {
            // 255 leaves the target unchanged and other factors darken it: 200 * 100 / 255 = 78.
            // As the result is the next round's input, dst grows darker while the case runs.
            for (int i = 0; i < kW * 4; i += 4)
                for (int c = 0; c < 3; ++c)
                    d[i + c] = std::uint8_t(d[i + c] * s[i + c] / 255);
        });
    });
}

// --- area average to a quarter -------------------------------------------------

constexpr int kQW = kW / 4, kQH = kH / 4;

void ResizeAreaAverage_ours(benchmark::State& st) {
    Frames& f = Get();
    Loop(st, [&] { f.graph.ResizeAreaAverage(f.dst.get(), 0, 0, kQW, kQH, f.src.get(), 0, 0, kW, kH); });
}
void ResizeAreaAverage_baseline(benchmark::State& st) {
    Frames& f = Get();
    // Both grids are put on one integer scale: target row i covers i * sh to (i + 1) * sh, and
    // source row l covers l * dh to (l + 1) * dh. Partial coverage then needs no fractions.
    const std::int64_t sw = kW, sh = kH, dw = kQW, dh = kQH;
    // The length shared by two intervals, or 0 when they don't meet.
    auto overlap = [](std::int64_t lo1, std::int64_t hi1, std::int64_t lo2, std::int64_t hi2) {
        return std::max<std::int64_t>(0, std::min(hi1, hi2) - std::max(lo1, lo2));
    };
    Loop(st, [&] {
        for (std::int64_t i = 0; i < dh; ++i) {
            std::uint8_t* d = f.dst->GetPixelAddress(0, int(i));
            for (std::int64_t j = 0; j < dw; ++j) {
                std::int64_t sum[3] = {0, 0, 0};
                // The upper bound is inclusive and may take in a row that merely touches the
                // target: row 1 visits 4 to 8, and row 8 gets weight 0. The clamp to sh - 1
                // matters at the end, where (i + 1) * sh / dh is 1080, one past the last row.
                for (std::int64_t l = i * sh / dh; l <= std::min((i + 1) * sh / dh, sh - 1); ++l) {
                    const std::int64_t wy = overlap(i * sh, (i + 1) * sh, l * dh, (l + 1) * dh);
                    const std::uint8_t* s = f.src->GetPixelAddress(0, int(l));
                    for (std::int64_t k = j * sw / dw; k <= std::min((j + 1) * sw / dw, sw - 1); ++k) {
                        const std::int64_t weight = wy * overlap(j * sw, (j + 1) * sw, k * dw, (k + 1) * dw);
                        for (int c = 0; c < 3; ++c)
                            sum[c] += weight * s[k * 4 + c];
                    }
                }
                // The weights of one target pixel add up to sw * sh, so this division gives the
                // average. Here 16 source pixels weigh 270 * 480 = 129600 each, together 2073600 =
                // 1920 * 1080.
                for (int c = 0; c < 3; ++c)
                    d[j * 4 + c] = std::uint8_t(sum[c] / (sw * sh));
            }
        }
    });
}

// --- horizontal box blur ---------------------------------------------------------

void BoxBlur_ours(benchmark::State& st) {
    Frames& f = Get();
    Loop(st, [&] { f.graph.BoxBlur(f.dst.get(), 0, 0, f.src.get(), 0, 0, kW, kH, kBlurRadius); });
}
void BoxBlur_baseline(benchmark::State& st) {
    Frames& f = Get();
    const int r = kBlurRadius;
    Loop(st, [&] {
        Rows(f.dst.get(), f.src.get(), [&](std::uint8_t* d, std::uint8_t* s) {
            for (int x = 0; x < kW; ++x)
                for (int c = 0; c < 3; ++c) {
                    int sum = 0;
                    // Positions past an edge repeat the edge pixel, so the divisor stays at 2 * 4
                    // + 1 = 9. At x = 0 pixel 0 is counted five times, then pixels 1 to 4 once
                    // each.
                    for (int k = -r; k <= r; ++k)
                        sum += s[std::clamp(x + k, 0, kW - 1) * 4 + c];
                    d[x * 4 + c] = std::uint8_t(sum / (2 * r + 1));
                }
        });
    });
}

// NAME is both pasted into the function names and turned into the label, so NAME_ours and
// NAME_baseline must both exist. The last statement has no semicolon; the use supplies it.
#define PAIR(NAME)                                                              \
    BENCHMARK(NAME##_ours)->Name(#NAME "/ours")->Unit(benchmark::kMicrosecond); \
    BENCHMARK(NAME##_baseline)->Name(#NAME "/baseline")->Unit(benchmark::kMicrosecond)

PAIR(CopyRect);
PAIR(CopyRGB);
PAIR(CopyRGBNoAlpha);
PAIR(FillRect);
PAIR(BlendByRate);
PAIR(BlendBySourceAlpha);
PAIR(BlendBySourceAlphaNoAlpha);
PAIR(Multiply);
PAIR(ResizeAreaAverage);
PAIR(BoxBlur);

}  // namespace
