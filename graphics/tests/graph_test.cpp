/*
 * Runs the IGraph pixel operations on random surfaces with random arguments and demands the same
 * bytes as the reference loops. Each entry of kSlots pairs a call with its formula, and
 * GraphSlotTest takes one entry, an acceleration setting and a target with or without alpha. A
 * trial draws arguments, puts the same random pixels into guarded surfaces and plain images, runs
 * both sides and compares. Some accelerated forms give other bytes than the plain ones, so Accel
 * tells the references what to expect on the processor at hand. The generator is seeded from the
 * test parameters, so a failing trial can be repeated.
 */
#include "graphics/graph.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <string>

#include "foundation/system/processor_features.h"
#include "graphics/surface_factory.h"
#include "graphics/tests/graph_reference.h"
#include "graphics/tests/guarded_surface.h"

namespace {

using graphtest::Accel;
using graphtest::Args;
using graphtest::GuardedSurface;
using graphtest::Image;
using graphtest::T;

using Run = void (*)(IGraph&, ISurface*, ISurface*, const Args&);
using Reference = void (*)(Image&, const Image&, const Args&, const Accel&);

// Both functions get the same Args and must have the same effect, run on surfaces and reference on
// images. The name becomes part of a test name, so it must be unique and free of spaces.
struct Slot {
    const char* name;
    Run run;
    Reference reference;
};

// Each slot's call and its reference loop.
const Slot kSlots[] = {
    {"CopyRGB",
     [](IGraph& g, ISurface* d, ISurface* s, const Args& a) {
         g.CopyRGB(d, a.dx, a.dy, s, a.sx, a.sy, a.w, a.h);
     },
     [](Image& d, const Image& s, const Args& a, const Accel& x) {
         // The accelerated copy takes the fourth byte along if the target has no alpha. The
         // reference has to follow, because the test compares that byte too.
         const int n = x.wholeCopy && !d.alpha ? 4 : 3;
         Paired(d, s, a, false, false,
                [&](std::uint8_t* p, const std::uint8_t* q) { std::copy(q, q + n, p); });
     }},
    {"CopyAlpha",
     [](IGraph& g, ISurface* d, ISurface* s, const Args& a) {
         g.CopyAlpha(d, a.dx, a.dy, s, a.sx, a.sy, a.w, a.h);
     },
     [](Image& d, const Image& s, const Args& a, const Accel&) {
         Paired(d, s, a, false, false, [](std::uint8_t* p, const std::uint8_t* q) { p[3] = q[3]; });
     }},
    {"BlendByRate",
     [](IGraph& g, ISurface* d, ISurface* s, const Args& a) {
         g.BlendByRate(d, a.dx, a.dy, s, a.sx, a.sy, a.w, a.h, a.rate);
     },
     [](Image& d, const Image& s, const Args& a, const Accel&) {
         // The rate counts modulo 256, and RandomArgs draws beyond that range: 600 acts as 88 and
         // -300 as 212.
         const int rate = a.rate & 255;
         Paired(d, s, a, false, false, [&](std::uint8_t* p, const std::uint8_t* q) {
             for (int c = 0; c < 3; ++c)
                 p[c] = std::uint8_t(T(rate, q[c]) + T(255 - rate, p[c]));
         });
     }},
    {"AddSaturate",
     [](IGraph& g, ISurface* d, ISurface* s, const Args& a) {
         g.AddSaturate(d, a.dx, a.dy, s, a.sx, a.sy, a.w, a.h);
     },
     [](Image& d, const Image& s, const Args& a, const Accel&) {
         Paired(d, s, a, false, false, [](std::uint8_t* p, const std::uint8_t* q) {
             // The sum is formed in int, so 200 + 100 is limited to 255 instead of wrapping to 44.
             for (int c = 0; c < 3; ++c)
                 p[c] = std::uint8_t(std::min(p[c] + q[c], 255));
         });
     }},
    {"BlendBySourceAlpha",
     [](IGraph& g, ISurface* d, ISurface* s, const Args& a) {
         g.BlendBySourceAlpha(d, a.dx, a.dy, s, a.sx, a.sy, a.w, a.h);
     },
     [](Image& d, const Image& s, const Args& a, const Accel& x) {
         // The halved form drops the lowest bit of alpha and blends all four bytes, the alpha byte
         // included. Alpha 1 then changes nothing, and a blend from 0 to 255 at alpha 255 ends at
         // 253, against 254 in the plain form.
         const bool half = x.halfAlpha && !d.alpha;
         Paired(d, s, a, false, false, [&](std::uint8_t* p, const std::uint8_t* q) {
             // The difference may be negative, and the right shift then rounds down: in the plain
             // form 10 blended towards 0 at alpha 1 gives 9, because -10 >> 8 is -1.
             const int alpha = q[3];
             if (half)
                 for (int c = 0; c < 4; ++c)
                     p[c] = std::uint8_t(p[c] + (((q[c] - p[c]) * (alpha >> 1)) >> 7));
             else
                 for (int c = 0; c < 3; ++c)
                     p[c] = std::uint8_t(p[c] + ((alpha * (q[c] - p[c])) >> 8));
         });
     }},
    {"BlendColourBySourceAlpha",
     [](IGraph& g, ISurface* d, ISurface* s, const Args& a) {
         g.BlendColourBySourceAlpha(d, a.dx, a.dy, s, a.sx, a.sy, a.w, a.h, a.r, a.g, a.b);
     },
     [](Image& d, const Image& s, const Args& a, const Accel&) {
         // Pixel bytes run blue, green, red, so the colour is laid out in that order. Of the
         // source only the alpha is read.
         const int colour[3] = {a.b & 255, a.g & 255, a.r & 255};
         Paired(d, s, a, false, false, [&](std::uint8_t* p, const std::uint8_t* q) {
             const int alpha = q[3];
             // Alpha 0 skips the loop and 255 takes the colour as it is. The general formula would
             // agree at both ends, since T(255, p) is p and T(0, p) is 0.
             for (int c = 0; c < 3 && alpha != 0; ++c)
                 p[c] = std::uint8_t(alpha == 255 ? colour[c] : T(255 - alpha, p[c]) + T(colour[c], alpha));
         });
     }},
    {"Multiply",
     [](IGraph& g, ISurface* d, ISurface* s, const Args& a) {
         g.Multiply(d, a.dx, a.dy, s, a.sx, a.sy, a.w, a.h);
     },
     [](Image& d, const Image& s, const Args& a, const Accel&) {
         Paired(d, s, a, false, false, [](std::uint8_t* p, const std::uint8_t* q) {
             // The product is scaled back by 255 with the fraction dropped: 200 and 100 give 78.
             for (int c = 0; c < 3; ++c)
                 p[c] = std::uint8_t(T(p[c], q[c]));
         });
     }},
    {"FillRGB",
     [](IGraph& g, ISurface* d, ISurface*, const Args& a) {
         g.FillRGB(d, a.dx, a.dy, a.w, a.h, a.r, a.g, a.b);
     },
     [](Image& d, const Image&, const Args& a, const Accel& x) {
         // The accelerated fill sets the fourth byte to 255, but only in a target without alpha;
         // otherwise that byte is kept.
         const bool whole = x.wholeCopy && !d.alpha;
         Solo(d, a, [&](std::uint8_t* p) {
             // Colours are cut to a byte and not limited to its range: 300 becomes 44 and -20
             // becomes 236.
             p[0] = std::uint8_t(a.b), p[1] = std::uint8_t(a.g), p[2] = std::uint8_t(a.r);
             if (whole)
                 p[3] = 255;
         });
     }},
    {"FillAlpha",
     [](IGraph& g, ISurface* d, ISurface*, const Args& a) { g.FillAlpha(d, a.dx, a.dy, a.w, a.h, a.a); },
     [](Image& d, const Image&, const Args& a, const Accel&) {
         Solo(d, a, [&](std::uint8_t* p) { p[3] = std::uint8_t(a.a); });
     }},
    {"BlendColourByRate",
     [](IGraph& g, ISurface* d, ISurface*, const Args& a) {
         g.BlendColourByRate(d, a.dx, a.dy, a.w, a.h, a.r, a.g, a.b, a.rate);
     },
     [](Image& d, const Image&, const Args& a, const Accel&) {
         // The same mix as BlendByRate with a constant colour as source. The colour is masked
         // first, because T must get values from 0 to 255: 1000 acts as 232.
         const int rate = a.rate & 255, colour[3] = {a.b & 255, a.g & 255, a.r & 255};
         Solo(d, a, [&](std::uint8_t* p) {
             for (int c = 0; c < 3; ++c)
                 p[c] = std::uint8_t(T(rate, colour[c]) + T(255 - rate, p[c]));
         });
     }},
    {"StretchCopy",
     [](IGraph& g, ISurface* d, ISurface* s, const Args& a) {
         // The target rectangle is in integers and the source in floats. StretchCopyRGBA takes the
         // same arguments but also copies alpha and has the exact path for whole multiples.
         g.StretchCopy(d, a.dx, a.dy, a.dw, a.dh, s, a.fsx, a.fsy, a.fsw, a.fsh);
     },
     [](Image& d, const Image& s, const Args& a, const Accel&) { graphtest::RefStretch(d, s, a, false); }},
    {"ResizeAreaAverage",
     [](IGraph& g, ISurface* d, ISurface* s, const Args& a) {
         // Leaves the target's alpha alone, which is the one difference from ResizeAreaAverage2 in
         // the reference.
         g.ResizeAreaAverage(d, a.dx, a.dy, a.dw, a.dh, s, a.sx, a.sy, a.sw, a.sh);
     },
     [](Image& d, const Image& s, const Args& a, const Accel&) { graphtest::RefResizeArea(d, s, a, false); }},
    {"ResizeAreaAverage2",
     [](IGraph& g, ISurface* d, ISurface* s, const Args& a) {
         g.ResizeAreaAverage2(d, a.dx, a.dy, a.dw, a.dh, s, a.sx, a.sy, a.sw, a.sh);
     },
     [](Image& d, const Image& s, const Args& a, const Accel&) { graphtest::RefResizeArea(d, s, a, true); }},
    {"CopyRGBMirrorX",
     [](IGraph& g, ISurface* d, ISurface* s, const Args& a) {
         g.CopyRGBMirrorX(d, a.dx, a.dy, s, a.sx, a.sy, a.w, a.h);
     },
     [](Image& d, const Image& s, const Args& a, const Accel&) {
         // Moves three bytes and keeps the target's alpha; CopyAlphaMirrorX is the counterpart for
         // the fourth byte.
         Paired(d, s, a, true, false, [](std::uint8_t* p, const std::uint8_t* q) { std::copy(q, q + 3, p); });
     }},
    {"CopyRGBMirrorY",
     [](IGraph& g, ISurface* d, ISurface* s, const Args& a) {
         g.CopyRGBMirrorY(d, a.dx, a.dy, s, a.sx, a.sy, a.w, a.h);
     },
     [](Image& d, const Image& s, const Args& a, const Accel&) {
         Paired(d, s, a, false, true, [](std::uint8_t* p, const std::uint8_t* q) { std::copy(q, q + 3, p); });
     }},
    {"CopyAlphaMirrorX",
     [](IGraph& g, ISurface* d, ISurface* s, const Args& a) {
         g.CopyAlphaMirrorX(d, a.dx, a.dy, s, a.sx, a.sy, a.w, a.h);
     },
     [](Image& d, const Image& s, const Args& a, const Accel&) {
         Paired(d, s, a, true, false, [](std::uint8_t* p, const std::uint8_t* q) { p[3] = q[3]; });
     }},
    {"CopyAlphaMirrorY",
     [](IGraph& g, ISurface* d, ISurface* s, const Args& a) {
         g.CopyAlphaMirrorY(d, a.dx, a.dy, s, a.sx, a.sy, a.w, a.h);
     },
     [](Image& d, const Image& s, const Args& a, const Accel&) {
         Paired(d, s, a, false, true, [](std::uint8_t* p, const std::uint8_t* q) { p[3] = q[3]; });
     }},
    {"BoxBlur",
     [](IGraph& g, ISurface* d, ISurface* s, const Args& a) {
         // This blur runs along rows and BoxBlur2 along columns, so their references differ only
         // in the last flag.
         g.BoxBlur(d, a.dx, a.dy, s, a.sx, a.sy, a.w, a.h, a.radius);
     },
     [](Image& d, const Image& s, const Args& a, const Accel&) { graphtest::RefBlur(d, s, a, false); }},
    {"BoxBlur2",
     [](IGraph& g, ISurface* d, ISurface* s, const Args& a) {
         g.BoxBlur2(d, a.dx, a.dy, s, a.sx, a.sy, a.w, a.h, a.radius);
     },
     [](Image& d, const Image& s, const Args& a, const Accel&) { graphtest::RefBlur(d, s, a, true); }},
    {"CopyRect",
     [](IGraph& g, ISurface* d, ISurface* s, const Args& a) {
         g.CopyRect(d, a.dx, a.dy, s, a.sx, a.sy, a.w, a.h);
     },
     [](Image& d, const Image& s, const Args& a, const Accel&) {
         // Copies four bytes in every case, so unlike CopyRGB it needs no look at Accel or at the
         // target's alpha.
         Paired(d, s, a, false, false,
                [](std::uint8_t* p, const std::uint8_t* q) { std::copy(q, q + 4, p); });
     }},
    {"FillRect",
     [](IGraph& g, ISurface* d, ISurface*, const Args& a) {
         g.FillRect(d, a.dx, a.dy, a.w, a.h, a.r, a.g, a.b, a.a);
     },
     [](Image& d, const Image&, const Args& a, const Accel&) {
         Solo(d, a, [&](std::uint8_t* p) {
             p[0] = std::uint8_t(a.b), p[1] = std::uint8_t(a.g), p[2] = std::uint8_t(a.r),
             p[3] = std::uint8_t(a.a);
         });
     }},
    {"StretchCopyRGBA",
     [](IGraph& g, ISurface* d, ISurface* s, const Args& a) {
         g.StretchCopyRGBA(d, a.dx, a.dy, a.dw, a.dh, s, a.fsx, a.fsy, a.fsw, a.fsh);
     },
     [](Image& d, const Image& s, const Args& a, const Accel&) { graphtest::RefStretch(d, s, a, true); }},
    {"StretchBilinear",
     [](IGraph& g, ISurface* d, ISurface* s, const Args& a) {
         g.StretchBilinear(d, a.fdx, a.fdy, a.fdw, a.fdh, s, a.fsx, a.fsy, a.fsw, a.fsh);
     },
     [](Image& d, const Image& s, const Args& a, const Accel&) { graphtest::RefBilinear(d, s, a); }},
};

// The target is narrower but taller than the source, so either surface can be the one that limits
// a rectangle. All sizes are odd, which leaves a remainder for code that handles pixels in groups.
constexpr int kDstW = 37, kDstH = 29, kSrcW = 41, kSrcH = 23;

// Random arguments: mostly rectangles inside both surfaces, the rest anywhere
// (partly or wholly outside either surface, empty or negative sizes).
Args RandomArgs(std::mt19937& rnd, bool inside) {
    // Both ends are included. The standard does not fix how the distributions turn generator
    // output into values, so the same seed may give other arguments with another library.
    auto range = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rnd); };
    Args a;
    if (inside) {
        a.w = range(1, std::min(kDstW, kSrcW));
        a.h = range(1, std::min(kDstH, kSrcH));
        a.dx = range(0, kDstW - a.w), a.dy = range(0, kDstH - a.h);
        a.sx = range(0, kSrcW - a.w), a.sy = range(0, kSrcH - a.h);
        a.dw = range(1, kDstW), a.dh = range(1, kDstH);
        // One dx has to suit both w and dw. The draw fits dw, and the remainder never raises it
        // but brings it down to kDstW - w at most: with w = 30 and dw = 10, a draw of 0 to 27
        // becomes 0 to 7, and 7 + 30 = 37.
        a.dx = range(0, kDstW - a.dw) % std::max(1, kDstW - a.w + 1);
        a.dy = range(0, kDstH - a.dh) % std::max(1, kDstH - a.h + 1);
        a.sw = range(1, kSrcW), a.sh = range(1, kSrcH);
        // sx is at most kSrcW - w, so at least one column is left and sw stays positive.
        if (a.sx + a.sw > kSrcW)
            a.sw = kSrcW - a.sx;
        if (a.sy + a.sh > kSrcH)
            a.sh = kSrcH - a.sy;
    } else {
        // The ranges pass the surfaces on both sides: a rectangle starting at -45 with a width of
        // up to 60 may end before the surface or inside it. Sizes of 0 and below must draw
        // nothing.
        a.w = range(-2, 60), a.h = range(-2, 50);
        a.dx = range(-45, kDstW + 3), a.dy = range(-35, kDstH + 3);
        a.sx = range(-45, kSrcW + 3), a.sy = range(-35, kSrcH + 3);
        a.dw = range(-1, 70), a.dh = range(-1, 50), a.sw = range(-1, 60), a.sh = range(-1, 40);
    }
    // Values outside 0 to 255 check that both sides reduce their arguments to a byte in the same
    // way.
    a.rate = range(-300, 600), a.r = range(-20, 300), a.g = range(0, 255), a.b = range(0, 1000),
    a.a = range(-5, 300);
    // -1 and 0 fall below the blur's lower limit, and 12 is above the upper one for lines shorter
    // than 26 pixels.
    a.radius = range(-1, 12);
    // The float source may stick out of the surface even if inside is true; the references limit
    // or skip such samples themselves.
    a.fsx = real(-4.0f, kSrcW), a.fsy = real(-4.0f, kSrcH), a.fsw = real(0.3f, 1.5f * kSrcW),
    a.fsh = real(0.3f, 1.5f * kSrcH);
    if (range(0, 3) == 0) {
        // The exact-multiple case of the nearest stretch.
        a.fsx = range(0, 1) * 0.5f, a.fsy = 0, a.fsw = kSrcW, a.fsh = kSrcH;
        // A factor of 1 on either axis fails the strict size test in RefStretch and takes the
        // fixed-point path. Even then the target is 41 columns wide, more than the surface's 37,
        // so these trials are clipped although inside may be true.
        a.dw = kSrcW * range(1, 3), a.dh = kSrcH * range(1, 3);
    }
    // Sizes start at 0.2, so some are cut to 0 and must draw nothing.
    a.fdx = real(inside ? 0.0f : -8.0f, kDstW - 1.0f), a.fdy = real(inside ? 0.0f : -8.0f, kDstH - 1.0f);
    a.fdw = real(0.2f, 50.0f), a.fdh = real(0.2f, 40.0f);
    return a;
}

std::vector<std::uint8_t> RandomPixels(std::mt19937& rnd, int w, int h) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = std::uint8_t(rnd());
    // Alphas of 0 and 255 take their own branches: make them common.
    for (std::size_t i = 3; i < px.size(); i += 4) {
        // About a quarter of the alphas become 0 and a quarter 255; the rest keep their random
        // byte.
        const unsigned pick = rnd() % 4;
        if (pick == 0)
            px[i] = 0;
        if (pick == 1)
            px[i] = 255;
    }
    return px;
}

using SlotParam = std::tuple<int, bool, bool>;  // slot, acceleration, destination has alpha

class GraphSlotTest : public ::testing::TestWithParam<SlotParam> {};

TEST_P(GraphSlotTest, MatchesReferenceLoopAndStaysInsideSurfaces) {
    const auto [slotIndex, accelerate, dstAlpha] = GetParam();
    const Slot& slot = kSlots[slotIndex];
    graph::CGraph graph;
    graph.SetAcceleration(accelerate);
    Accel accel;
    if (accelerate) {
        // The flags depend on the processor as well as on the parameter. Where the instruction
        // sets are absent, the accelerated run has to match the plain formulas.
        accel.wholeCopy = common::IsSSESupported() && common::IsSSE2Supported();
        // MMX with SSE is enough for the halved blend, but the whole-pixel copy needs SSE2.
        accel.halfAlpha = accel.wholeCopy || (common::IsMMXSupported() && common::IsSSESupported());
    }
    // slotIndex × 7 plus 0 to 3 differs for every parameter set, so each test has its own
    // sequence, whatever other tests ran before it.
    std::mt19937 rnd(1234u + slotIndex * 7u + (accelerate ? 1 : 0) + (dstAlpha ? 2 : 0));
    for (int trial = 0; trial < 60; ++trial) {
        // Two trials in three stay inside, 40 of the 60; the others may lie anywhere.
        const bool inside = trial % 3 != 2;
        const Args args = RandomArgs(rnd, inside);
        auto dst = std::make_unique<GuardedSurface>(kDstW, kDstH, true, dstAlpha, 1 + trial % 3, rnd);
        auto src = std::make_unique<GuardedSurface>(kSrcW, kSrcH, true, true, 3 - trial % 3, rnd);
        // Starts as the target's content before the call, and the reference then draws on it.
        // Pixels that the operation must leave alone are thus compared as well.
        Image expected{kDstW, kDstH, dstAlpha, RandomPixels(rnd, kDstW, kDstH)};
        const Image source{kSrcW, kSrcH, true, RandomPixels(rnd, kSrcW, kSrcH)};
        dst->SetPixels(expected.px);
        src->SetPixels(source.px);

        slot.run(graph, dst.get(), src.get(), args);
        // Reads from source and not from src, so nothing the component does to its surfaces can
        // affect the expected picture.
        slot.reference(expected, source, args, accel);

        const std::vector<std::uint8_t> actual = dst->Pixels();
        ASSERT_EQ(actual, expected.px)
            << slot.name << " trial " << trial << (inside ? " inside" : " anywhere") << " d(" << args.dx
            << "," << args.dy << ") s(" << args.sx << "," << args.sy << ") " << args.w << "x" << args.h;
        // A write outside the picture would not show in the pixel comparison, so the guards are
        // checked separately.
        ASSERT_TRUE(dst->GuardIntact()) << slot.name << " wrote outside dst, trial " << trial;
        ASSERT_TRUE(src->GuardIntact()) << slot.name << " wrote outside src, trial " << trial;
        ASSERT_EQ(src->Pixels(), source.px) << slot.name << " changed its source, trial " << trial;
    }
}

// The range follows the size of kSlots, so a new entry gets its four combinations of acceleration
// and target alpha without a change here.
INSTANTIATE_TEST_SUITE_P(Slots, GraphSlotTest,
                         ::testing::Combine(::testing::Range(0, int(std::size(kSlots))), ::testing::Bool(),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<SlotParam>& info) {
                             // Gives names such as CopyRGB_Accelerated_DstNoAlpha, which show the
                             // whole parameter set in a failure report.
                             return std::string(kSlots[std::get<0>(info.param)].name) +
                                    (std::get<1>(info.param) ? "_Accelerated" : "_Plain") +
                                    (std::get<2>(info.param) ? "_DstAlpha" : "_DstNoAlpha");
                         });

}  // namespace
