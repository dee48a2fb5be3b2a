// Layout boxes: the arrangement in columns and rows under every anchor, the
// measured size, the hidden-box and mode-0 rules, the image, and children
// that go away.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/tests/gui_fixture.h"
#include "parts/widgets/gui_layout_box_view.h"

namespace {

using namespace partstest;

struct SSize {
    int w, h;
};

class LayoutBoxTest : public testing::Test, public CGUIFixture {
protected:
    LayoutBoxTest() : CGUIFixture(false) { CGUILayoutBoxView::Register(); }

    CGUILayoutBoxView* Box(int number = 1) { return GetLayoutBoxView(m_list->Get(number)); }
    // Children 2, 3, ... of part 1 with fake views of the given sizes.
    void Children(const std::vector<SSize>& sizes) {
        m_list->Get(1);
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            CGUIComponent* child = m_list->Get(static_cast<int>(i) + 2);
            child->SetParent(1);
            Fake(child)->m_width = sizes[i].w;
            Fake(child)->m_height = sizes[i].h;
        }
    }
    void Frame() { m_list->Get(1)->Update(16, false, true); }
    std::string Offset(int number) {
        const CGUIModel& m = m_list->Get(number)->GetModel();
        return std::to_string(static_cast<int>(m.m_x)) + "," + std::to_string(static_cast<int>(m.m_y));
    }
    std::string Offsets(int count) {
        std::string out;
        for (int n = 2; n < count + 2; ++n)
            out += (out.empty() ? "" : " ") + Offset(n);
        return out;
    }
    std::string Size() {
        return std::to_string(Box()->GetWidth(1)) + "x" + std::to_string(Box()->GetHeight(1));
    }
};

TEST_F(LayoutBoxTest, ArrangementTable) {
    struct Case {
        const char* name;
        int mode, alignment;
        bool wrap;
        int wrapLength;
        std::vector<SSize> sizes;
        int margin;  // on every side of the first child
        const char* offsets;
        const char* size;
    };
    const Case cases[] = {
        {"columns from the top left", 1, 1, false, 200, {{40, 20}, {25, 30}, {30, 10}}, 0, "0,0 0,20 0,50", "40x60"},
        {"a new column past the wrap length", 1, 1, true, 40, {{40, 20}, {25, 30}, {30, 10}}, 0,
         "0,0 40,0 40,30", "70x40"},
        {"rows from the top right leftward", 2, 3, false, 200, {{40, 20}, {25, 30}, {30, 10}}, 0,
         "95,0 55,0 30,0", "95x30"},
        {"mode 7 arranges and measures nothing", 7, 1, false, 200, {{40, 20}, {25, 30}}, 0, "0,0 0,0", "0x0"},
        {"child margins move it and add to its size", 1, 1, false, 200, {{40, 20}, {25, 30}}, 5, "5,5 0,30",
         "50x60"},
        {"mode 2 wraps rows downward", 2, 1, true, 60, {{40, 20}, {25, 30}, {30, 10}}, 0, "0,0 0,20 25,20",
         "55x50"},
        {"wrap length 0 puts every child on its own line", 1, 1, true, 0, {{40, 20}, {25, 30}}, 0, "0,0 40,0",
         "65x30"},
        {"wrap length -1 likewise", 2, 1, true, -1, {{40, 20}, {25, 30}}, 0, "0,0 0,20", "40x50"},
        {"alignment 0 is no column: right margin, downward", 1, 0, false, 200, {{40, 20}, {25, 30}}, 0,
         "0,0 0,20", "40x50"},
        {"alignment 10 likewise", 2, 10, false, 200, {{40, 20}, {25, 30}}, 0, "0,0 40,0", "65x30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_list->RemoveAll();
        Children(c.sizes);
        m_list->Get(2)->GetModel().m_margin[0] = c.margin;
        m_list->Get(2)->GetModel().m_margin[1] = c.margin;
        m_list->Get(2)->GetModel().m_margin[2] = c.margin;
        m_list->Get(2)->GetModel().m_margin[3] = c.margin;
        CGUILayoutBoxView* box = Box();
        box->GetModel().SetMode(c.mode);
        box->GetModel().SetAlignment(c.alignment);
        box->GetModel().SetWrap(c.wrap, c.wrapLength);
        Frame();
        EXPECT_EQ(Offsets(static_cast<int>(c.sizes.size())), c.offsets);
        EXPECT_EQ(Size(), c.size);
        if (c.mode == 1 || c.mode == 2) {
            EXPECT_EQ(m_list->Get(2)->GetModel().m_originMode, c.alignment);
        }
    }
}

TEST_F(LayoutBoxTest, NineAnchorsInColumnsAndRows) {
    // Three children with margins (top, bottom, left, right) in a box with
    // margins of its own, the box's own origin in the centre of its size.
    const SSize sizes[] = {{40, 20}, {25, 30}, {30, 10}};
    const int margins[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {0, 3, 2, 1}};
    const int top = 4, bottom = 6, left = 10, right = 12;
    for (int mode : {1, 2}) {
        for (int c = 1; c <= 9; ++c) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " anchor " + std::to_string(c));
            m_list->RemoveAll();
            Children({sizes[0], sizes[1], sizes[2]});
            for (int k = 0; k < 3; ++k)
                for (int side = 0; side < 4; ++side)
                    m_list->Get(k + 2)->GetModel().m_margin[side] = margins[k][side];
            m_list->Get(1)->GetModel().m_originMode = 5;
            CGUILayoutBoxView* box = Box();
            box->GetModel().SetMode(mode);
            box->GetModel().SetAlignment(c);
            box->GetModel().SetMargin(top, bottom, left, right);
            Frame();

            // The outer sizes and the box they make.
            int ow[3], oh[3];
            for (int k = 0; k < 3; ++k) {
                ow[k] = margins[k][2] + sizes[k].w + margins[k][3];
                oh[k] = margins[k][0] + sizes[k].h + margins[k][1];
            }
            const int W = (mode == 1 ? std::max({ow[0], ow[1], ow[2]}) : ow[0] + ow[1] + ow[2]) + left + right;
            const int H = (mode == 1 ? oh[0] + oh[1] + oh[2] : std::max({oh[0], oh[1], oh[2]})) + top + bottom;
            ASSERT_EQ(box->GetWidth(1), W);
            ASSERT_EQ(box->GetHeight(1), H);
            // The box spans [-W/2, W - W/2) around its part; the anchor is its
            // corner, edge centre or centre, inside the box margins.
            const int column = (c - 1) % 3, row = (c - 1) / 3;
            const int boxLeft = -(W / 2), boxTop = -(H / 2);
            const int anchorX = column == 0 ? boxLeft + left : column == 1 ? boxLeft + W / 2 - right
                                                                           : boxLeft + W - right;
            const int anchorY = row == 0 ? boxTop + top : row == 1 ? boxTop + H / 2 - bottom : boxTop + H - bottom;
            const int xdir = column == 2 ? -1 : 1, ydir = row == 2 ? -1 : 1;
            int run = 0;
            for (int k = 0; k < 3; ++k) {
                const int dx = column == 0 ? margins[k][2] : column == 2 ? -margins[k][3] : 0;
                const int dy = row == 0 ? margins[k][0] : row == 2 ? -margins[k][1] : 0;
                const int x = anchorX + (mode == 2 ? run * xdir : 0) + dx;
                const int y = anchorY + (mode == 1 ? run * ydir : 0) + dy;
                run += mode == 1 ? oh[k] : ow[k];
                EXPECT_EQ(Offset(k + 2), std::to_string(x) + "," + std::to_string(y)) << "child " << k;
                EXPECT_EQ(m_list->Get(k + 2)->GetModel().m_originMode, c);
            }
        }
    }
}

TEST_F(LayoutBoxTest, ModeZeroMeasuresTheBoundingBoxOfTheChildren) {
    // The box (part 1) under a parent at (100, 50); one child scrolled up by
    // the 7 pixels of the scroll bar it is linked to.
    CGUIComponent* parent = m_list->Get(10);
    parent->GetModel().m_x = 100;
    parent->GetModel().m_y = 50;
    CGUIComponent* boxPart = m_list->Get(1);
    boxPart->SetParent(10);
    boxPart->GetModel().m_x = 5;
    boxPart->GetModel().m_y = 5;
    CGUILayoutBoxView* box = Box();
    box->GetModel().SetMode(0);
    box->GetModel().SetMargin(1, 2, 3, 4);
    Children({{30, 40}, {8, 6}});
    m_list->Get(2)->GetModel().m_x = 10;
    m_list->Get(2)->GetModel().m_y = 20;
    m_list->Get(3)->GetModel().m_x = -5;
    m_list->Get(3)->GetModel().m_margin[1] = 4;
    m_list->Get(20)->MakeVScrollbarView();
    Fake(m_list->Get(20))->m_offset = 7;
    m_list->Get(3)->SetVScrollLink(20);
    Frame();
    // x: from 100 (child 3) to 145 (child 2's right), + 3 + 4;
    // y: from 48 (child 3, scrolled) to 115 (child 2's bottom), + 1 + 2.
    EXPECT_EQ(Size(), "52x70");
    EXPECT_EQ(Offsets(2), "10,20 -5,0");
    EXPECT_EQ(m_list->Get(2)->GetModel().m_originMode, 1);
    // A child under one of the box's children is not the box's child.
    m_list->Get(4)->SetParent(2);
    Fake(m_list->Get(4))->m_width = 500;
    EXPECT_EQ(Size(), "52x70");
}

TEST_F(LayoutBoxTest, LeftAndTopFollowTheOriginMode) {
    Children({{40, 20}, {25, 30}});
    CGUIComponent* part = m_list->Get(1);
    part->GetModel().m_x = 100;
    part->GetModel().m_y = 50;
    CGUILayoutBoxView* box = Box();
    struct Case {
        int mode, left, top;
    } cases[] = {{1, 100, 50}, {5, 80, 25}, {9, 60, 0}, {0, 100, 50}, {3, 60, 50}, {7, 100, 0}};
    for (const Case& c : cases) {
        part->GetModel().m_originMode = c.mode;
        EXPECT_EQ(box->GetLeft(1), c.left) << c.mode;
        EXPECT_EQ(box->GetTop(1), c.top) << c.mode;
    }
}

TEST_F(LayoutBoxTest, ChildrenKeepTheirLastPlace) {
    Children({{40, 20}, {25, 30}});
    CGUILayoutBoxView* box = Box();
    Frame();
    ASSERT_EQ(Offsets(2), "0,0 0,20");
    box->GetModel().SetAlignment(9);

    // Hidden: nothing moves, until a child serves as an alpha clipper.
    m_list->Get(1)->GetModel().m_show = false;
    Frame();
    EXPECT_EQ(Offsets(2), "0,0 0,20");
    EXPECT_EQ(m_list->Get(2)->GetModel().m_originMode, 1);
    m_clippers.AddUse(3);
    Frame();
    EXPECT_EQ(Offsets(2), "40,50 40,30");
    m_clippers.RemoveUse(3);
    m_list->Get(1)->GetModel().m_show = true;

    // Mode 0, and a part that is no longer a layout box, leave them too.
    box->GetModel().SetAlignment(1);
    box->GetModel().SetMode(0);
    Frame();
    EXPECT_EQ(Offsets(2), "40,50 40,30");
    box->GetModel().SetMode(1);
    m_list->Get(1)->MakePartsView();
    Frame();
    EXPECT_EQ(Offsets(2), "40,50 40,30");
}

TEST_F(LayoutBoxTest, ChildrenThatGoAwayOrAreNotThere) {
    Children({{40, 20}, {25, 30}, {30, 10}});
    Box();
    // A number no part has, and a number below 1, leave no gap.
    m_list->Get(1)->GetModel().m_children.insert(m_list->Get(1)->GetModel().m_children.begin() + 1, 99);
    m_list->Get(1)->GetModel().m_children.push_back(-4);
    Frame();
    EXPECT_EQ(Offsets(3), "0,0 0,20 0,50");
    m_list->Remove(3);
    Frame();
    EXPECT_EQ(Offset(2) + " " + Offset(4), "0,0 0,20");
    EXPECT_EQ(Size(), "40x30");
    // A child that changes size is measured anew at the next call.
    Fake(m_list->Get(4))->m_height = 50;
    EXPECT_EQ(Size(), "40x70");

    // A thousand children: one column of 1,000 pixels.
    m_list->RemoveAll();
    std::vector<SSize> many(1000, SSize{3, 1});
    Children(many);
    Box()->GetModel().SetWrap(true, 100);
    Frame();
    EXPECT_EQ(Size(), "30x100");
    EXPECT_EQ(Offset(1001), "27,99");

    // A margin of INT_MIN measures INT_MIN wide; the anchors and the box's
    // left shift by its negation without leaving 64 bits.
    Box()->GetModel().SetMargin(0, 0, INT_MIN, -30);
    Box()->GetModel().SetAlignment(3);
    m_list->Get(1)->GetModel().m_originMode = 3;
    Frame();
    EXPECT_EQ(Box()->GetWidth(1), INT_MIN);
    EXPECT_EQ(Box()->GetLeft(1), INT_MAX);
}

TEST_F(LayoutBoxTest, NestedBoxesMeasureTheirChildren) {
    // Box 1 holds box 2, which holds parts 3 and 4 side by side.
    CGUILayoutBoxView* outer = Box(1);
    CGUILayoutBoxView* inner = Box(2);
    m_list->Get(2)->SetParent(1);
    inner->GetModel().SetMode(2);
    for (int n : {3, 4}) {
        m_list->Get(n)->SetParent(2);
        Fake(m_list->Get(n))->m_width = 10 * n;
        Fake(m_list->Get(n))->m_height = n;
    }
    m_list->Get(5)->SetParent(1);
    Fake(m_list->Get(5))->m_width = 5;
    Fake(m_list->Get(5))->m_height = 5;
    Frame();
    EXPECT_EQ(outer->GetWidth(1), 70);
    EXPECT_EQ(outer->GetHeight(1), 9);
    EXPECT_EQ(Offset(5), "0,4");
    EXPECT_EQ(Offset(4), "30,0");
}

TEST_F(LayoutBoxTest, Image) {
    CGUILayoutBoxView* box = Box();
    CGUILayoutBoxModel& m = box->GetModel();
    m.SetMode(2);
    m.SetWrap(true, 300);
    m.SetAlignment(6);
    m.SetMargin(1, 2, 3, -4);
    fileimage::CFileImageMaker writer;
    ASSERT_TRUE(box->Save(writer));
    const std::vector<std::uint8_t> expected = {2, 0, 0, 0, 1, 44, 1, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0,
                                                2, 0, 0, 0, 3, 0, 0, 0, 0xFC, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(writer.GetVector(), expected);

    CGUILayoutBoxView* copy = Box(7);
    fileimage::CFileImageAnalyser whole(expected.data(), expected.size());
    ASSERT_TRUE(copy->Load(whole, false));
    fileimage::CFileImageMaker again;
    copy->Save(again);
    EXPECT_EQ(again.GetVector(), expected);

    // A wrap byte other than 1 reads as false; every shorter image fails and
    // the setters still work afterwards.
    std::vector<std::uint8_t> two = expected;
    two[4] = 2;
    fileimage::CFileImageAnalyser other(two.data(), two.size());
    ASSERT_TRUE(copy->Load(other, false));
    EXPECT_FALSE(copy->GetModel().GetWrap());
    for (std::size_t length = 0; length < expected.size(); ++length) {
        CGUILayoutBoxView* cut = Box(8);
        fileimage::CFileImageAnalyser reader(expected.data(), length);
        EXPECT_FALSE(cut->Load(reader, false)) << length;
        cut->GetModel().SetMode(0);
        cut->GetModel().SetAlignment(4);
        EXPECT_EQ(cut->GetModel().GetAlignment(), 4);
    }
}

}  // namespace
