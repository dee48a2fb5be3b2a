/*
 * Checks how keyframe tracks are sampled at a fractional frame, for multiplied colours, added
 * colours, multiplied alpha and indices. Each track test builds keys in ascending frame order and
 * compares samples before, between and after them, then samples an empty track. The last test
 * covers the value arithmetic that blending rests on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine3d/groundwork/keyframe.h"

namespace sealengine {
namespace {

using Kind = InterpolationType;

// Builds a key from its frame, kind and value; the fourth field is false throughout these tests.
template <class Value>
FrameKey<Value> Key(int frame, Kind kind, Value value) {
    return {frame, kind, value, false};
}

TEST(Keyframes, MulColorTrack) {
    // A key's kind governs the span from its own frame up to the next key, so the key at 20
    // decides what 29.9 gives and the key at 30 decides 35.
    const std::vector<MulColorKey> track = {
        Key(10, Kind::Linear, CFrameMulColor(0, 1, 0.5f, 1)),
        Key(20, Kind::None, CFrameMulColor(1, 0, 0.5f, 0)),
        Key(30, Kind::SphericalLinear, CFrameMulColor(0, 0, 0, 0)),
        Key(40, Kind::Linear, CFrameMulColor(1, 1, 1, 1)),
    };
    const struct {
        float x;
        CFrameMulColor value;
    } cases[] = {
        {-5, {0, 1, 0.5f, 1}},                 // before the first key: its value
        {10, {0, 1, 0.5f, 1}},                 //
        {15.5f, {0.55f, 0.45f, 0.5f, 0.45f}},  // t = 0.55
        {20, {1, 0, 0.5f, 0}},                 // kind 0 holds through [20, 30)
        {29.9f, {1, 0, 0.5f, 0}},              //
        {35, {0.5f, 0.5f, 0.5f, 0.5f}},        // kind 2 is the straight blend
        {40, {1, 1, 1, 1}},                    // the last key holds after it
        {1000, {1, 1, 1, 1}},
    };
    // At 15.5 the position between frames 10 and 20 is 0.55, so red goes from 0 to 0.55 and green
    // from 1 down to 0.45.
    for (const auto& c : cases) {
        const CFrameMulColor v = InterpolateMulColor(track, c.x);
        EXPECT_FLOAT_EQ(v.r, c.value.r) << c.x;
        EXPECT_FLOAT_EQ(v.g, c.value.g) << c.x;
        EXPECT_FLOAT_EQ(v.b, c.value.b) << c.x;
        EXPECT_FLOAT_EQ(v.a, c.value.a) << c.x;
    }
    // An empty track gives the value that changes nothing when multiplied.
    EXPECT_EQ(InterpolateMulColor({}, 3), CFrameMulColor(1, 1, 1, 1));
    const std::vector<MulColorKey> one = {Key(5, Kind::Linear, CFrameMulColor(0.2f, 0.3f, 0.4f, 0.5f))};
    // A single key supplies its value before, at and after its frame.
    for (float x : {-100.0f, 5.0f, 100.0f})
        EXPECT_EQ(InterpolateMulColor(one, x), CFrameMulColor(0.2f, 0.3f, 0.4f, 0.5f));
}

TEST(Keyframes, AddColorTrack) {
    const std::vector<AddColorKey> track = {
        Key(0, Kind::Linear, CFrameAddColor(0, 0, 0, 0)),
        Key(10, Kind::Linear, CFrameAddColor(1, 2, 3, 4)),
        Key(10, Kind::Linear, CFrameAddColor(-1, -2, -3, -4)),  // same frame: this one applies
        Key(20, Kind::Linear, CFrameAddColor(1, 2, 3, 4)),
    };
    // At 15 the blend starts from the second key of frame 10: halfway from -1 to 1 is 0. At 5 it
    // still runs towards the first key of that frame, giving 0.5 for red.
    const struct {
        float x;
        CFrameAddColor value;
    } cases[] = {
        {5, {0.5f, 1, 1.5f, 2}},
        {10, {-1, -2, -3, -4}},
        {15, {0, 0, 0, 0}},
        {25, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        const CFrameAddColor v = InterpolateAddColor(track, c.x);
        EXPECT_FLOAT_EQ(v.r, c.value.r) << c.x;
        EXPECT_FLOAT_EQ(v.g, c.value.g) << c.x;
        EXPECT_FLOAT_EQ(v.b, c.value.b) << c.x;
        EXPECT_FLOAT_EQ(v.a, c.value.a) << c.x;
    }
    // For added colours the neutral value is 0, not 1.
    EXPECT_EQ(InterpolateAddColor({}, 3), CFrameAddColor(0, 0, 0, 0));
}

TEST(Keyframes, MulAlphaTrack) {
    const std::vector<MulAlphaKey> track = {
        Key(0, Kind::Linear, CFrameMulAlpha(1)),
        Key(100, static_cast<Kind>(7), CFrameMulAlpha(0)),  // an unknown kind holds its value
        Key(200, Kind::Linear, CFrameMulAlpha(0.5f)),
    };
    const struct {
        float x;
        float alpha;
    } cases[] = {{-1, 1}, {25, 0.75f}, {99.5f, 0.005f}, {100, 0}, {150, 0}, {200, 0.5f}, {300, 0.5f}};
    // At 99.5 the blend is 1 - 0.995, which float rounding keeps from being exactly 0.005, hence
    // the tolerance.
    for (const auto& c : cases)
        EXPECT_NEAR(InterpolateMulAlpha(track, c.x).alpha, c.alpha, 1e-6) << c.x;
    EXPECT_EQ(InterpolateMulAlpha({}, 3).alpha, 1.0f);
    // Frames at the ends of the 32-bit range give a finite blend.
    const std::vector<MulAlphaKey> wide = {Key(INT32_MIN, Kind::Linear, CFrameMulAlpha(0)),
                                           Key(INT32_MAX, Kind::Linear, CFrameMulAlpha(1))};
    // The two frames lie 4,294,967,295 apart, more than a 32-bit int holds, so a difference taken
    // in int would overflow. Frame 0 sits almost exactly halfway.
    EXPECT_NEAR(InterpolateMulAlpha(wide, 0).alpha, 0.5f, 1e-6);
}

TEST(Keyframes, IndexTrackSteps) {
    const std::vector<IndexKey> track = {
        Key(10, Kind::Linear, CFrameIndex(3)),  // indices never blend, whatever the kind
        Key(20, Kind::None, CFrameIndex(7)),
        Key(30, Kind::Linear, CFrameIndex(-2)),
    };
    // An index holds until the next key's frame is reached: 19.99 still gives 3 and 20 gives 7.
    const struct {
        float x;
        int index;
    } cases[] = {{0, 3}, {10, 3}, {19.99f, 3}, {20, 7}, {29, 7}, {30, -2}, {1e6f, -2}};
    for (const auto& c : cases)
        EXPECT_EQ(InterpolateIndex(track, c.x).index, c.index) << c.x;
    // An empty index track falls back to index 0.
    EXPECT_EQ(InterpolateIndex({}, 3).index, 0);
}

TEST(Keyframes, ValueArithmetic) {
    const CFrameMulColor a(1, 2, 3, 4), b(3, 2, 1, 0);
    EXPECT_EQ(Add(a, b), CFrameMulColor(4, 4, 4, 4));
    EXPECT_EQ(Subtract(a, b), CFrameMulColor(2, 0, -2, -4));
    EXPECT_EQ(Scale(a, 0.5f), CFrameMulColor(0.5f, 1, 1.5f, 2));
    // Without interpolation the first value comes back unchanged, although t is 0.5.
    EXPECT_EQ(Interpolate(Kind::None, a, b, 0.5f), a);
    EXPECT_EQ(Interpolate(Kind::SphericalLinear, a, b, 0.25f), Interpolate(Kind::Linear, a, b, 0.25f));
    // The comparison is exact, so the blend must round like a + (b - a) * t; an algebraically
    // equal form could differ in the last bit.
    EXPECT_EQ(Interpolate(Kind::Linear, CFrameMulAlpha(0.2f), CFrameMulAlpha(0.6f), 0.5f).alpha,
              0.2f + (0.6f - 0.2f) * 0.5f);
}

}  // namespace
}  // namespace sealengine
