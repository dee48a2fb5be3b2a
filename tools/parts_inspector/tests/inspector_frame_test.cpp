/*
 * Drives the inspector as a user would, through window messages and a test clock, and checks
 * placement, stored settings, zoom, colours and drawn pixels. A test adds sprites, opens the frame
 * through the plug-in, sends clicks or commands and calls Tick so that the timers act on them. It
 * then reads the windows' members, the settings store or the canvas. Much of the state changes
 * only on a tick, so the place of each Tick call matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "main_system/debug_plugin.h"
#include "platform/dialog/box_recorder.h"
#include "platform/window/tool_bar.h"
#include "platform/window/tool_window.h"
#include "testing/golden_image.h"
#include "tools/parts_inspector/dp_parts.h"
#include "tools/parts_inspector/inspector_settings.h"
#include "tools/parts_inspector/tests/inspector_fixture.h"

namespace {

using namespace inspectortest;
namespace msg = pw::msg;
using common::SJ;
using dpparts::CMainWindow;
using dpparts::CViewWindow;

class InspectorFrameTest : public InspectorTest {
protected:
    // The plug-in goes first: the base TearDown ends the engines, the clock and the window backend
    // that its windows run on.
    void TearDown() override {
        dpparts::Destroy();
        InspectorTest::TearDown();
    }
    CMainWindow* Open() {
        // The plug-in object is created once per test, so opening again goes through the same
        // object. The tick gives the new windows their first update.
        if (!dpparts::GetPlugin())
            dpparts::Create(0);
        dpparts::GetPlugin()->OpenWindow();
        Tick();
        return dpparts::GetPlugin()->GetMainWindow();
    }
    static pw::Rect Placement(CMainWindow* frame) {
        pw::Rect rect{};
        pw::GetWindowPlacement(frame->GetHandle(), rect);
        return rect;
    }
    static std::uint32_t Stored(const char* name) {
        // No test expects 0xDEAD, so a read that leaves the value alone cannot pass for a stored
        // 0.
        std::uint32_t value = 0xDEAD;
        dpparts::ReadSetting(name, value);
        return value;
    }
    // The sprite tab, and the list's row `row` chosen (held over a tick).
    static void ChooseSprite(CMainWindow* frame, int row) {
        // The point (60, 10) lies on the second tab.
        Click(frame->GetTabWindow()->GetHandle(), 60, 10);
        // Puts the counter back to its starting value, so the next tick pulses and the list also
        // takes in sprites added since the last rebuild.
        frame->GetTabWindow()->m_spritePage->m_tickCounter = 10000;
        Tick();
        const platform::WindowHandle list = frame->GetTabWindow()->m_spritePage->m_list->GetHandle();
        // Header 24, margin 8, 12 per row, and 2 more to land inside the row: row 0 gives 34, row
        // 1 gives 46.
        const int y = 24 + 8 + row * 12 + 2;
        pw::SendMessage(list, msg::kMouseMove, 0, At(20, y));
        pw::SendMessage(list, msg::kLButtonDown, 0, At(20, y));
        // The list handles the press in Update, so the button stays down over this tick and is
        // released only afterwards.
        Tick();
        pw::SendMessage(list, msg::kLButtonUp, 0, At(20, y));
        Tick();
    }
    static void SetButton(CViewWindow* view, int command, bool checked) {
        // Sends a check message and no command, so the tests call Tick before they look at the
        // effect.
        pw::SendMessage(view->m_toolbar.GetHandle(), pw::toolbar::kCheckButton, static_cast<pw::WParam>(command),
                        checked ? 1 : 0);
    }
    static std::uint32_t ViewPixel(CViewWindow* view, int x, int y) {
        // Takes the address of the row's start and indexes it in whole 32-bit pixels. The mask
        // drops the top byte, so tests compare red, green and blue only.
        return reinterpret_cast<const std::uint32_t*>(view->m_backBuffer.GetPixelAddress(0, y))[x] & 0xFFFFFFu;
    }
};

TEST_F(InspectorFrameTest, PlacementDefaultsDamagedValuesAndTheRestoredRectangle) {
    platform::dialog::CBoxRecorder boxes;
    CMainWindow* frame = Open();
    pw::Rect rect = Placement(frame);
    // Nothing is stored yet in the test's own folder, so these are the defaults.
    EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}),
              (std::vector<int>{100, 100, 800, 600}));
    EXPECT_EQ(pw::GetWindowTitle(frame->GetHandle()), SJ("ﾊﾟｰﾂﾃﾞﾊﾞｯｶﾞ"));

    // Closed maximised, the frame stores the rectangle it restores to; the game goes on.
    ASSERT_TRUE(pw::MoveWindow(frame->GetHandle(), 40, 50, 700, 500));
    pw::ShowWindow(frame->GetHandle(), pw::kShowMaximised);
    const platform::WindowHandle old = frame->GetHandle();
    // The exit command must destroy the window before SendMessage returns, as the next check runs
    // without a tick.
    pw::SendMessage(old, msg::kCommand, CMainWindow::kCommandExit, 0);
    EXPECT_FALSE(pw::IsWindow(old));
    EXPECT_EQ((std::vector<std::uint32_t>{Stored("CMainWindowWindowPosX"), Stored("CMainWindowWindowPosY"),
                                          Stored("CMainWindowWindowWidth"), Stored("CMainWindowWindowHeight")}),
              (std::vector<std::uint32_t>{40, 50, 700, 500}));
    rect = Placement(Open());
    EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right - rect.left}), (std::vector<int>{40, 50, 700}));

    // A size below 1 from a damaged store takes the default.
    struct Case {
        int width, height, expectWidth, expectHeight;
    };
    // Each side falls back by itself: 0 by 300 becomes 800 by 300. The -5 is stored as the
    // unsigned 4294967291, so the reader has to take it as signed again.
    for (const Case& c : {Case{0, 300, 800, 300}, Case{-5, -5, 800, 600}, Case{500, 0, 500, 600}}) {
        // Closing saves the frame's own size, so it has to come before the writes; otherwise it
        // would replace the damaged values.
        dpparts::GetPlugin()->CloseWindow();
        dpparts::WriteSetting("CMainWindowWindowWidth", static_cast<std::uint32_t>(c.width));
        dpparts::WriteSetting("CMainWindowWindowHeight", static_cast<std::uint32_t>(c.height));
        rect = Placement(Open());
        EXPECT_EQ(rect.right - rect.left, c.expectWidth) << c.width << " x " << c.height;
        EXPECT_EQ(rect.bottom - rect.top, c.expectHeight) << c.width << " x " << c.height;
    }
    // Opening, closing and opening again shows no class or creation box.
    EXPECT_TRUE(boxes.RecordedTexts().empty());
}

TEST_F(InspectorFrameTest, OpeningAgainSavesAndClearsTheChecks) {
    CMainWindow* frame = Open();
    pw::SendMessage(frame->GetHandle(), msg::kCommand, CMainWindow::kCommandHideParts, 0);
    const pw::MenuHandle menu = pw::GetMenu(frame->GetHandle());
    // The command must reach both places, the menu's check mark and the flag in the parts list.
    EXPECT_NE(pw::GetMenuItemState(menu, CMainWindow::kCommandHideParts) & pw::menuflag::kChecked, 0);
    EXPECT_TRUE(frame->GetTabWindow()->m_partsPage->m_list->m_hideHidden);
    pw::MoveWindow(frame->GetHandle(), 10, 20, 640, 480);
    // The debug menu's item again: this frame closes (saving) and a new one opens.
    {
        kolm0::CDebugPlugin host;
        // The host looks the tool up by name and is given the plug-in object that already exists,
        // so it acts on the frame opened above.
        host.SetToolSource([](const std::string& name) -> IJaffaDebugPlugin* {
            return name == "DPParts" ? dpparts::GetPlugin() : nullptr;
        });
        ASSERT_TRUE(host.Add("DPParts"));
        EXPECT_EQ(host.GetMenuCaption(0), SJ("ﾊﾟｰﾂ(&P)"));
        ASSERT_TRUE(host.OpenWindow(0));
        frame = dpparts::GetPlugin()->GetMainWindow();
        // Read without a tick: the new frame must already stand where the old one was when it
        // closed.
        const pw::Rect rect = Placement(frame);
        EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right - rect.left}), (std::vector<int>{10, 20, 640}));
        // The check belongs to the old frame's menu; the new frame has to start with it cleared.
        EXPECT_EQ(pw::GetMenuItemState(pw::GetMenu(frame->GetHandle()), CMainWindow::kCommandHideParts) &
                      pw::menuflag::kChecked,
                  0);
        // The host's closing closes the frame; the object stays for the next opening.
        host.CloseAll();
        EXPECT_EQ(dpparts::GetPlugin()->GetMainWindow(), nullptr);
    }
    // AddRef returning 2 shows that one reference is left after the host has gone. The Release
    // puts the count back to 1 for Destroy in TearDown.
    EXPECT_EQ(dpparts::GetPlugin()->AddRef(), 2);
    EXPECT_EQ(dpparts::GetPlugin()->Release(), 1);
}

TEST_F(InspectorFrameTest, WheelZoomsTheActiveView) {
    CMainWindow* frame = Open();
    CViewWindow* view = frame->GetViewWindow();
    // The click makes the view the active child, without which the wheel would not reach it.
    Click(view->GetHandle(), 5, 60);
    ASSERT_EQ(frame->m_activeChild, view);
    struct Case {
        float before;
        int delta;
        float after;
    };
    // A step is 0.25 whatever the size of the turn: -240 goes from 1 to 0.75, not to 0.5. The half
    // notch of -60 is expected to go up to 1.25, and 0.25 and 16 are the ends, where the zoom
    // stays. Multiples of 0.25 are exact in a float, so EXPECT_EQ can compare them.
    for (const Case& c : {Case{0.25f, -120, 0.25f}, Case{16.0f, 120, 16.0f}, Case{1.0f, -60, 1.25f},
                          Case{1.0f, -240, 0.75f}}) {
        view->m_zoom = c.before;
        pw::SendMessage(frame->GetHandle(), msg::kMouseWheel, Wheel(c.delta), 0);
        EXPECT_EQ(view->m_zoom, c.after) << c.before << " " << c.delta;
    }
    // Not the active child: the view keeps its zoom.
    Click(frame->GetTabWindow()->GetHandle(), 300, 10);
    // The click at (300, 10) gave the active slot to the tab window. The 0.75 expected below is
    // what the last case above left behind.
    pw::SendMessage(frame->GetHandle(), msg::kMouseWheel, Wheel(120), 0);
    EXPECT_EQ(view->m_zoom, 0.75f);
}

TEST_F(InspectorFrameTest, ColourDialogsAndThePartsCountBox) {
    AddSprite(1, 4, 4, 32, true, 0x00000000u);
    platform::dialog::CBoxRecorder boxes;
    CMainWindow* frame = Open();
    CViewWindow* view = frame->GetViewWindow();
    // Cancel keeps the colour; a chosen one replaces it and stays for the next frame.
    pw::SendMessage(frame->GetHandle(), msg::kCommand, CMainWindow::kCommandViewColour, 0);
    // No colour was queued, so the recorder answers the dialog as cancelled and the default
    // magenta stays.
    EXPECT_EQ(view->m_background, 0xFF00FFu);
    boxes.QueueColour(0x336699);
    pw::SendMessage(frame->GetHandle(), msg::kCommand, CMainWindow::kCommandViewColour, 0);
    EXPECT_EQ(view->m_background, 0x336699u);
    boxes.QueueColour(0x00FF00);
    pw::SendMessage(frame->GetHandle(), msg::kCommand, CMainWindow::kCommandThumbnailColour, 0);
    EXPECT_EQ(frame->GetTabWindow()->m_spritePage->m_thumbnail->m_background, 0x00FF00u);

    // The counts: the parts page's report, an empty text on the sprite page.
    pw::SendMessage(frame->GetHandle(), msg::kCommand, CMainWindow::kCommandPartsCount, 0);
    // Moves to the sprite page, where the same command has to give an empty text.
    ChooseSprite(frame, 0);
    pw::SendMessage(frame->GetHandle(), msg::kCommand, CMainWindow::kCommandPartsCount, 0);
    const auto records = boxes.Records();
    // Three colour dialogs come first, so the two count boxes are records 3 and 4.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[3].caption, "パーツ数の詳細");
    EXPECT_NE(records[3].text, "");
    EXPECT_EQ(records[4].caption, "パーツ数の詳細");
    EXPECT_EQ(records[4].text, "");

    // The colours and the draw type are read from the store only after closing, which writes them.
    dpparts::GetPlugin()->CloseWindow();
    EXPECT_EQ(Stored("CViewWindowBGColor"), 0x336699u);
    // Alpha counts 1 and colour 2, so both together give 3.
    EXPECT_EQ(Stored("CThumbnailWindowBGColor"), 0x00FF00u);
    // The draw type as the buttons stood: α and P checked, the screen button not.
    EXPECT_EQ(Stored("CViewWindowDrawType"), 3u);
    // A new frame has to take its background from the store and not from the default.
    EXPECT_EQ(Open()->GetViewWindow()->m_background, 0x336699u);
}

// The view by tool bar state, zoom steps, the retried sprite and the readout.
TEST_F(InspectorFrameTest, ViewWindow) {
    // Red at alpha 128, placed away from the origin so that screen mode further down can be told
    // from the sprite shown alone.
    AddSprite(1, 4, 4, 32, true, 0x80FF0000u, 100.0f, 50.0f);
    // Sprite 2 has no surface yet; the end of the test depends on that.
    chipmunk::GetOrCreateSprite(2);
    CMainWindow* frame = Open();
    CViewWindow* view = frame->GetViewWindow();
    ChooseSprite(frame, 0);
    ASSERT_EQ(view->m_currentNumber, 1);
    EXPECT_TRUE(view->m_spriteAlone) << "the screen button starts unchecked";

    struct DrawCase {
        bool alpha, colour;
        std::uint32_t pixel;
    };
    // Neither button leaves the background, alpha alone shows 0x80 as grey, and colour alone shows
    // plain red. With both, red lies over magenta: the blue that shows through is 255 * 127 / 255
    // = 127, or 0x7F.
    for (const DrawCase& c : {DrawCase{false, false, 0xFF00FF}, DrawCase{true, false, 0x808080},
                              DrawCase{false, true, 0xFF0000}, DrawCase{true, true, 0xFF007F}}) {
        SetButton(view, CViewWindow::kCommandAlpha, c.alpha);
        SetButton(view, CViewWindow::kCommandColour, c.colour);
        Tick();
        // The picture starts at row 34 of the back buffer. The sprite is 4 wide, so x = 4 is the
        // first column of the margin.
        EXPECT_EQ(ViewPixel(view, 0, 34), c.pixel) << c.alpha << c.colour;
        EXPECT_EQ(ViewPixel(view, 4, 34), 0xC8C8C8u) << "margin";
    }

    // Readout at zoom 1: the pixel under the cursor; none over the margin or the band.
    struct ReadCase {
        int x, y;
        const char* colour;
    };
    // Window points lie 28 below back buffer rows, so 28 + 34 + 1 is picture row 1. x = 10 is past
    // the 4 columns, and y = 40 is buffer row 12, in the band above the picture.
    for (const ReadCase& c : {ReadCase{1, 28 + 34 + 1, " [R:255] [G:  0] [B:  0] [A:128]"},
                              ReadCase{10, 28 + 34 + 1, ""}, ReadCase{1, 40, ""}}) {
        pw::SendMessage(view->GetHandle(), msg::kMouseMove, 0, At(c.x, c.y));
        Tick();
        EXPECT_EQ(view->m_readoutColour, c.colour) << c.x << ", " << c.y;
    }
    pw::SendMessage(view->GetHandle(), msg::kMouseMove, 0, At(1, 28 + 34 + 1));
    Tick();
    EXPECT_EQ(view->m_readoutPlace, " [X:   1/   4] [Y:   1/   4] [Zoom:1.00]");

    // Zoom buttons count once a press and stop at the ends.
    struct ZoomCase {
        float before;
        int command;
        float after;
    };
    for (const ZoomCase& c : {ZoomCase{0.5f, CViewWindow::kCommandZoomOut, 0.25f},
                              ZoomCase{0.25f, CViewWindow::kCommandZoomOut, 0.25f},
                              ZoomCase{16.0f, CViewWindow::kCommandZoomIn, 16.0f},
                              ZoomCase{1.0f, CViewWindow::kCommandZoomIn, 1.25f}}) {
        view->m_zoom = c.before;
        pw::SendMessage(view->GetHandle(), msg::kCommand, static_cast<pw::WParam>(c.command), 0);
        // The second tick shows that one press is not counted again.
        Tick(2);
        EXPECT_EQ(view->m_zoom, c.after) << c.before << " " << c.command;
    }
    view->m_zoom = 16.0f;
    // At zoom 16 a left double click has no step left to go up, while the right one below goes
    // down by 0.25.
    pw::SendMessage(view->GetHandle(), msg::kLButtonDblClk, 0, At(5, 70));
    EXPECT_EQ(view->m_zoom, 16.0f);
    pw::SendMessage(view->GetHandle(), msg::kRButtonDblClk, 0, At(5, 70));
    EXPECT_EQ(view->m_zoom, 15.75f);

    // Screen mode: the sprite at (100, 50) under zoom 2; the point one pixel
    // inside its top-left corner reads pixel (0, 0).
    SetButton(view, CViewWindow::kCommandScreen, true);
    view->m_zoom = 2.0f;
    // At zoom 2 the sprite's left edge is 100 * 2 = 200 and its top 34 + 50 * 2 = 134 in the back
    // buffer, 28 more in the window. One pixel further in is still half of a doubled pixel, so it
    // reads 0.
    pw::SendMessage(view->GetHandle(), msg::kMouseMove, 0, At(201, 134 + 28 + 1));
    Tick();
    EXPECT_FALSE(view->m_spriteAlone);
    EXPECT_EQ(view->m_readoutPlace, " [X:   0/   4] [Y:   0/   4] [Zoom:2.00]");

    // A sprite without a surface empties the picture; the view keeps its
    // number and tries again every tick until the sprite has one.
    ChooseSprite(frame, 1);
    EXPECT_EQ(view->m_currentNumber, 1);
    EXPECT_FALSE(view->m_pixels.IsValid());
    // Gives the existing sprite 2 a surface. One tick without another click must then be enough
    // for the view to show it.
    AddSprite(2, 2, 2, 32, true, 0xFF0000FFu);
    Tick();
    EXPECT_EQ(view->m_currentNumber, 2);
    EXPECT_TRUE(view->m_pixels.IsValid());
}

std::vector<std::uint8_t> Bytes(const std::vector<std::uint32_t>& pixels) {
    std::vector<std::uint8_t> bytes(pixels.size() * 4);
    // Copies the pixels in memory order, so on a little-endian machine each gives blue, green, red
    // and then the top byte, the form in which the golden pictures are compared.
    std::memcpy(bytes.data(), pixels.data(), bytes.size());
    return bytes;
}

// Four 8 x 8 sprites side by side, each at zoom 2 in one draw type: the
// picture's columns go from transparent to opaque, its rows from red to
// green, over the magenta background.
TEST_F(InspectorFrameTest, ViewPictureByDrawType) {
    auto* sprite = AddSprite(1, 8, 8, 32);
    // The cast holds because AddSprite gave the sprite a CTestSurface for depth 32.
    auto* surface = static_cast<testsupport::CTestSurface*>(sprite->m_surface);
    surface->Fill([](int x, int y) {
        // Scales 0 to 7 onto 0 to 255 in whole numbers: x = 1 gives 36, x = 7 gives 255. Red falls
        // by the same steps as green rises, and blue stays at 0x20.
        const std::uint32_t alpha = static_cast<std::uint32_t>(x * 255 / 7);
        const std::uint32_t red = static_cast<std::uint32_t>(255 - y * 255 / 7);
        const std::uint32_t green = static_cast<std::uint32_t>(y * 255 / 7);
        return alpha << 24 | red << 16 | green << 8 | 0x20u;
    });
    CMainWindow* frame = Open();
    CViewWindow* view = frame->GetViewWindow();
    ChooseSprite(frame, 0);
    view->m_zoom = 2.0f;
    // The 8 x 8 sprite covers 16 x 16 pixels at zoom 2, so a cell of 20 also takes in 4 pixels of
    // margin to the right and below.
    constexpr int kCell = 20;
    std::vector<std::uint32_t> strip(static_cast<std::size_t>(kCell * 4 * kCell), 0);
    // Ordered so that the index equals the draw type, alpha as 1 plus colour as 2; the assertion
    // in the loop checks this.
    const bool checks[4][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (int type = 0; type < 4; ++type) {
        SetButton(view, CViewWindow::kCommandAlpha, checks[type][0]);
        SetButton(view, CViewWindow::kCommandColour, checks[type][1]);
        Tick();
        ASSERT_EQ(view->m_drawType, type);
        // Copies the cell into its place in the strip, 80 pixels to a row: type 2, x = 3, y = 1
        // goes to 80 + 40 + 3 = 123.
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x)
                strip[static_cast<std::size_t>(y * kCell * 4 + type * kCell + x)] =
                    reinterpret_cast<const std::uint32_t*>(view->m_backBuffer.GetPixelAddress(0, 34 + y))[x];
    }
    const auto result = testsupport::CompareWithGolden("parts_inspector_view_draw_types", kCell * 4, kCell,
                                                       Bytes(strip), {0, 0.0});
    EXPECT_TRUE(result.matched) << result.message;
}

// The sprite tab: the thumbnail of the hovered sprite over the list.
TEST_F(InspectorFrameTest, SpritePagePicture) {
    // The four sprites differ in what the rows and the thumbnail have to show: a sprite alpha of
    // 128, a 24-bit surface without alpha, a hidden sprite with see-through pixels, and one with
    // no surface.
    AddSprite(1, 120, 60, 32, true, 0xFF3060C0u, 10.0f, 20.0f)->m_alpha = 128;
    AddSprite(2, 40, 40, 24, true, 0x20C040u, 200.0f, 100.0f);
    AddSprite(3, 300, 20, 32, false, 0x80FF8000u);
    chipmunk::GetOrCreateSprite(4);
    CMainWindow* frame = Open();
    ChooseSprite(frame, 0);
    // The cursor rests on the first row: the thumbnail shows sprite 1.
    Tick(2);
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    // Reads the canvas of the whole frame, so a change in the frame's other panes also shows up
    // against this golden picture.
    ASSERT_TRUE(pw::ReadWindowCanvas(frame->GetHandle(), pixels, width, height));
    const auto result =
        testsupport::CompareWithGolden("parts_inspector_sprite_page", width, height, Bytes(pixels), {0, 0.0});
    EXPECT_TRUE(result.matched) << result.message;
}

}  // namespace
