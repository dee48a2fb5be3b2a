#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "tools/parts_inspector/list_view.h"

namespace {

using common::SJ;
using dpparts::CListHeader;
using dpparts::CListToView;

TEST(ListHeaderTest, AddItemKeepsBlanksAndSkipsBlankCaptions) {
    CListHeader header;
    header.AddItem("   ");
    header.AddItem("");
    EXPECT_TRUE(header.m_items.empty());
    header.AddItem(SJ(" ﾊﾟｰﾂ "));
    ASSERT_EQ(header.m_items.size(), 1u);
    EXPECT_EQ(header.m_items[0].m_caption.size(), 6u);
    EXPECT_EQ(header.m_items[0].m_caption, SJ(" ﾊﾟｰﾂ "));
}

TEST(ListHeaderTest, HitTestBoundariesAndHiddenItems) {
    CListHeader header;
    header.m_font.m_size = 12;  // 6 pixels a byte
    header.m_leftMargin = 8;
    ASSERT_TRUE(header.Resize(platform::kNoWindow, 200, 20));
    header.AddItem("abcd");  // 8 .. 32
    header.AddItem("xx");    // hidden
    header.AddItem("ef");    // 32 .. 44
    header.SetItemShown("xx", false);
    struct Case {
        int scroll, x, y, hit;
    };
    for (const Case& c : std::vector<Case>{{0, 8, 5, -1},
                                           {0, 9, 5, 0},
                                           {0, 31, 5, 0},
                                           {0, 32, 5, -1},
                                           {0, 33, 5, 2},
                                           {0, 43, 5, 2},
                                           {0, 44, 5, -1},
                                           {0, 20, 20, -1},
                                           {10, 23, 5, 2},
                                           {10, 22, 5, -1}}) {
        SCOPED_TRACE(std::to_string(c.scroll) + "/" + std::to_string(c.x) + "/" + std::to_string(c.y));
        header.m_selected = 7;
        EXPECT_EQ(header.HitTest(c.scroll, c.x, c.y), c.hit);
        EXPECT_EQ(header.m_selected, c.hit < 0 ? 7 : c.hit);
    }
}

// The darkest channel value in a band of rows of the buffer, from column x0.
int Darkest(win32only::CDIBSurface& surface, int y0, int y1, int x0, int x1) {
    int darkest = 255;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* p = surface.GetPixelAddress(x, y);
            darkest = std::min({darkest, int(p[0]), int(p[1]), int(p[2])});
        }
    }
    return darkest;
}

TEST(ListToViewTest, RowsColoursHoverAndClick) {
    CListToView view;
    view.m_font.m_size = 12;
    ASSERT_TRUE(view.m_font.Create());
    view.m_margin = 8;
    ASSERT_TRUE(view.Resize(platform::kNoWindow, 200, 60));
    const std::vector<std::string> rows = {"         5 W1", "         7 W0", "        12 W1"};

    // Above the margin no row is under the cursor.
    view.m_pickedNumber = 99;
    EXPECT_EQ(view.Draw(rows, 0, 3, false), "");
    EXPECT_EQ(view.m_pickedNumber, 99);
    EXPECT_EQ(view.Draw(rows, 0, 8 + 12 + 1, false), "");
    EXPECT_EQ(view.m_pickedNumber, 7);

    // Grey text for a "0" marker, black otherwise; the marker is a blank.
    const int markerX = 8 + 12 * 6;
    EXPECT_LT(Darkest(view.m_buffer, 8, 20, 8, markerX), 100);
    EXPECT_GE(Darkest(view.m_buffer, 20, 32, 8, markerX), 0xC8 * 3 / 4);
    EXPECT_LT(Darkest(view.m_buffer, 20, 32, 8, markerX), 255);
    EXPECT_EQ(Darkest(view.m_buffer, 8, 44, markerX, markerX + 6), 0xE6);  // hover row's blank only

    // A press on the third row selects its number and answers its text.
    view.m_clickY = 8 + 24 + 2;
    EXPECT_EQ(view.Draw(rows, 0, 100, true), "        12 W");
    EXPECT_EQ(view.m_selectedNumber, 12);
    EXPECT_EQ(view.m_pickedNumber, 12);
}

// Rows that carry their numbers are known by them, even when their texts
// start with no number at all.
TEST(ListToViewTest, CarriedNumbersIdentifyRows) {
    CListToView view;
    view.m_font.m_size = 12;
    view.m_margin = 0;
    const std::vector<std::string> rows = {"   (    1,    2)1", "   (    3,    4)1"};
    const std::vector<std::int32_t> numbers = {40, 41};
    view.m_clickY = 13;
    EXPECT_EQ(view.Draw(rows, 0, -1, true, &numbers), "   (    3,    4)");
    EXPECT_EQ(view.m_selectedNumber, 41);
    // Read from the texts, both rows would be number 0.
    view.Draw(rows, 0, -1, true);
    EXPECT_EQ(view.m_selectedNumber, 0);
    EXPECT_EQ(dpparts::ParseRowNumber("  -12 x"), -12);
    EXPECT_EQ(dpparts::ParseRowNumber("         42999"), 429);  // the first 12 bytes only
    EXPECT_EQ(dpparts::ParseRowNumber("   (    3,"), 0);
}

TEST(PartTreeTest, RowsSpellTheirPath) {
    const std::map<std::int32_t, std::int32_t> parents = {{5, 0}, {7, 5}, {8, 5}, {9, 7}, {11, 6}, {3, 0}};
    auto parentOf = [&](std::int32_t number) {
        const auto found = parents.find(number);
        return found == parents.end() ? 0 : found->second;
    };
    std::size_t longest = 0;
    EXPECT_EQ(dpparts::BuildTreeRows({5, 7}, parentOf, &longest),
              (std::vector<std::string>{" -          51", " -          5 -          71"}));
    EXPECT_EQ(longest, 27u);
    // Depth first in list order; 11's parent 6 is not listed, 0 makes no node.
    const std::string five = " -          5";
    EXPECT_EQ(dpparts::BuildTreeRows({9, 8, 5, 11, 0, 3, 7}, parentOf),
              (std::vector<std::string>{five + "1", five + " -          81", five + " -          71",
                                        five + " -          7 -          91", " -          31"}));
}

}  // namespace

// A sprite shared by a part's three states comes in the marks three times:
// its row is marked like any other; a mark without a row marks nothing. A
// draw that would paint the same thing leaves the buffer alone, a change of
// marks or a new buffer paints again.
TEST(ListToViewTest, MarksAndRepaints) {
    CListToView view;
    view.m_font.m_size = 12;
    ASSERT_TRUE(view.m_font.Create());
    view.m_margin = 8;
    ASSERT_TRUE(view.Resize(platform::kNoWindow, 200, 60));
    const std::vector<std::string> rows = {"         5 W1", "         7 W1", "        12 W1"};
    auto background = [&view](int row) {
        const std::uint8_t* p = view.m_buffer.GetPixelAddress(10, 8 + 12 * row + 6);
        return static_cast<std::uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
    };
    view.m_markedNumbers = {7, 7, 7, 40};
    view.Draw(rows, 0, 100, false);
    EXPECT_EQ(background(0), 0xFFFFFFu);
    EXPECT_EQ(background(1), 0xFF6464u);
    EXPECT_EQ(background(2), 0xFFFFFFu);

    std::uint8_t* spot = view.m_buffer.GetPixelAddress(10, 8 + 6);
    spot[0] = spot[1] = spot[2] = 0;
    view.Draw(rows, 0, 100, false);
    EXPECT_EQ(background(0), 0u);
    view.m_markedNumbers = {5};
    view.Draw(rows, 0, 100, false);
    EXPECT_EQ(background(0), 0xFF6464u);
    EXPECT_EQ(background(1), 0xFFFFFFu);
    ASSERT_TRUE(view.Resize(platform::kNoWindow, 200, 60));
    view.Draw(rows, 0, 100, false);
    EXPECT_EQ(background(0), 0xFF6464u);
}
