/*
 * Runs the inspector's sprite tab from end to end: sprites are added to the engine, the main
 * window is opened and switched to the tab by a click, and ticks carry the data into the rows, the
 * status bar and the view. The list re-reads the sprites at intervals, so a test that changes them
 * later forces a read before it looks again. Other tests cover the setting that outlives the
 * window, the coordinate lookup by number and the thumbnail, which is drawn in a window of its
 * own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/status_bar.h"
#include "tools/parts_inspector/dp_parts.h"
#include "tools/parts_inspector/inspector_settings.h"
#include "tools/parts_inspector/tests/inspector_fixture.h"

namespace {

using namespace inspectortest;
namespace msg = pw::msg;
using common::SJ;
using dpparts::CDPSpriteListWindow;
using dpparts::CMainWindow;

// The inspector opened on the sprite tab.
class SpritePageTest : public InspectorTest {
protected:
    // The inspector is destroyed before the base fixture takes down the surroundings it was opened
    // in.
    void TearDown() override {
        dpparts::Destroy();
        InspectorTest::TearDown();
    }
    CMainWindow* OpenOnSprites() {
        dpparts::Create(0);
        dpparts::GetPlugin()->OpenWindow();
        CMainWindow* frame = dpparts::GetPlugin()->GetMainWindow();
        // " ｽﾌﾟﾗｲﾄ " spans 44 .. 92 of the strip.
        Click(frame->GetTabWindow()->GetHandle(), 60, 10);
        // The click makes the sprite page current; this tick is its first update and fills the
        // list.
        Tick();
        return frame;
    }
    // These helpers return pointers owned by the tab window, so they hold only as long as that
    // frame is open.
    static dpparts::CDPSpriteWindow* Page(CMainWindow* frame) { return frame->GetTabWindow()->m_spritePage.get(); }
    static CDPSpriteListWindow* List(CMainWindow* frame) { return Page(frame)->m_list.get(); }
    // Re-read the sprites at the next tick.
    static void Pulse(CMainWindow* frame) {
        // The high count stands in for the ticks that would otherwise have to pass before the next
        // read.
        Page(frame)->m_tickCounter = 10000;
        Tick();
    }
    static std::vector<int> RowNumbers(CMainWindow* frame) {
        std::vector<int> numbers;
        for (const auto& row : List(frame)->m_rows)
            numbers.push_back(row.m_number);
        return numbers;
    }
    static std::string Status(CMainWindow* frame) { return pw::GetStatusBarText(frame->GetStatusBar(), 0); }
};

TEST_F(SpritePageTest, RowsTotalsAndTheSurfacelessSprite) {
    AddSprite(1, 100, 100, 32, true, 0x80FF0000u)->m_alpha = 200;
    AddSprite(2, 64, 64, 24, true, 0x00FF00u)->m_drawFilter = 3;
    AddSprite(3, 300, 20, 32, false);
    chipmunk::GetOrCreateSprite(2)->m_depth = -7;
    chipmunk::GetOrCreateSprite(2)->m_x = -12.75f;
    CMainWindow* frame = OpenOnSprites();
    ASSERT_EQ(RowNumbers(frame), (std::vector<int>{1, 2, 3})) << frame->GetTabWindow()->m_page << " " << Page(frame)->m_tickCounter << " " << frame->GetTabWindow()->m_strip.m_buffer.GetHeight() << " " << frame->GetTabWindow()->m_mouse.m_x << " " << [&]{ pw::Rect r{}; pw::GetClientRect(frame->GetTabWindow()->GetHandle(), r); return std::to_string(r.right) + "x" + std::to_string(r.bottom); }();
    // The coordinates are cut toward zero, so -12.75 is listed as -12.
    EXPECT_EQ(List(frame)->m_rows[1].GetText(),
              SJ("           2 (  -12,    0) [   64x   64] 255         -7 ｽｸﾘｰﾝ   ×   ×1"));
    EXPECT_EQ(List(frame)->m_rows[2].GetText(),
              SJ("           3 (    0,    0) [  300x   20] 255          0  通常   ×   ○0"));
    const std::string totals = SJ(" 表示数/総数 = 2 / 3 SurfaceMem : 78.500000 KB DXPartsMem + DXCombineMem = "
                                  "DXMem : 80.000000 + 0.000000 = 80.000000 KB");
    // The surface sum counts 4 bytes a pixel, for the 24-bit sprite too, and includes the hidden
    // one: 40000 + 16384 + 24000 = 80384 bytes = 78.5 KB. The 80 KB match the two shown sprites
    // raised to powers of two: 128 x 128 x 4 + 64 x 64 x 4 = 81920 bytes.
    EXPECT_EQ(Status(frame), totals);
    // Every column as wide as its caption.
    std::string captions;
    for (int caption = 0; caption < CDPSpriteListWindow::kCaptionCount; ++caption)
        captions += CDPSpriteListWindow::GetCaption(caption);
    EXPECT_EQ(captions.size(), 71u);
    // Rows are one byte longer than the captions, because a digit follows the alpha map mark; in
    // the rows above it is 1 for shown sprites and 0 for the hidden one.
    EXPECT_EQ(List(frame)->m_rows[0].GetText().size(), 72u);

    // No surface: 0 x 0, no alpha map, nothing added to the totals.
    chipmunk::GetOrCreateSprite(4);
    Pulse(frame);
    ASSERT_EQ(List(frame)->m_rows.size(), 4u);
    EXPECT_EQ(List(frame)->m_rows[3].GetText(),
              SJ("           4 (    0,    0) [    0x    0] 255          0  通常   ×   ×1"));
    EXPECT_EQ(Status(frame), SJ(" 表示数/総数 = 3 / 4 SurfaceMem : 78.500000 KB DXPartsMem + DXCombineMem = "
                                "DXMem : 80.000000 + 0.000000 = 80.000000 KB"));
}

TEST_F(SpritePageTest, SortByAlphaMapAndBack) {
    AddSprite(1, 8, 8, 32);
    AddSprite(2, 8, 8, 24);
    AddSprite(3, 8, 8, 32);
    chipmunk::GetOrCreateSprite(4);
    CMainWindow* frame = OpenOnSprites();
    // Caption 9 " AMap" starts after 66 bytes of 6 pixels, past the margin of 8.
    const platform::WindowHandle list = List(frame)->GetHandle();
    Click(list, 8 + 66 * 6 + 3, 5);
    Tick();
    // Sprites without an alpha map come first: 2 has 24 bits and 4 has no surface. Within a group
    // the numbers ascend.
    EXPECT_EQ(RowNumbers(frame), (std::vector<int>{2, 4, 1, 3}));
    Click(list, 8 + 66 * 6 + 3, 5);
    Tick();
    // A second click on the same caption reverses the whole order, including the numbers within a
    // group.
    EXPECT_EQ(RowNumbers(frame), (std::vector<int>{3, 1, 4, 2}));
}

TEST_F(SpritePageTest, GoneSpritesLeaveNoRowsAndTheHideFlagIsKept) {
    AddSprite(1, 8, 8, 32);
    AddSprite(2, 8, 8, 32, false);
    CMainWindow* frame = OpenOnSprites();
    EXPECT_EQ(RowNumbers(frame), (std::vector<int>{1, 2}));

    // The command goes to the frame, which passes the flag to the list at once; the rows follow at
    // the next read, hence the Pulse.
    pw::SendMessage(frame->GetHandle(), msg::kCommand, CMainWindow::kCommandHideSprites, 0);
    EXPECT_TRUE(List(frame)->m_hideHidden);
    Pulse(frame);
    EXPECT_EQ(RowNumbers(frame), (std::vector<int>{1}));

    // Closing stores the flag; the new frame's list reads it, its menu check starts cleared.
    dpparts::GetPlugin()->OpenWindow();
    // The frame fetched earlier was closed by this call, so its pointer must be replaced before
    // the helpers are used again.
    frame = dpparts::GetPlugin()->GetMainWindow();
    std::uint32_t stored = 0;
    EXPECT_TRUE(dpparts::ReadSetting("CDPSpriteListWindowIsShowVisibleItem", stored));
    EXPECT_EQ(stored, 1u);
    EXPECT_TRUE(List(frame)->m_hideHidden);
    EXPECT_EQ(pw::GetMenuItemState(pw::GetMenu(frame->GetHandle()), CMainWindow::kCommandHideSprites) &
                  pw::menuflag::kChecked,
              0);

    Click(frame->GetTabWindow()->GetHandle(), 60, 10);
    Tick();
    EXPECT_EQ(RowNumbers(frame), (std::vector<int>{1}));
    chipmunk::DeleteSprite(1);
    chipmunk::DeleteSprite(2);
    Pulse(frame);
    EXPECT_TRUE(List(frame)->m_rows.empty());
    // With no sprites left the status bar is cleared instead of showing totals of zero.
    EXPECT_EQ(Status(frame), "");
}

// The tab strip: a click right of the tabs leaves no page current.
TEST_F(SpritePageTest, ClickBesideTheTabsStopsTheRefresh) {
    AddSprite(5, 8, 8, 32);
    CMainWindow* frame = OpenOnSprites();
    ASSERT_NE(Status(frame), "");
    // A row is chosen while the button is held at a tick.
    pw::SendMessage(List(frame)->GetHandle(), msg::kMouseMove, 0, At(20, 24 + 8 + 2));
    pw::SendMessage(List(frame)->GetHandle(), msg::kLButtonDown, 0, At(20, 24 + 8 + 2));
    // This tick sees the button held and picks the row; the one after the release runs with the
    // choice made.
    Tick();
    pw::SendMessage(List(frame)->GetHandle(), msg::kLButtonUp, 0, At(20, 24 + 8 + 2));
    Tick();
    EXPECT_EQ(frame->GetTabWindow()->GetSelectedSpriteNumber(), 5);

    Click(frame->GetTabWindow()->GetHandle(), 300, 10);
    EXPECT_EQ(frame->GetTabWindow()->m_page, -1);
    // An unchanged counter after three ticks shows that the sprite page is no longer updated at
    // all, not merely hidden.
    const int counter = Page(frame)->m_tickCounter;
    Tick(3);
    EXPECT_EQ(Status(frame), "");
    // Without a current page the selection reads as 0.
    EXPECT_EQ(frame->GetTabWindow()->GetSelectedSpriteNumber(), 0);
    EXPECT_EQ(Page(frame)->m_tickCounter, counter);
    // The view keeps the sprite it took: sprite 0 does not exist.
    EXPECT_EQ(frame->GetViewWindow()->m_currentNumber, 5);
}

TEST_F(SpritePageTest, WheelScrollsTheActiveList) {
    for (int number = 1; number <= 80; ++number)
        AddSprite(number, 4, 4, 32);
    CMainWindow* frame = OpenOnSprites();
    const platform::WindowHandle list = List(frame)->GetHandle();
    // The click makes the list the active pane, to which the frame sends the wheel.
    Click(list, 20, 2);
    pw::SetScrollPos(list, pw::kScrollBarVertical, 10);
    struct Case {
        int delta, position;
    };
    // The cases continue from position 10: one notch up gives 10 - 3 = 7, half a notch changes
    // nothing, and two notches down give 7 + 6 = 13.
    for (const Case& c : {Case{120, 7}, Case{60, 7}, Case{-240, 13}}) {
        pw::SendMessage(frame->GetHandle(), msg::kMouseWheel, Wheel(c.delta), 0);
        EXPECT_EQ(List(frame)->m_vBar.GetPos(), c.position) << c.delta;
    }
}

TEST_F(SpritePageTest, MissingSpriteReadsAsNothing) {
    AddSprite(1, 4, 4, 32, true, 0, 3.9f, -2.9f);
    struct Case {
        int number, x, y;
        bool shown;
    };
    // 3.9 and -2.9 are cut toward zero to 3 and -2. A number without a sprite, negative ones
    // included, reads as position 0, 0 and not shown.
    for (const Case& c : {Case{1, 3, -2, true}, Case{2, 0, 0, false}, Case{-1, 0, 0, false}}) {
        EXPECT_EQ(dpparts::CSpriteEngine::GetSpriteX(c.number), c.x) << c.number;
        EXPECT_EQ(dpparts::CSpriteEngine::GetSpriteY(c.number), c.y) << c.number;
        EXPECT_EQ(dpparts::CSpriteEngine::IsSpriteShown(c.number), c.shown) << c.number;
    }
    EXPECT_EQ(chipmunk::GetEngine()->GetCurrentSprites().Find(2), nullptr) << "looking up makes no record";
}

// The thumbnail shrinks a picture to fit and centres it, never enlarges.
TEST_F(SpritePageTest, ThumbnailFitsAndKeepsItsPicture) {
    AddSprite(1, 640, 480, 32, true, 0x00000000u);  // transparent: the background shows
    AddSprite(2, 100, 50, 32, true, 0xFF0000FFu);
    chipmunk::GetOrCreateSprite(3);
    dpparts::CThumbnailWindow thumbnail;
    ASSERT_TRUE(thumbnail.Create(320, 400, "thumb", pw::style::kVisible, 0, 0, platform::kNoWindow, 0, 0));
    auto at = [&thumbnail](int x, int y) {
        return reinterpret_cast<const std::uint32_t*>(thumbnail.m_backBuffer.GetPixelAddress(0, y))[x] & 0xFFFFFFu;
    };
    constexpr std::uint32_t kGrey = 0xC8C8C8;
    thumbnail.SetSprite(1);
    thumbnail.Draw();
    // The 640 x 480 picture is halved to 320 x 240 to fit the width and centred in 400 rows: (400
    // - 240) / 2 = 80, so it covers rows 80 to 319 with grey above and below.
    EXPECT_EQ(at(0, 79), kGrey);
    EXPECT_EQ(at(0, 80), 0xFF00FFu);
    EXPECT_EQ(at(319, 319), 0xFF00FFu);
    EXPECT_EQ(at(0, 320), kGrey);

    thumbnail.SetSprite(2);
    thumbnail.Draw();
    // At its own size of 100 x 50 the picture starts at (320 - 100) / 2 = 110 and (400 - 50) / 2 =
    // 175, and ends at 209 and 224.
    EXPECT_EQ(at(109, 175), kGrey);
    EXPECT_EQ(at(110, 175), 0x0000FFu);
    EXPECT_EQ(at(209, 224), 0x0000FFu);
    EXPECT_EQ(at(210, 224), kGrey);
    EXPECT_EQ(at(110, 174), kGrey);

    // A sprite without a surface keeps the picture.
    thumbnail.SetSprite(3);
    thumbnail.Draw();
    EXPECT_EQ(at(110, 175), 0x0000FFu);

    // A new colour changes only the composed picture.
    thumbnail.SetSprite(1);
    thumbnail.m_background = 0x00FF00;  // green
    // Setting the same sprite again composes its picture anew, which brings in the changed colour;
    // the grey surround does not depend on it.
    thumbnail.SetSprite(1);
    thumbnail.Draw();
    EXPECT_EQ(at(0, 80), 0x00FF00u);
    EXPECT_EQ(at(0, 79), kGrey);
}

}  // namespace
