#include <gtest/gtest.h>

#include "main_system/window/aspect_sizing.h"

namespace kolm0 {
namespace {

namespace pw = platform::window;

struct SizingCase {
    const char* name;
    pw::WParam edge;
    pw::Rect proposed;
    pw::Rect expected;
    bool freeResize = false;
    int maxTrackHeight = 4000;
};

// Game 1280 x 720, 19 rows of menu above the client, no frame.
AspectSizingLimits Limits(const SizingCase& c) {
    AspectSizingLimits limits;
    limits.gameWidth = 1280;
    limits.gameHeight = 720;
    limits.extraHeight = 19;
    limits.maxTrackWidth = 8000;
    limits.maxTrackHeight = c.maxTrackHeight;
    limits.freeResize = c.freeResize;
    return limits;
}

class AspectSizingTest : public ::testing::TestWithParam<SizingCase> {};

TEST_P(AspectSizingTest, CorrectsTheProposedRectangle) {
    const SizingCase& c = GetParam();
    EXPECT_EQ(ApplyAspectSizing(c.proposed, c.edge, Limits(c)), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Drags, AspectSizingTest,
    ::testing::Values(
        // The left edge dragged past the game width moves back.
        SizingCase{"left below", pw::kSizingLeft, {200, 100, 1300, 839}, {20, 100, 1300, 839}},
        // Wider by the right edge: the height follows, the bottom moves.
        SizingCase{"right", pw::kSizingRight, {0, 0, 1920, 739}, {0, 0, 1920, 1099}},
        // The top edge: the width follows, the right edge moves.
        SizingCase{"top", pw::kSizingTop, {0, 0, 1280, 1099}, {0, 0, 1920, 1099}},
        SizingCase{"top below", pw::kSizingTop, {0, 300, 1280, 839}, {0, 100, 1280, 839}},
        // Corners: the dimension that asks for less follows the other.
        SizingCase{"bottom-right by width", pw::kSizingBottomRight, {0, 0, 1920, 900}, {0, 0, 1920, 1099}},
        SizingCase{"bottom-right by height", pw::kSizingBottomRight, {0, 0, 1400, 1099}, {0, 0, 1920, 1099}},
        SizingCase{"top-left by width", pw::kSizingTopLeft, {-100, 500, 1820, 1599}, {0, 500, 1920, 1599}},
        SizingCase{"top-left by height", pw::kSizingTopLeft, {1000, 0, 2400, 1099}, {480, 0, 2400, 1099}},
        SizingCase{"top-right", pw::kSizingTopRight, {0, 400, 1800, 1599}, {0, 400, 2097, 1599}},
        SizingCase{"bottom-left", pw::kSizingBottomLeft, {600, 0, 2520, 900}, {600, 0, 2520, 1099}},
        // The height cut at the maximum tracking size drives the width back.
        SizingCase{"tracking cut", pw::kSizingRight, {0, 0, 2560, 739}, {0, 0, 1920, 1099}, false, 1099},
        // Free resize takes any size.
        SizingCase{"free", pw::kSizingBottomRight, {0, 0, 300, 219}, {0, 0, 300, 219}, true}));

}  // namespace
}  // namespace kolm0
