#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "tools/sound_inspector/list_view.h"
#include "tools/sound_inspector/pane_drawing.h"

namespace {

using common::SJ;
using dpsound::CListView;
using dpsound::PaneRect;

constexpr int kWidth = 760;
constexpr int kHeight = 120;

std::vector<std::uint32_t> Pixels(CListView& view) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < kHeight; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(view.m_surface.GetPixelAddress(0, y));
        pixels.insert(pixels.end(), row, row + kWidth);
    }
    return pixels;
}

void Make(CListView& view) {
    ASSERT_TRUE(dpsound::CreatePaneFont(view.m_font));
    ASSERT_TRUE(view.m_surface.Create(platform::kNoWindow, kWidth, kHeight));
    view.m_margin = 15;
}

// One state of the list: its lines, a press (click y, below the captions)
// or none, the cursor's y and the horizontal scroll.
struct Step {
    const char* what;
    std::vector<std::string> lines;
    int clickY;  // < 0: no press
    int cursorY;
    int scroll;
    bool whole;        // the drawing is expected to cover the whole surface
    int changedCells;  // > 0: the painted part is at most this many cells wide
};

// Drawn step after step, the list shows exactly what a drawing from scratch
// of the same state shows; every pixel that changed lies inside the
// rectangle Draw returns, and a change of a few characters paints only
// their cells.
TEST(SoundListViewTest, PaintsOnlyWhatChangedAndShowsWhatAFullDrawingShows) {
    const std::string row =
        SJ("Sound->00003ch    00007    　外部定義音源(12)  再生中    100     00:00.100   00:01.000 ");
    auto moved = [&row](const char* position) {
        std::string text = row;
        text.replace(text.find("00:00.100"), 9, position);
        return text;
    };
    const std::string stopped = [&row] {
        std::string text = row;
        text.replace(text.find(SJ("再生中")), 6, SJ("停止中"));
        return text;
    }();
    // Characters that break differently: "ab再cd" against "a再bcd", and a
    // lone lead byte at the end that becomes a pair.
    const std::string pairs = "ab" + SJ("再") + "cd";
    const std::string shifted = "a" + SJ("再") + "bcd";
    const std::string lone = std::string("abc") + '\x8D';
    const std::string joined = std::string("abc") + SJ("再");
    const std::vector<Step> steps = {
        {"first drawing", {row, row, stopped}, -1, -100, 0, true, 0},
        {"positions move", {moved("00:00.200"), moved("00:00.300"), stopped}, -1, -100, 0, false, 1},
        {"nothing changed", {moved("00:00.200"), moved("00:00.300"), stopped}, -1, -100, 0, false, -1},
        {"back", {moved("00:00.200"), row, stopped}, -1, -100, 0, false, 1},
        {"a state changes", {moved("00:00.200"), stopped, stopped}, -1, -100, 0, false, 4},
        {"a line is pressed", {moved("00:00.200"), stopped, stopped}, 15 + 16 + 3, -100, 0, false, 0},
        {"the cursor hovers", {moved("00:00.200"), stopped, stopped}, -1, 15 + 2 * 16 + 1, 0, false, 0},
        {"characters break anew", {pairs, stopped, lone}, -1, -100, 0, false, 0},
        {"", {shifted, stopped, joined}, -1, -100, 0, false, 4},
        {"a line goes", {shifted, row}, -1, -100, 0, false, 0},
        {"lines come, one shorter", {row, "abc", row, row}, -1, -100, 0, false, 0},
        {"the list scrolls", {row, "abc", row, row}, -1, -100, 40, true, 0},
        {"scrolled, positions move", {moved("00:00.200"), "abc", row, row}, -1, -100, 40, false, 1},
        {"empty", {}, -1, -100, 40, false, 0},
    };
    CListView view;
    Make(view);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::vector<std::uint32_t> before = Pixels(view);
        view.m_clickY = step.clickY;
        const PaneRect painted = view.Draw(step.lines, step.clickY >= 0, step.cursorY, step.scroll);
        const std::vector<std::uint32_t> after = Pixels(view);

        CListView fresh;
        Make(fresh);
        fresh.m_selected = view.m_selected;
        fresh.Draw(step.lines, false, step.cursorY, step.scroll);
        EXPECT_TRUE(after == Pixels(fresh));

        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (before[y * kWidth + x] != after[y * kWidth + x]) {
                    ASSERT_TRUE(x >= painted.left && x < painted.right && y >= painted.top &&
                                y < painted.bottom)
                        << x << ", " << y;
                }
            }
        }
        if (step.whole) {
            EXPECT_EQ(painted, (PaneRect{0, 0, kWidth, kHeight}));
        }
        if (step.changedCells < 0) {
            EXPECT_TRUE(painted.IsEmpty());
        }
        if (step.changedCells > 0) {
            EXPECT_FALSE(painted.IsEmpty());
            EXPECT_LE(painted.right - painted.left, step.changedCells * 8);
        }
    }
}

}  // namespace
