#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/tests/window_recording.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/tool_window.h"
#include "platform/window/window.h"

namespace {

namespace pw = platform::window;
using platform::WindowHandle;
using pw::HostEvent;
using pw::HostEventKind;
namespace msg = pw::msg;

using windowtest::Recording;
using windowtest::Seen;

using windowtest::Pump;

// A 320 x 240 window in process with two overlapping children: A at
// (10, 10) and B, made later, at (50, 50), both 100 x 100.
class ChildWindows : public testing::Test {
protected:
    void SetUp() override {
        pw::SetBackend(pw::Backend::kInProcess);
        ASSERT_TRUE(pw::RegisterWindowClass("ChildTest", &Recording));
        m_top = Make(platform::kNoWindow, 0, 0, 320, 240);
        m_a = Make(m_top, 10, 10, 100, 100);
        m_b = Make(m_top, 50, 50, 100, 100);
        ASSERT_TRUE(m_top && m_a && m_b);
        Seen().clear();
    }
    void TearDown() override {
        if (pw::IsWindow(m_top))
            pw::DestroyWindow(m_top);
        pw::ReleaseCapture();
        Pump();
        pw::UnregisterWindowClass("ChildTest");
        pw::SetBackend(pw::Backend::kAuto);
        Seen().clear();
    }
    static WindowHandle Make(WindowHandle parent, int x, int y, int width, int height) {
        pw::CreateWindowParams params;
        params.className = "ChildTest";
        params.parent = parent;
        params.x = x;
        params.y = y;
        params.width = width;
        params.height = height;
        params.visible = true;
        return pw::CreateWindow(params);
    }
    void Click(int x, int y) {
        HostEvent e;
        e.kind = HostEventKind::kButtonDown;
        e.x = x;
        e.y = y;
        ASSERT_TRUE(pw::InjectEvent(m_top, e));
        Pump();
    }
    static std::vector<pw::Message> Only(std::uint32_t kind) {
        std::vector<pw::Message> out;
        for (const pw::Message& m : Seen())
            if (m.message == kind)
                out.push_back(m);
        return out;
    }

    WindowHandle m_top = platform::kNoWindow;
    WindowHandle m_a = platform::kNoWindow;
    WindowHandle m_b = platform::kNoWindow;
};

TEST_F(ChildWindows, AClickReachesTheDeepestVisibleChildInItsCoordinates) {
    struct Case {
        int x, y;
        bool hideB;
        int target;  // 0 the top, 1 A, 2 B
        int tx, ty;
    };
    const Case cases[] = {
        {60, 60, false, 2, 10, 10},                                 // the overlap: the later child
        {20, 20, false, 1, 10, 10},                                 // A alone
        {5, 5, false, 0, 5, 5},                                     // no child
        {149, 149, false, 2, 99, 99},                               // B's last pixel
        {150, 150, false, 0, 150, 150}, {60, 60, true, 1, 50, 50},  // B hidden
    };
    for (const Case& c : cases) {
        pw::ShowWindow(m_b, c.hideB ? pw::kShowHide : pw::kShow);
        Seen().clear();
        Click(c.x, c.y);
        const auto downs = Only(msg::kLButtonDown);
        ASSERT_EQ(downs.size(), 1u) << c.x << "," << c.y;
        const WindowHandle windows[3] = {m_top, m_a, m_b};
        EXPECT_EQ(downs[0].window, windows[c.target]) << c.x << "," << c.y;
        EXPECT_EQ(pw::PointX(downs[0].lParam), c.tx);
        EXPECT_EQ(pw::PointY(downs[0].lParam), c.ty);
    }
}

TEST_F(ChildWindows, TheCaptureTakesTheMouseWherever) {
    pw::SetCapture(m_a);
    Click(200, 200);
    const auto downs = Only(msg::kLButtonDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].window, m_a);
    EXPECT_EQ(pw::PointX(downs[0].lParam), 190);
    EXPECT_EQ(pw::PointY(downs[0].lParam), 190);
}

TEST_F(ChildWindows, KeysAndTheWheelGoToTheFocusThenToItsParent) {
    pw::SetFocus(m_b);
    HostEvent key;
    key.kind = HostEventKind::kKeyDown;
    key.key = pw::vk::kDown;
    ASSERT_TRUE(pw::InjectEvent(m_top, key));
    HostEvent wheel;
    wheel.kind = HostEventKind::kWheel;
    wheel.wheel = 1;
    ASSERT_TRUE(pw::InjectEvent(m_top, wheel));
    Pump();
    // B leaves both to the default, which hands them to the parent.
    const auto keys = Only(msg::kKeyDown);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].window, m_b);
    EXPECT_EQ(keys[1].window, m_top);
    const auto wheels = Only(msg::kMouseWheel);
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0].window, m_b);
    EXPECT_EQ(wheels[1].window, m_top);
    key.kind = HostEventKind::kKeyUp;  // leave the key state as found
    ASSERT_TRUE(pw::InjectEvent(m_top, key));
    Pump();
}

TEST_F(ChildWindows, ChildrenDieWithTheirParent) {
    const WindowHandle grandchild = Make(m_a, 0, 0, 10, 10);
    ASSERT_TRUE(grandchild);
    EXPECT_EQ(pw::GetParent(grandchild), m_a);
    Seen().clear();
    pw::DestroyWindow(m_top);
    EXPECT_FALSE(pw::IsWindow(m_a));
    EXPECT_FALSE(pw::IsWindow(m_b));
    EXPECT_FALSE(pw::IsWindow(grandchild));
    const auto destroys = Only(msg::kDestroy);
    ASSERT_EQ(destroys.size(), 4u);
    EXPECT_EQ(destroys[0].window, m_top);
    EXPECT_EQ(destroys[1].window, m_b);  // the last made first
    EXPECT_EQ(destroys[2].window, m_a);
    EXPECT_EQ(destroys[3].window, grandchild);
}

TEST_F(ChildWindows, PlacesInParentCoordinates) {
    pw::MoveWindow(m_top, 100, 200, 320, 240);
    pw::Rect rect;
    ASSERT_TRUE(pw::GetWindowRect(m_b, rect));
    EXPECT_EQ(rect, (pw::Rect{150, 250, 250, 350}));
    pw::MoveWindow(m_b, 5, 6, 7, 8);
    ASSERT_TRUE(pw::GetClientRect(m_b, rect));
    EXPECT_EQ(rect, (pw::Rect{0, 0, 7, 8}));
    pw::Point p{1, 1};
    pw::ClientToScreen(m_b, p);
    EXPECT_EQ(p, (pw::Point{106, 207}));
}

std::vector<std::uint32_t> Solid(int width, int height, std::uint32_t color) {
    return std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, color);
}

// Copies land in the top-level canvas, clipped to the child and every ancestor.
TEST_F(ChildWindows, ClippedCopies) {
    const std::uint32_t red = 0xFFFF0000u;
    const std::uint32_t green = 0xFF00FF00u;
    pw::MoveWindow(m_b, 250, 200, 100, 100);  // runs off the parent's 320 x 240
    const auto redPixels = Solid(100, 100, red);
    ASSERT_TRUE(pw::CopyToWindowCanvas(m_b, reinterpret_cast<const std::uint8_t*>(redPixels.data()), 400, 100,
                                       100, 0, 0));
    // A grandchild of A larger than A, drawn at -5, -5 in its own client.
    const WindowHandle grandchild = Make(m_a, 90, 90, 50, 50);
    const auto greenPixels = Solid(50, 50, green);
    ASSERT_TRUE(pw::CopyToWindowCanvas(grandchild, reinterpret_cast<const std::uint8_t*>(greenPixels.data()),
                                       200, 50, 50, -5, -5));
    std::vector<std::uint32_t> canvas;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(pw::ReadWindowCanvas(m_top, canvas, width, height));
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 240);
    const auto at = [&](int x, int y) { return canvas[static_cast<std::size_t>(y) * width + x]; };
    EXPECT_EQ(at(249, 199), 0xFFFFFFFFu);
    EXPECT_EQ(at(250, 200), red);
    EXPECT_EQ(at(319, 239), red);
    // The grandchild: from A's (90, 90) to A's edge at (110, 110) in the top's client.
    EXPECT_EQ(at(99, 99), 0xFFFFFFFFu);
    EXPECT_EQ(at(100, 100), green);
    EXPECT_EQ(at(109, 109), green);
    EXPECT_EQ(at(110, 110), 0xFFFFFFFFu);
    // A hidden child draws nothing.
    pw::ShowWindow(m_a, pw::kShowHide);
    const auto bluePixels = Solid(100, 100, 0xFF0000FFu);
    ASSERT_TRUE(pw::CopyToWindowCanvas(m_a, reinterpret_cast<const std::uint8_t*>(bluePixels.data()), 400,
                                       100, 100, 0, 0));
    ASSERT_TRUE(pw::ReadWindowCanvas(m_top, canvas, width, height));
    EXPECT_EQ(at(20, 20), 0xFFFFFFFFu);
}

// ---- Scroll bars -----------------------------------------------------------------

struct ScrollCase {
    const char* label;
    std::uint32_t mask;
    int min, max;
    unsigned page;
    int pos;
    int wantPos;
    unsigned wantPage;
};

class ScrollBars : public ChildWindows, public testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollBars, ClampAsTheHostDoes) {
    const ScrollCase& c = GetParam();
    pw::ScrollInfo start;
    start.mask = pw::scrollmask::kRange | pw::scrollmask::kPage | pw::scrollmask::kPos;
    start.min = 0;
    start.max = 99;
    start.page = 10;
    start.pos = 5;
    pw::SetScrollInfo(m_top, pw::kScrollBarVertical, start);
    pw::ScrollInfo info;
    info.mask = c.mask;
    info.min = c.min;
    info.max = c.max;
    info.page = c.page;
    info.pos = c.pos;
    EXPECT_EQ(pw::SetScrollInfo(m_top, pw::kScrollBarVertical, info), c.wantPos);
    pw::ScrollInfo back;
    ASSERT_TRUE(pw::GetScrollInfo(m_top, pw::kScrollBarVertical, back));
    EXPECT_EQ(back.pos, c.wantPos);
    EXPECT_EQ(back.page, c.wantPage);
}

namespace sm = pw::scrollmask;
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollBars,
    testing::Values(ScrollCase{"pos_inside", sm::kPos, 0, 0, 0, 50, 50, 10},
                    ScrollCase{"pos_past_page_end", sm::kPos, 0, 0, 0, 95, 90, 10},
                    ScrollCase{"pos_below_min", sm::kPos, 0, 0, 0, -3, 0, 10},
                    ScrollCase{"page_larger_than_range", sm::kPage, 0, 0, 500, 0, 0, 100},
                    ScrollCase{"page_zero_allows_max", sm::kPage | sm::kPos, 0, 0, 0, 99, 99, 0},
                    ScrollCase{"new_range_moves_pos", sm::kRange, 10, 20, 0, 0, 10, 10},
                    ScrollCase{"empty_range", sm::kRange | sm::kPos, 0, -1, 0, 7, 0, 0}),
    [](const testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.label); });

TEST_F(ChildWindows, ScrollPositionAndCodes) {
    pw::ScrollInfo info;
    info.min = 0;
    info.max = 9;
    info.page = 1;
    pw::SetScrollInfo(m_top, pw::kScrollBarHorizontal, info);
    EXPECT_EQ(pw::SetScrollPos(m_top, pw::kScrollBarHorizontal, 4), 0);
    EXPECT_EQ(pw::SetScrollPos(m_top, pw::kScrollBarHorizontal, 40), 4);
    EXPECT_EQ(pw::GetScrollPos(m_top, pw::kScrollBarHorizontal), 9);
    EXPECT_TRUE(pw::IsScrollBarShown(m_top, pw::kScrollBarHorizontal));
    EXPECT_FALSE(pw::IsScrollBarShown(m_top, pw::kScrollBarVertical));
    EXPECT_EQ(pw::SetScrollPos(m_top, 2, 1), 0);  // no such bar
    EXPECT_FALSE(pw::GetScrollInfo(0x1, pw::kScrollBarHorizontal, info));
    // The bars go with their window.
    pw::DestroyWindow(m_top);
    EXPECT_EQ(pw::GetScrollPos(m_top, pw::kScrollBarHorizontal), 0);
}

// ---- The bars on the screen: client area, presses, drags, pixels ---------------

// The top window with a vertical bar of 0..99, page 10 at `pos` and, when
// asked, a horizontal bar of the same.
void SetBars(WindowHandle window, bool vertical, bool horizontal, int pos) {
    for (int bar : {pw::kScrollBarVertical, pw::kScrollBarHorizontal}) {
        const bool on = bar == pw::kScrollBarVertical ? vertical : horizontal;
        pw::ScrollInfo info;
        info.min = 0;
        info.max = on ? 99 : 0;
        info.page = 10;
        info.pos = pos;
        pw::SetScrollInfo(window, bar, info);
    }
}

class ScrollBarMouse : public ChildWindows {
protected:
    void Mouse(HostEventKind kind, int x, int y) {
        HostEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        ASSERT_TRUE(pw::InjectEvent(m_top, e));
        Pump();
    }
    // The scroll messages seen, as (vertical, code, position) triples.
    struct Sent {
        bool vertical;
        int code;
        int pos;
        bool operator==(const Sent&) const = default;
    };
    static std::vector<Sent> Scrolls() {
        std::vector<Sent> out;
        for (const pw::Message& m : Seen())
            if (m.message == msg::kHScroll || m.message == msg::kVScroll)
                out.push_back({m.message == msg::kVScroll, static_cast<int>(m.wParam & 0xFFFF),
                               static_cast<int>(m.wParam >> 16)});
        return out;
    }
};

TEST_F(ScrollBarMouse, EachShownBarTakesSixteenPixelsFromTheClientArea) {
    struct Case {
        bool vertical, horizontal;
        pw::Rect client;
    };
    const Case cases[] = {{false, false, {0, 0, 320, 240}},
                          {true, false, {0, 0, 304, 240}},
                          {false, true, {0, 0, 320, 224}},
                          {true, true, {0, 0, 304, 224}}};
    for (const Case& c : cases) {
        SetBars(m_top, c.vertical, c.horizontal, 0);
        pw::Rect client;
        ASSERT_TRUE(pw::GetClientRect(m_top, client));
        EXPECT_EQ(client, c.client) << c.vertical << c.horizontal;
        pw::Rect bar;
        EXPECT_EQ(pw::GetScrollBarRect(m_top, pw::kScrollBarVertical, bar), c.vertical);
        if (c.vertical) {
            EXPECT_EQ(bar, (pw::Rect{c.client.right, 0, c.client.right + 16, c.client.bottom}));
        }
        // The canvas covers the client area and its bars.
        std::vector<std::uint32_t> pixels;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(pw::ReadWindowCanvas(m_top, pixels, width, height));
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 240);
    }
    // A bar coming or going tells the window its new client size.
    const auto sizes = Only(msg::kSize);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(pw::PointX(sizes.back().lParam), 304);
    EXPECT_EQ(pw::PointY(sizes.back().lParam), 224);
    // The outer rectangle stays: the bars come out of the client area.
    pw::Rect outer;
    pw::GetWindowRect(m_top, outer);
    EXPECT_EQ(outer, (pw::Rect{0, 0, 320, 240}));
}

// Both bars at 45 of 0..99, page 10, in a 320 x 240 window: the vertical bar
// at x 304-319, y 0-223 (thumb 19 pixels at y 102), the horizontal at y
// 224-239, x 0-303 (thumb 27 pixels at x 138).
TEST_F(ScrollBarMouse, APressSendsItsPartsCodeAndTheReleaseEndsIt) {
    namespace sc = pw::scroll;
    struct Case {
        int x, y;
        std::vector<Sent> want;  // empty: no bar message
        bool clientGetsIt;
    };
    const Case cases[] = {
        {310, 5, {{true, sc::kLineUp, 0}, {true, sc::kEndScroll, 0}}, false},
        {310, 220, {{true, sc::kLineDown, 0}, {true, sc::kEndScroll, 0}}, false},
        {310, 60, {{true, sc::kPageUp, 0}, {true, sc::kEndScroll, 0}}, false},
        {310, 200, {{true, sc::kPageDown, 0}, {true, sc::kEndScroll, 0}}, false},
        {310,
         110,
         {{true, sc::kThumbTrack, 45}, {true, sc::kThumbPosition, 45}, {true, sc::kEndScroll, 0}},
         false},
        {5, 230, {{false, sc::kLineUp, 0}, {false, sc::kEndScroll, 0}}, false},
        {300, 230, {{false, sc::kLineDown, 0}, {false, sc::kEndScroll, 0}}, false},
        {100, 230, {{false, sc::kPageUp, 0}, {false, sc::kEndScroll, 0}}, false},
        {250, 230, {{false, sc::kPageDown, 0}, {false, sc::kEndScroll, 0}}, false},
        {150,
         230,
         {{false, sc::kThumbTrack, 45}, {false, sc::kThumbPosition, 45}, {false, sc::kEndScroll, 0}},
         false},
        {310, 230, {}, false},  // the corner between the bars
        {200, 200, {}, true},   // the client area
    };
    SetBars(m_top, true, true, 45);
    for (const Case& c : cases) {
        Seen().clear();
        Mouse(HostEventKind::kButtonDown, c.x, c.y);
        Mouse(HostEventKind::kButtonUp, c.x, c.y);
        EXPECT_EQ(Scrolls(), c.want) << c.x << "," << c.y;
        EXPECT_EQ(Only(msg::kLButtonDown).size(), c.clientGetsIt ? 1u : 0u) << c.x << "," << c.y;
        EXPECT_EQ(Only(msg::kLButtonUp).size(), c.clientGetsIt ? 1u : 0u) << c.x << "," << c.y;
        // Only the window's handler moves the position.
        EXPECT_EQ(pw::GetScrollPos(m_top, pw::kScrollBarVertical), 45);
        EXPECT_EQ(pw::GetScrollPos(m_top, pw::kScrollBarHorizontal), 45);
    }
}

// The vertical bar alone at 0 of 0..99, page 10: track y 16-223 (208
// pixels), thumb 20 pixels, so 188 pixels of travel for 90 positions.
TEST_F(ScrollBarMouse, DraggingTheThumbTracksUntilTheRelease) {
    namespace sc = pw::scroll;
    SetBars(m_top, true, false, 0);
    Seen().clear();
    Mouse(HostEventKind::kButtonDown, 310, 20);  // 4 pixels into the thumb
    Mouse(HostEventKind::kMouseMove, 310, 20 + 94);
    pw::ScrollInfo info;
    ASSERT_TRUE(pw::GetScrollInfo(m_top, pw::kScrollBarVertical, info));
    EXPECT_EQ(info.trackPos, 45);
    EXPECT_EQ(info.pos, 0);
    Mouse(HostEventKind::kMouseMove, 200, 400);  // far below and off the bar: the end
    Mouse(HostEventKind::kMouseMove, 200, 401);  // no change, no message
    Mouse(HostEventKind::kButtonUp, 200, 400);
    const std::vector<Sent> want = {{true, sc::kThumbTrack, 0},
                                    {true, sc::kThumbTrack, 45},
                                    {true, sc::kThumbTrack, 90},
                                    {true, sc::kThumbPosition, 90},
                                    {true, sc::kEndScroll, 0}};
    EXPECT_EQ(Scrolls(), want);
    // The drag kept the mouse: the window saw no moves or buttons.
    EXPECT_TRUE(Only(msg::kMouseMove).empty());
    EXPECT_TRUE(Only(msg::kLButtonUp).empty());
    EXPECT_EQ(pw::GetScrollPos(m_top, pw::kScrollBarVertical), 0);
    // After the release the mouse is the window's again.
    Mouse(HostEventKind::kMouseMove, 100, 100);
    EXPECT_EQ(Only(msg::kMouseMove).size(), 1u);
    // The thumb pulled back above its start gives the minimum.
    Seen().clear();
    Mouse(HostEventKind::kButtonDown, 310, 20);
    Mouse(HostEventKind::kMouseMove, 310, -50);
    Mouse(HostEventKind::kButtonUp, 310, -50);
    const std::vector<Sent> back = {
        {true, sc::kThumbTrack, 0}, {true, sc::kThumbPosition, 0}, {true, sc::kEndScroll, 0}};
    EXPECT_EQ(Scrolls(), back);
}

TEST_F(ScrollBarMouse, BarsAreDrawnIntoTheCanvasAndFollowThePosition) {
    const auto read = [&](std::vector<std::uint32_t>& pixels) {
        int width = 0;
        int height = 0;
        pw::ReadWindowCanvas(m_top, pixels, width, height);
        ASSERT_EQ(width, 320);
        ASSERT_EQ(height, 240);
    };
    const auto at = [](const std::vector<std::uint32_t>& pixels, int x, int y) {
        return pixels[static_cast<std::size_t>(y) * 320 + x] | 0xFF000000u;
    };
    constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
    SetBars(m_top, true, true, 45);
    Pump();
    std::vector<std::uint32_t> pixels;
    read(pixels);
    const std::uint32_t track = at(pixels, 312, 60);
    const std::uint32_t thumb = at(pixels, 312, 110);
    EXPECT_NE(track, kWhite);
    EXPECT_NE(thumb, kWhite);
    EXPECT_NE(thumb, track);
    EXPECT_EQ(at(pixels, 312, 200), track);
    EXPECT_EQ(at(pixels, 150, 232), thumb);  // the horizontal thumb
    EXPECT_EQ(at(pixels, 60, 232), track);
    EXPECT_NE(at(pixels, 312, 232), kWhite);  // the corner between the bars
    EXPECT_EQ(at(pixels, 200, 200), kWhite);  // the client, drawn by nobody
    // Each arrow has a dark head in its middle.
    const auto head = [&](int x0, int y0) {
        int dark = 0;
        for (int y = y0; y < y0 + 16; ++y)
            for (int x = x0; x < x0 + 16; ++x)
                dark += (at(pixels, x, y) & 0xFFFFFF) == 0;
        return dark;
    };
    EXPECT_GT(head(304, 0), 8);
    EXPECT_GT(head(304, 208), 8);
    EXPECT_GT(head(0, 224), 8);
    EXPECT_GT(head(288, 224), 8);

    // The thumb follows the position at the next pump pass.
    pw::SetScrollPos(m_top, pw::kScrollBarVertical, 90);
    Pump();
    read(pixels);
    EXPECT_EQ(at(pixels, 312, 110), track);
    EXPECT_EQ(at(pixels, 312, 200), thumb);

    // A bar that goes leaves white behind and gives its strip to the client.
    SetBars(m_top, false, false, 0);
    Pump();
    read(pixels);
    for (int y = 0; y < 240; y += 7)
        EXPECT_EQ(at(pixels, 312, y), kWhite) << y;
    EXPECT_EQ(at(pixels, 100, 232), kWhite);
    // A child's copies stop at its parent's bars.
    SetBars(m_top, true, false, 0);
    pw::MoveWindow(m_b, 250, 50, 100, 100);
    const std::vector<std::uint32_t> red(100 * 100, 0xFFFF0000u);
    pw::CopyToWindowCanvas(m_b, reinterpret_cast<const std::uint8_t*>(red.data()), 400, 100, 100, 0, 0);
    Pump();
    read(pixels);
    EXPECT_EQ(at(pixels, 303, 60), 0xFFFF0000u);
    EXPECT_EQ(at(pixels, 305, 60), track);
}

// A pane made hidden and empty gets its bars before it has a size (as a tab's
// page does); shown later at its size, what it paints stays, and its bars are
// drawn where they now are, also after it was hidden and shown again.
TEST_F(ScrollBarMouse, BarsOfAHiddenChildAreDrawnWhenItShows) {
    const auto read = [&](int x, int y) {
        std::vector<std::uint32_t> pixels;
        int width = 0;
        int height = 0;
        pw::ReadWindowCanvas(m_top, pixels, width, height);
        return pixels[static_cast<std::size_t>(y) * width + x] | 0xFF000000u;
    };
    const std::vector<std::uint32_t> red(100 * 84, 0xFFFF0000u);
    const auto paint = [&] {
        pw::CopyToWindowCanvas(m_a, reinterpret_cast<const std::uint8_t*>(red.data()), 400, 100, 84, 0, 0);
    };
    pw::ShowWindow(m_b, pw::kShowHide);
    pw::ShowWindow(m_a, pw::kShowHide);
    pw::MoveWindow(m_a, 10, 10, 0, 0);
    SetBars(m_a, true, true, 0);
    Pump();
    pw::MoveWindow(m_a, 10, 10, 100, 100);
    SetBars(m_a, false, true, 0);
    pw::ShowWindow(m_a, pw::kShowNormal);
    paint();
    EXPECT_EQ(read(12, 12), 0xFFFF0000u);  // the pane's top left, not a stale corner
    EXPECT_NE(read(60, 102), 0xFFFFFFFFu);  // its horizontal bar
    // Hidden, the window below paints over it; shown again, the pane
    // paints, and its bar comes back at the next pump pass.
    pw::ShowWindow(m_a, pw::kShowHide);
    const std::vector<std::uint32_t> white(320 * 240, 0xFFFFFFFFu);
    pw::CopyToWindowCanvas(m_top, reinterpret_cast<const std::uint8_t*>(white.data()), 320 * 4, 320, 240, 0, 0);
    ASSERT_EQ(read(60, 102), 0xFFFFFFFFu);
    pw::ShowWindow(m_a, pw::kShowNormal);
    paint();
    EXPECT_NE(read(60, 102), 0xFFFFFFFFu);
    EXPECT_EQ(read(12, 12), 0xFFFF0000u);
}

// ---- Presenting on the desktop (SDL's offscreen driver when headless) ---------

TEST(CanvasPresent, ShowsTheCanvasAndLeavesTheGameContextCurrent) {
    pw::SetBackend(pw::Backend::kDesktop);
    ASSERT_TRUE(pw::RegisterWindowClass("PresentTest", &Recording));
    pw::CreateWindowParams params;
    params.className = "PresentTest";
    params.x = 0;
    params.y = 0;
    params.width = 64;
    params.height = 48;
    const WindowHandle game = pw::CreateWindow(params);
    params.width = 96;
    params.height = 40;
    const WindowHandle tool = pw::CreateWindow(params);
    pw::SetBackend(pw::Backend::kAuto);
    if (!game || !tool || !pw::GetGLContext(game)) {
        pw::DestroyWindow(game);
        pw::DestroyWindow(tool);
        pw::UnregisterWindowClass("PresentTest");
        GTEST_SKIP() << "no desktop window here";
    }
    ASSERT_TRUE(pw::GetGLContext(game)->MakeCurrent());

    // A picture whose every pixel differs, copied in two halves.
    std::vector<std::uint32_t> picture(96 * 40);
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    ASSERT_TRUE(pw::CopyToWindowCanvas(tool, reinterpret_cast<const std::uint8_t*>(picture.data()), 96 * 4,
                                       96, 20, 0, 0));
    ASSERT_TRUE(pw::CopyToWindowCanvas(tool, reinterpret_cast<const std::uint8_t*>(picture.data() + 96 * 20),
                                       96 * 4, 96, 20, 0, 20));
    std::vector<std::uint32_t> shown;
    ASSERT_TRUE(pw::PresentWindowCanvas(tool, &shown));
    EXPECT_EQ(shown, picture);
    EXPECT_FALSE(pw::PresentWindowCanvas(game + 0x7777));

    // The game's device draws on in its own context: a clear reads back there.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 48);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::uint8_t rgba[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[2], 0);

    pw::DestroyWindow(tool);
    pw::DestroyWindow(game);
    Pump();
    pw::UnregisterWindowClass("PresentTest");
}

}  // namespace

namespace {

// A class asks for double clicks: the host's second press reaches its
// windows as kLButtonDblClk, and every other class sees a plain press.
TEST(ToolWindowSeam, DoubleClicksCursorsAndIcons) {
    pw::SetBackend(pw::Backend::kInProcess);
    ASSERT_TRUE(pw::RegisterWindowClass("DblTest", &Recording, pw::classstyle::kDoubleClicks));
    ASSERT_TRUE(pw::RegisterWindowClass("PlainTest", &Recording));
    pw::CreateWindowParams params;
    params.className = "DblTest";
    params.width = 200;
    params.height = 100;
    params.visible = true;
    const WindowHandle top = pw::CreateWindow(params);
    params.className = "PlainTest";
    params.parent = top;
    params.x = 100;
    params.y = 0;
    params.width = 100;
    const WindowHandle plain = pw::CreateWindow(params);
    ASSERT_TRUE(top && plain);
    EXPECT_EQ(pw::GetClassStyle(top), pw::classstyle::kDoubleClicks);
    Seen().clear();
    for (const int x : {10, 150}) {
        for (int clicks = 1; clicks <= 3; ++clicks) {
            HostEvent e;
            e.kind = HostEventKind::kButtonDown;
            e.x = x;
            e.y = 10;
            e.clicks = clicks;
            pw::InjectEvent(top, e);
            e.kind = HostEventKind::kButtonUp;
            pw::InjectEvent(top, e);
        }
    }
    Pump();
    std::vector<std::uint32_t> presses;
    for (const pw::Message& m : Seen())
        if (m.message != msg::kLButtonUp && m.message >= msg::kLButtonDown && m.message <= msg::kLButtonDblClk)
            presses.push_back(m.message);
    const std::vector<std::uint32_t> expected{msg::kLButtonDown, msg::kLButtonDblClk, msg::kLButtonDown,
                                              msg::kLButtonDown, msg::kLButtonDown,   msg::kLButtonDown};
    EXPECT_EQ(presses, expected);

    // Cursor shapes: the arrow and the left-right double arrow, nothing else.
    const pw::CursorHandle sizeWE = pw::LoadCursor(pw::cursor::kSizeWE);
    EXPECT_NE(sizeWE, 0u);
    EXPECT_EQ(pw::LoadCursor(12345), 0u);
    const pw::CursorHandle before = pw::SetCursor(sizeWE);
    EXPECT_EQ(pw::SetCursor(pw::LoadCursor(pw::cursor::kArrow)), sizeWE);
    pw::SetCursor(before);

    // An icon is kept for a top-level window; a child has none.
    const std::vector<std::uint32_t> icon(16 * 16, 0xFF336699u);
    EXPECT_TRUE(pw::SetWindowIcon(top, icon.data(), 16, 16));
    EXPECT_FALSE(pw::SetWindowIcon(plain, icon.data(), 16, 16));
    EXPECT_FALSE(pw::SetWindowIcon(top, icon.data(), 0, 16));
    std::vector<std::uint32_t> read;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(pw::GetWindowIcon(top, read, width, height));
    EXPECT_EQ(read, icon);
    EXPECT_EQ(width * height, 256);

    pw::DestroyWindow(top);
    pw::UnregisterWindowClass("DblTest");
    pw::UnregisterWindowClass("PlainTest");
    pw::SetBackend(pw::Backend::kAuto);
    Seen().clear();
}

}  // namespace
