// The default widget artwork: the steps each builder appends.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "parts/sprites/construction_sprite.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/widgets/gui_plain_cg.h"
#include "parts/widgets/tests/widget_test_support.h"

namespace {

using namespace partsengine;

// One step as text: "type: values".
using widgettest::Describe;

class PlainCGTest : public testing::Test {
protected:
    std::vector<std::string> Steps(CGUIPlainCG::Builder builder, int w, int h, int r = 200, int g = 200,
                                   int b = 200) {
        CGUIPlainCG look(builder, r, g, b);
        EXPECT_TRUE(look.NeedsRebuild());
        CConstructionSprite* sprite = m_slots->GetConstructionSprite(2);
        sprite->ClearSteps();
        look.AddProcess(m_slots, w, h, 2);
        EXPECT_FALSE(look.NeedsRebuild());
        std::vector<std::string> out;
        for (int i = 0; i < sprite->GetStepCount(); ++i)
            out.push_back(Describe(sprite->GetStep(i)));
        return out;
    }
    ~PlainCGTest() override { m_slots->Release(); }

    CLLParts* m_slots = new CLLParts(nullptr, nullptr, nullptr, nullptr, nullptr);
};

TEST_F(PlainCGTest, FacesAndFrames) {
    // The normal face at the default colour, 8 x 8: gradient and bevel frame.
    EXPECT_EQ(Steps(CGUIPlainCG::BuildPlainNormal, 8, 8),
              (std::vector<std::string>{
                  "grad 0 0 8 8 210 210 210 190 190 190", "rect 0 0 8 2 240 240 240", "rect 0 6 8 2 110 110 110",
                  "line 0 2 0 6 240 240 240 255", "line 1 2 1 5 240 240 240 255", "line 6 2 6 5 110 110 110 255",
                  "line 7 1 7 5 110 110 110 255"}));
    // Below 8 pixels on a side there is no frame.
    EXPECT_EQ(Steps(CGUIPlainCG::BuildCheckNormal, 16384, 8).size(), 7u + 2949 + 6881);
    EXPECT_EQ(Steps(CGUIPlainCG::BuildPlainNormal, 7, 30),
              (std::vector<std::string>{"grad 0 0 7 30 210 210 210 190 190 190"}));
    EXPECT_EQ(Steps(CGUIPlainCG::BuildPlainHover, 30, 7),
              (std::vector<std::string>{"grad 0 0 30 7 240 240 240 220 220 220"}));
    EXPECT_EQ(Steps(CGUIPlainCG::BuildPlainPressed, 7, 7, 10, 20, 30),
              (std::vector<std::string>{"grad 0 0 7 7 10 20 30 -10 0 10"}));
    // Colours are passed on as computed, beyond 255 too.
    // At the ends of the int range they stop there (found by widget_image).
    EXPECT_EQ(Steps(CGUIPlainCG::BuildPlainNormal, 7, 7, INT_MIN + 1, INT_MAX, 0)[0],
              "grad 0 0 7 7 -2147483637 2147483647 10 -2147483648 2147483637 -10");
    const auto bright = Steps(CGUIPlainCG::BuildPlainNormal, 20, 20, 250, 250, 250);
    EXPECT_EQ(bright[0], "grad 0 0 20 20 260 260 260 240 240 240");
    EXPECT_EQ(bright[1], "rect 0 0 20 2 290 290 290");
    // The disabled face: the grey pair first, then the tinted pair.
    EXPECT_EQ(Steps(CGUIPlainCG::BuildPlainDisabled, 7, 7),
              (std::vector<std::string>{"grad 0 0 7 7 240 240 240 230 230 230",
                                        "grad 0 0 7 7 240 240 240 230 230 230"}));
    const auto disabled = Steps(CGUIPlainCG::BuildPlainDisabled, 20, 20, 100, 100, 100);
    ASSERT_EQ(disabled.size(), 14u);
    EXPECT_EQ(disabled[1], "rect 0 0 20 2 230 230 230");
    EXPECT_EQ(disabled[7], "grad 0 0 20 20 140 140 140 130 130 130");
    EXPECT_EQ(disabled[8], "rect 0 0 20 2 130 130 130");
    EXPECT_EQ(disabled[9], "rect 0 18 20 2 140 140 140");
}

TEST_F(PlainCGTest, ArrowRowsOfATwentyPixelFace) {
    const auto up = Steps(CGUIPlainCG::BuildUpArrowNormal, 20, 20);
    const auto down = Steps(CGUIPlainCG::BuildDownArrowNormal, 20, 20);
    ASSERT_EQ(up.size(), 15u);
    ASSERT_EQ(down.size(), 15u);
    // Up: apex row 6, widest row 13; down: apex row 14, widest row 7.
    EXPECT_EQ(up[7], "line 10 6 10 6 0 0 0 255");
    EXPECT_EQ(up[14], "line 14 13 6 13 0 0 0 255");
    EXPECT_EQ(down[7], "line 10 14 10 14 0 0 0 255");
    EXPECT_EQ(down[14], "line 14 7 6 7 0 0 0 255");
}

// Every builder on a 20 x 20 face of colour (100, 110, 120): its step count,
// the first gradient and its first mark step.
struct BuilderCase {
    CGUIPlainCG::Builder builder;
    std::size_t steps;
    const char* gradient;  // the last face's gradient
    const char* mark;      // the first mark step, or "" for none
};

TEST_F(PlainCGTest, EveryBuilder) {
    const char* normal = "grad 0 0 20 20 110 120 130 90 100 110";
    const char* hover = "grad 0 0 20 20 140 150 160 120 130 140";
    const char* pressed = "grad 0 0 20 20 100 110 120 80 90 100";
    const char* disabled = "grad 0 0 20 20 140 150 160 130 140 150";
    const std::vector<BuilderCase> cases = {
        {CGUIPlainCG::BuildPlainNormal, 7, normal, ""},
        {CGUIPlainCG::BuildPlainHover, 7, hover, ""},
        {CGUIPlainCG::BuildPlainPressed, 7, pressed, ""},
        {CGUIPlainCG::BuildPlainDisabled, 14, disabled, ""},
        {CGUIPlainCG::BuildCheckNormal, 18, normal, "line 4 10 4 12 0 0 0 255"},
        {CGUIPlainCG::BuildCheckHover, 18, hover, "line 4 10 4 12 0 0 0 255"},
        {CGUIPlainCG::BuildCheckPressed, 18, pressed, "line 5 11 5 13 0 0 0 255"},
        {CGUIPlainCG::BuildUpArrowNormal, 15, normal, "line 10 6 10 6 0 0 0 255"},
        {CGUIPlainCG::BuildUpArrowHover, 15, hover, "line 10 6 10 6 0 0 0 255"},
        {CGUIPlainCG::BuildUpArrowPressed, 15, pressed, "line 11 7 11 7 0 0 0 255"},
        {CGUIPlainCG::BuildUpArrowDisabled, 22, disabled, "line 10 6 10 6 180 180 180 255"},
        {CGUIPlainCG::BuildDownArrowNormal, 15, normal, "line 10 14 10 14 0 0 0 255"},
        {CGUIPlainCG::BuildDownArrowHover, 15, hover, "line 10 14 10 14 0 0 0 255"},
        {CGUIPlainCG::BuildDownArrowPressed, 15, pressed, "line 11 15 11 15 0 0 0 255"},
        {CGUIPlainCG::BuildDownArrowDisabled, 22, disabled, "line 10 14 10 14 180 180 180 255"},
        {CGUIPlainCG::BuildLeftArrowNormal, 15, normal, "line 6 10 6 10 0 0 0 255"},
        {CGUIPlainCG::BuildLeftArrowHover, 15, hover, "line 6 10 6 10 0 0 0 255"},
        {CGUIPlainCG::BuildLeftArrowPressed, 15, pressed, "line 7 11 7 11 0 0 0 255"},
        {CGUIPlainCG::BuildLeftArrowDisabled, 22, disabled, "line 6 10 6 10 180 180 180 255"},
        {CGUIPlainCG::BuildRightArrowNormal, 15, normal, "line 14 10 14 10 0 0 0 255"},
        {CGUIPlainCG::BuildRightArrowHover, 15, hover, "line 14 10 14 10 0 0 0 255"},
        {CGUIPlainCG::BuildRightArrowPressed, 15, pressed, "line 15 11 15 11 0 0 0 255"},
        {CGUIPlainCG::BuildRightArrowDisabled, 22, disabled, "line 14 10 14 10 180 180 180 255"},
    };
    ASSERT_EQ(cases.size(), static_cast<std::size_t>(CGUIPlainCG::kBuilderCount));
    for (const BuilderCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.builder));
        const auto steps = Steps(c.builder, 20, 20, 100, 110, 120);
        ASSERT_EQ(steps.size(), c.steps);
        const std::size_t face = c.steps >= 14 && std::string(c.gradient) == disabled ? 7 : 0;
        EXPECT_EQ(steps[face], c.gradient);
        const std::size_t markAt = face + 7;
        EXPECT_EQ(markAt < steps.size() ? steps[markAt] : "", c.mark);
    }
}

// A size no surface can have, or a side above 16384, gets no steps at all:
// 100000 x 100000 would otherwise append tens of thousands of lines for the
// check mark alone.
TEST_F(PlainCGTest, SizesWithoutASurfaceAddNothing) {
    // A thin picture of 16 million columns would be a surface of less than
    // 1 GiB, but its check mark millions of lines (found by widget_image).
    for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 20}, {-1, -1}, {INT_MIN, 5}, {100000, 100000},
                                                        {INT_MAX, INT_MAX}, {16449298, 14}, {14, 16385}})
        for (auto builder : {CGUIPlainCG::BuildCheckNormal, CGUIPlainCG::BuildUpArrowDisabled})
            EXPECT_TRUE(Steps(builder, w, h).empty()) << w << " x " << h;
}

}  // namespace
