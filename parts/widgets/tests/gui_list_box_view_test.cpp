// The list box: rows and item parts, selection and scrolling, clicks, the
// wheel and the hover on the real input path, the save image and bad inputs.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_list_box_view.h"
#include "parts/widgets/gui_scrollbar_view.h"
#include "parts/widgets/tests/widget_input_context.h"
#include "parts/widgets/tests/widget_test_support.h"

namespace {

using namespace widgettest;

// Saves the view into a fresh maker and hands back the bytes. EXPECT_TRUE does not end the call,
// so a failed Save is reported and whatever was written up to then still comes back.
std::vector<std::uint8_t> Image(CGUIListBoxView* view) {
    fileimage::CFileImageMaker writer;
    EXPECT_TRUE(view->Save(writer));
    return writer.GetVector();
}

// Looks through a row's part, its view and its low-level parts to text sprite 1. A row that has no
// part gives nullptr, so a test that is not sure of the row must check before using the result.
CTextSprite* RowText(CGUIListBoxView* list, int row) {
    CGUIComponent* item = list->GetItemPart(row);
    return item ? item->GetView()->GetLLParts()->GetTextSprite(1) : nullptr;
}

// Drives list boxes by direct calls and hand-run frames, without mouse input; the clicks and the
// hover are left to ListBoxInputTest.
class ListBoxTest : public testing::Test, public CWidgetFixture {
protected:
    // The scroll bar views are registered along with the list box because each list is checked
    // through the scroll bar it holds.
    ListBoxTest() {
        CGUIScrollbarView::RegisterBoth();
        CGUIListBoxView::Register();
    }
    // Appends to what the part's list already has, so callers pass a number not used before in the
    // test to get exactly "item 0" up to items - 1.
    CGUIListBoxView* List(int number, int items) {
        CGUIListBoxView* list = GetListBoxView(m_list->Get(number));
        for (int i = 0; i < items; ++i)
            list->GetModel().AddItem("item " + std::to_string(i));
        return list;
    }
    void Frame(int number) { m_list->Get(number)->Update(33, false, true); }
    // Reads the first row from the scroll bar, not from the list's model. The table test compares
    // both with the same number, so the two must agree.
    static int First(CGUIListBoxView* list) { return list->GetScrollbar()->GetModel().GetPos(); }
};

// One row of the table: act runs on a list of that many items after its first frame, and the other
// numbers are the state two frames later. itemParts is the smaller of the item count and the whole
// rows that fit: 150 pixels of height at 16 a row give 9, and the 6 pixels left over give no row.
struct ListCase {
    const char* name;
    int items;
    std::function<void(CGUIListBoxView&)> act;
    int selected;
    int first;
    int count;
    int itemParts;
};

TEST_F(ListBoxTest, RowsSelectionAndScrolling) {
    // The inner lambda copies index because it is stored in the table and runs long after this
    // call has returned.
    auto select = [](int index) { return [index](CGUIListBoxView& l) { l.SetSelect(index); }; };
    const std::vector<ListCase> cases = {
        {"4 items, 4 rows", 4, [](CGUIListBoxView&) {}, -1, 0, 4, 4},
        {"20 items, 9 rows", 20, [](CGUIListBoxView&) {}, -1, 0, 20, 9},
        {"select 15: last row", 20, select(15), 15, 7, 20, 9},
        {"then 3: first row", 20,
         [](CGUIListBoxView& l) {
             l.SetSelect(15);
             // The frame between the two selections lets the first scroll take hold. Selecting 15
             // puts it in the last of 9 rows, so the first is 15 - 8 = 7; item 3 then lies above
             // the view and comes in as the first row.
             l.GetComponent()->Update(33, false, true);
             l.SetSelect(3);
         },
         3, 3, 20, 9},
        {"then -1: the top", 20,
         [](CGUIListBoxView& l) {
             l.SetSelect(15);
             l.GetComponent()->Update(33, false, true);
             l.SetSelect(-1);
         },
         -1, 0, 20, 9},
        {"select 50 of 5", 5, select(50), 4, 0, 5, 5},
        {"insert at 99 appends", 3, [](CGUIListBoxView& l) { l.GetModel().InsertItem(99, "new"); }, -1, 0, 4, 4},
        {"insert at -5 goes first; the selection stays 1", 3,
         [](CGUIListBoxView& l) {
             // The selection is an index and does not follow its item: after the insert, index 1
             // holds "item 0" where it held "item 1".
             l.SetSelect(1);
             l.GetModel().InsertItem(-5, "new");
         },
         1, 0, 4, 4},
        {"delete item 0 with 4 selected", 6,
         [](CGUIListBoxView& l) {
             // Deleting an item above the selected one clears the selection to -1 instead of
             // moving it to 3. The next case shows that a delete out of range leaves it alone.
             l.SetSelect(4);
             l.GetModel().DeleteItem(0);
         },
         -1, 0, 5, 5},
        {"delete out of range", 6,
         [](CGUIListBoxView& l) {
             l.SetSelect(4);
             l.GetModel().DeleteItem(6);
             l.GetModel().DeleteItem(-1);
         },
         4, 0, 6, 6},
        {"wheel forward from 5", 20,
         [](CGUIListBoxView& l) {
             l.SetTopItem(5);
             // One notch moves three items, from 5 to 2. From 1 the same notch would give -2 and
             // stops at 0.
             l.OnWheel(nullptr, 1, 0);
         },
         -1, 2, 20, 9},
        {"wheel forward from 1", 20,
         [](CGUIListBoxView& l) {
             l.SetTopItem(1);
             l.OnWheel(nullptr, 1, 0);
         },
         -1, 0, 20, 9},
        {"clear keeps the selection", 5,
         [](CGUIListBoxView& l) {
             // The index 3 outlives the items it pointed at. With no rows left the highlight must
             // be hidden, which the check on shown below covers.
             l.SetSelect(3);
             l.GetModel().ClearItems();
         },
         3, 0, 0, 0},
    };
    // Each case has its own part, so nothing carries over between cases. The number also shows up
    // in the messages, which makes the order of the table matter to the check after the loop.
    int number = 1;
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGUIListBoxView* list = List(number, c.items);
        Frame(number);
        c.act(*list);
        // A scroll made in a frame shows from the next.
        Frame(number);
        Frame(number);
        EXPECT_EQ(list->GetModel().GetSelect(), c.selected);
        EXPECT_EQ(First(list), c.first);
        EXPECT_EQ(list->GetModel().GetTopItem(), c.first);
        EXPECT_EQ(list->GetModel().GetItemCount(), c.count);
        EXPECT_EQ(list->GetItemPartCount(), c.itemParts);
        EXPECT_EQ(list->GetScrollbar()->GetModel().GetTotal(), c.count);
        EXPECT_EQ(list->GetScrollbar()->GetModel().GetVisible(), c.itemParts);
        // The rows show the items from the first on.
        for (int row = 0; row < list->GetItemPartCount(); ++row)
            EXPECT_EQ(RowText(list, row)->GetText(), list->GetModel().GetItem(c.first + row)) << row;
        // The selection highlight only on a visible selected row.
        const bool shown = c.selected >= c.first && c.selected < c.first + c.itemParts;
        EXPECT_EQ(list->GetSubPart(CGUIListBoxView::kSelection)->GetModel().m_show, shown);
        ++number;
    }
    // The script hears every selection by the operation as given.
    const auto messages = Messages();
    // Part 6 is the sixth case, "select 50 of 5". The message carries the 50 that was asked for,
    // while the model holds the clamped 4; moving that case in the table changes the leading 6.
    EXPECT_NE(std::find(messages.begin(), messages.end(), "6 24 50"), messages.end());
}

TEST_F(ListBoxTest, RowTextStyleAndPictures) {
    CGUIListBoxView* list = List(1, 3);
    Frame(1);
    CTextSprite* text = RowText(list, 0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetCharSpriteProperty().m_fontSize, 12);
    EXPECT_EQ(text->GetClipRect().m_width, 184);
    EXPECT_EQ(text->GetClipRect().m_height, 12);
    EXPECT_EQ(list->GetItemPart(2)->GetNumber(), 7);
    // Row 1 starts one item height down, plus 2 pixels.
    EXPECT_EQ(list->GetItemPart(1)->GetModel().m_y, 16.0f + 2);
    EXPECT_EQ(list->GetItemPart(1)->GetModel().m_x, 8.0f);
    // The background is 16 pixels narrower than the list's 200, and the scroll bar starts at x
    // 184, where the background ends.
    EXPECT_EQ(Steps(list->GetSubPart(CGUIListBoxView::kBackground), 1).front(), "create1 184 150");
    EXPECT_EQ(Steps(list->GetSubPart(CGUIListBoxView::kSelection), 1).front(), "create0 184 16");
    EXPECT_EQ(list->GetSubPart(CGUIListBoxView::kScrollbar)->GetModel().m_x, 184.0f);
    // Setters: a negative size keeps the old one; the item height stays 1 or more.
    list->GetModel().SetSize(100, -1);
    // One negative value refuses the whole call: the valid width of 100 is dropped as well.
    EXPECT_EQ(list->GetModel().GetWidth(), 200);
    list->GetModel().SetItemHeight(0);
    EXPECT_EQ(list->GetModel().GetItemHeight(), 1);
}

TEST_F(ListBoxTest, SaveImageAndLoad) {
    CGUIListBoxView* list = List(1, 20);
    list->GetModel().SetBackgroundCGName("bg");
    list->GetModel().SetSpareValue(-7);
    list->SetSelect(15);
    Frame(1);
    // Moves the view away from the selection after the frame that scrolled to it. Rows 2 to 10 are
    // now visible and 15 is not, so the copy loaded below can show that a loaded selection does
    // not pull the list along.
    list->SetTopItem(2);
    Frame(1);
    // The expected image is written field by field and not taken from Save, so a change in the
    // order or width of a field fails here. Loading goes by the same order.
    fileimage::CFileImageMaker expected;
    for (int v : {200, 16, 150, 8, 2})
        expected.WriteInt(v);
    expected.WriteString("bg");
    expected.WriteInt(2);
    CCharSpriteProperty(0, 16, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0).Save(expected);
    expected.WriteInt(20);
    for (int i = 0; i < 20; ++i)
        expected.WriteString("item " + std::to_string(i));
    expected.WriteInt(15);
    expected.WriteInt(-7);
    const std::vector<std::uint8_t> image = Image(list);
    EXPECT_EQ(image, expected.GetVector());

    // The top item comes back; the loaded selection does not scroll.
    fileimage::CFileImageAnalyser reader(image.data(), image.size());
    CGUIListBoxView* copy = GetListBoxView(m_list->Get(2));
    ASSERT_TRUE(copy->Load(reader, true));
    Frame(2);
    Frame(2);
    EXPECT_EQ(First(copy), 2);
    EXPECT_EQ(copy->GetModel().GetSelect(), 15);
    EXPECT_EQ(RowText(copy, 0)->GetText(), "item 2");

    // Cut at every length: false, and the list still runs a frame.
    for (std::size_t length = 0; length < image.size(); ++length) {
        fileimage::CFileImageAnalyser cut(image.data(), length);
        CGUIComponent* part = m_list->Get(3);
        // Part 3 serves every length. Turning it into a plain parts view first makes the next line
        // start from a new list box, without items left by the previous cut.
        part->MakeView(kViewParts);
        EXPECT_FALSE(GetListBoxView(part)->Load(cut, true)) << length;
        Frame(3);
    }
}

TEST_F(ListBoxTest, BadImages) {
    // count is what the image claims and items is what it holds; they are separate so that a case
    // can promise more texts than follow.
    auto image = [](int itemHeight, int height, int count, int items) {
        fileimage::CFileImageMaker writer;
        for (int v : {200, itemHeight, height, 8, 2})
            writer.WriteInt(v);
        writer.WriteString("");
        writer.WriteInt(0);
        CCharSpriteProperty().Save(writer);
        writer.WriteInt(count);
        for (int i = 0; i < items; ++i)
            writer.WriteString("x");
        writer.WriteInt(-1);
        writer.WriteInt(0);
        return writer.GetVector();
    };
    // loads is the expected result of Load. The item height and rows are checked whether it
    // succeeds or not, since a failed load must still leave a list that can run a frame.
    struct Bad {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool loads;
        int itemHeight;
        int itemParts;
    };
    // An item height below 1 is raised to 1 on loading, as in the setter, and a height of -1 loads
    // but leaves room for no rows. In the last case the 6 rows are the two real items and four
    // texts read out of the 8 bytes of the two closing numbers.
    const std::vector<Bad> cases = {
        {"item height 0", image(0, 150, 2, 2), true, 1, 2},
        {"item height -1", image(-1, 150, 2, 2), true, 1, 2},
        {"height -1", image(16, -1, 2, 2), true, 16, 0},
        // The items read before the image ran out stay (the two, then the
        // selected index and spare value read as texts).
        {"count 7FFFFFFF with two items", image(16, 150, INT_MAX, 2), false, 16, 6},
    };
    int number = 1;
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        CGUIListBoxView* list = GetListBoxView(m_list->Get(number));
        fileimage::CFileImageAnalyser reader(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(list->Load(reader, true), c.loads);
        Frame(number);
        EXPECT_EQ(list->GetModel().GetItemHeight(), c.itemHeight);
        EXPECT_EQ(list->GetItemPartCount(), c.itemParts);
        ++number;
    }
}

// ---- The real input path ----------------------------------------------------------

class ListBoxInputTest : public testing::Test {
protected:
    // Puts a list of 40 items at (100, 50), more than fit, so the wheel has room to scroll. The
    // closing Messages call drops its result, so the tests look only at what their own input
    // causes.
    void SetUp() override {
        ASSERT_TRUE(c.Ready());
        list = dynamic_cast<CGUIListBoxView*>(c.Make(1, kViewListBox, 100, 50));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < 40; ++i)
            list->GetModel().AddItem("item " + std::to_string(i));
        c.Frame();
        c.Messages();
    }
    // The middle of a row on screen.
    static int RowY(int row) { return 50 + 16 * row + 8; }

    widgetinput::CWidgetInputContext c;
    // Borrowed from part 1 inside c; the test does not delete it.
    CGUIListBoxView* list = nullptr;
};

TEST_F(ListBoxInputTest, ClickSelectsHoverFollowsWheelScrolls) {
    c.Click(150, RowY(2));
    EXPECT_EQ(list->GetModel().GetSelect(), 2);
    // Again on the same row: told again.
    c.Click(150, RowY(2));
    const auto messages = c.Messages();
    // One selection message for each click, although the second click changes nothing.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "1 24 2"), 2);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "1 5 150 " + std::to_string(RowY(2)) + " 1"), 2);
    // The hover row as seen at the last frame, and its highlight.
    c.Move(150, RowY(4));
    c.Frame();
    EXPECT_EQ(list->GetHoverItem(), 4);
    EXPECT_TRUE(list->GetSubPart(CGUIListBoxView::kHover)->GetModel().m_show);
    // The highlight sits at the top of the row: 50 for the list plus 4 rows of 16 is 114, while
    // the pointer is at the row's middle, 122.
    EXPECT_EQ(list->GetSubPart(CGUIListBoxView::kHover)->GetModel().m_y, 50.0f + 64);
    // The wheel goes to the focused part: two notches toward the player
    // scroll six items.
    c.Wheel(-2);
    c.Frame();
    EXPECT_EQ(list->GetModel().GetTopItem(), 6);
    EXPECT_EQ(list->GetItemPart(0)->GetView()->GetLLParts()->GetTextSprite(1)->GetText(), "item 6");
    // Well outside the list, which covers x 100 to 300 and y 50 to 200, so the hover must go back
    // to -1.
    c.Move(600, 470);
    c.Frame();
    EXPECT_EQ(list->GetHoverItem(), -1);
}

TEST_F(ListBoxInputTest, ClickBelowTheRowsSelectsNothing) {
    list->GetModel().ClearItems();
    for (int i = 0; i < 3; ++i)
        list->GetModel().AddItem("item " + std::to_string(i));
    c.Frame();
    c.Messages();
    // Row 6 has its middle at y 154, inside the list's height but below the three items, which end
    // at y 98. The click therefore lands on the list and on no item.
    c.Click(150, RowY(6));
    EXPECT_EQ(list->GetModel().GetSelect(), -1);
    const auto messages = c.Messages();
    for (const std::string& m : messages) {
        // The prefix takes in the "1" that begins the click's x of 150, so it matches the form of
        // click message that the test above counts.
        EXPECT_NE(m.substr(0, 5), "1 5 1") << m;
        EXPECT_NE(m.substr(0, 4), "1 24") << m;
    }
    // The left button's key events still come.
    EXPECT_NE(std::find(messages.begin(), messages.end(), "1 14 1"), messages.end());
}

}  // namespace
