/*
 * Keeps the range, page and position of each window's two scroll bars, lays the bars out, draws
 * them as pixels and turns mouse events on them into scroll messages. The state sits in static
 * maps keyed by window handle, beside a single press shared by all windows. The setters clamp the
 * stored values and pass the old state to Changed, which marks the window as pending until
 * DrawPendingScrollBars draws it. ScrollBarMouse only lists messages for its caller, so a position
 * stays put until a setter is called. ForgetScrollBars drops whatever is held for a window.
 */
#include "platform/window/scroll_bar.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "platform/window/tool_window.h"
#include "platform/window/window.h"

namespace platform::window {
namespace {

using Bars = std::array<ScrollInfo, 2>;

std::unordered_map<WindowHandle, Bars>& AllBars() {
    static std::unordered_map<WindowHandle, Bars> bars;
    return bars;
}

ScrollInfo* Find(WindowHandle window, int bar) {
    // The bar indexes a two-element array, so it is checked before anything else. Refusing dead
    // handles keeps the map from gaining entries for windows that are gone.
    if (bar != kScrollBarHorizontal && bar != kScrollBarVertical)
        return nullptr;
    if (!IsWindow(window))
        return nullptr;
    // Indexing creates the entry on first use, with the default range 0..0 that shows no bar. The
    // pointer outlives later insertions, since unordered_map does not move its elements, but not
    // the erase in ForgetScrollBars.
    return &AllBars()[window][bar];
}

// Bars whose last SetScrollInfo asked to be kept visible (disabled) when
// everything fits.
std::unordered_map<WindowHandle, std::array<bool, 2>>& KeptVisible() {
    static std::unordered_map<WindowHandle, std::array<bool, 2>> kept;
    return kept;
}

// Uses find so that asking adds no entry. The bar is not range-checked here; callers get this far
// only after Find has accepted it.
bool KeptVisible(WindowHandle window, int bar) {
    const auto it = KeptVisible().find(window);
    return it != KeptVisible().end() && it->second[bar];
}

// Shown, whether enabled or kept visible disabled.
bool Shown(WindowHandle window, int bar, const ScrollInfo& info) {
    return ScrollRangeShows(info) || KeptVisible(window, bar);
}

// The mask and trackPos are left out: the first only describes a call, and the second moves during
// a drag without being a change of state.
bool SameState(const ScrollInfo& a, const ScrollInfo& b) {
    return a.min == b.min && a.max == b.max && a.page == b.page && a.pos == b.pos;
}

Rect ClientOf(WindowHandle window) {
    Rect client;
    GetClientRect(window, client);
    return client;
}

// The press on a bar that lasts until the button is released.
struct Press {
    WindowHandle window = kNoWindow;
    // -1 while the press is on the corner between the bars, which belongs to neither.
    int bar = 0;
    int part = 0;  // a Part
    int grab = 0;  // thumb: the pointer's offset from the thumb's start
};
Press& Pressed() {
    static Press press;
    return press;
}

enum Part { kNone, kArrowBefore, kPageBefore, kThumb, kPageAfter, kArrowAfter };

// A bar's layout along its length: arrows at both ends, the track between
// them, the thumb in the track sized by the page.
struct Layout {
    Rect rect;        // client coordinates
    int length = 0;   // along the bar
    int arrow = 0;    // each arrow's length
    int thumb = 0;    // the thumb's length; 0 when the track is too short for one
    int thumbAt = 0;  // its start, from the bar's start
    long long scrollable = 0;
};

// Takes the position separately from info so that a drag can be laid out at trackPos. Example: a
// vertical bar 200 long, range 0..99, page 10, position 45 gives arrows of 16, a track of 168, a
// scrollable distance of 90, a thumb of 168 * 10 / 100 = 16 and a thumb start of 16 + 152 * 45 /
// 90 = 92.
bool LayOut(WindowHandle window, int bar, const ScrollInfo& info, int position, Layout& out) {
    if (!GetScrollBarRect(window, bar, out.rect))
        return false;
    const bool disabled = !ScrollRangeShows(info);
    out.length = bar == kScrollBarVertical ? out.rect.Height() : out.rect.Width();
    // A bar shorter than 32 pixels is shared between its arrows, which leaves almost no track: at
    // length 30 they are 15 each and the track is 0.
    out.arrow = std::min(kScrollBarSize, out.length / 2);
    const int track = out.length - 2 * out.arrow;
    // Computed in 64 bits because max - min can exceed an int.
    const long long span = static_cast<long long>(info.max) - info.min + 1;
    // The largest offset from min the position can have. It must agree with the upper limit in
    // ClampScrollInfo, or the thumb would not reach the end of the track.
    out.scrollable = span - 1 - std::max<long long>(static_cast<long long>(info.page) - 1, 0);
    // The division relies on clamped state: ClampScrollInfo sets the page to 0 when the span is
    // not positive, so a nonzero page implies a span of at least 1.
    int thumb =
        info.page == 0 ? kScrollBarSize : static_cast<int>(track * static_cast<long long>(info.page) / span);
    // A small page in a huge range would shrink the thumb to nothing, so it is held at 8 pixels or
    // more; a track too short for that gets no thumb at all.
    thumb = std::max(thumb, 8);
    out.thumb = thumb <= track && !disabled ? thumb : 0;
    const long long offset = std::clamp<long long>(static_cast<long long>(position) - info.min, 0,
                                                   std::max<long long>(out.scrollable, 0));
    out.thumbAt = out.arrow +
                  (out.scrollable > 0 ? static_cast<int>((track - out.thumb) * offset / out.scrollable) : 0);
    return true;
}

// The arrows are tested first, so they keep working when the track has no thumb. Ranges are
// half-open: with the thumb at 92 and 16 long, 92..107 hit it and 108 is the page area after it.
int PartAt(const Layout& layout, int along) {
    if (along < layout.arrow)
        return kArrowBefore;
    if (along >= layout.length - layout.arrow)
        return kArrowAfter;
    if (layout.thumb == 0)
        return kNone;
    if (along < layout.thumbAt)
        return kPageBefore;
    if (along < layout.thumbAt + layout.thumb)
        return kThumb;
    return kPageAfter;
}

// The position for the thumb's start at `start` along the bar.
int PositionFor(const Layout& layout, const ScrollInfo& info, int start) {
    const int room = layout.length - 2 * layout.arrow - layout.thumb;
    // Also guards the division by room and the clamp below, which needs its upper bound not to be
    // under the lower.
    if (room <= 0 || layout.scrollable <= 0)
        return info.min;
    const long long offset = std::clamp(start - layout.arrow, 0, room);
    // Adding room / 2 rounds to the nearest position. With room 152, scrollable 90 and min 0, a
    // start of 92 gives (76 * 90 + 76) / 152 = 45, and a start of 93 gives 46.
    return static_cast<int>(info.min + (offset * layout.scrollable + room / 2) / room);
}

constexpr std::uint32_t kTrackColour = 0xFFF0F0F0u;
constexpr std::uint32_t kFaceColour = 0xFFD8D8D8u;
constexpr std::uint32_t kEdgeColour = 0xFF808080u;
constexpr std::uint32_t kThumbColour = 0xFFB8B8B8u;
constexpr std::uint32_t kGlyphColour = 0xFF000000u;

// Draws a bar lying horizontally (x along the bar, y across) into `pixels`;
// the vertical bar is drawn the same way and turned.
void DrawBar(std::vector<std::uint32_t>& pixels, const Layout& layout, bool pressedBefore, bool pressedAfter,
             bool disabled) {
    const int length = layout.length;
    auto at = [&](int along, int across) -> std::uint32_t& {
        // Rows run along the bar, so the stride is its length; the buffer must hold length *
        // kScrollBarSize pixels.
        return pixels[static_cast<std::size_t>(across) * length + along];
    };
    auto box = [&](int from, int size, std::uint32_t face) {
        for (int a = from; a < from + size; ++a)
            for (int c = 0; c < kScrollBarSize; ++c) {
                const bool edge = a == from || a == from + size - 1 || c == 0 || c == kScrollBarSize - 1;
                at(a, c) = edge ? kEdgeColour : face;
            }
    };
    std::fill(pixels.begin(), pixels.end(), kTrackColour);
    box(0, layout.arrow, pressedBefore ? kEdgeColour : kFaceColour);
    box(length - layout.arrow, layout.arrow, pressedAfter ? kEdgeColour : kFaceColour);
    // Arrow heads pointing outwards, four pixels deep.
    for (int d = 0; d < 4 && layout.arrow >= 8; ++d) {
        const int before = layout.arrow / 2 - 2 + d;
        const int after = length - layout.arrow / 2 + 1 - d;
        for (int c = kScrollBarSize / 2 - 1 - d; c <= kScrollBarSize / 2 + d; ++c) {
            // A disabled bar shows its arrows grey.
            at(before, c) = disabled ? kEdgeColour : kGlyphColour;
            at(after, c) = disabled ? kEdgeColour : kGlyphColour;
        }
    }
    if (layout.thumb > 0)
        box(layout.thumbAt, layout.thumb, kThumbColour);
}

// What was drawn last of each window's bars, so that a bar that went away
// leaves white behind (the client repaints its grown area after kSize).
struct Drawn {
    bool shown[2] = {};
    // Remembered because GetScrollBarRect gives nothing for a bar that is already hidden, just
    // when its old place has to be painted over.
    Rect rect[2];
    bool corner = false;
    Rect cornerRect;
};
std::unordered_map<WindowHandle, Drawn>& DrawnBars() {
    static std::unordered_map<WindowHandle, Drawn> drawn;
    return drawn;
}
// Windows whose bars changed since the pump last drew them.
std::unordered_set<WindowHandle>& Pending() {
    static std::unordered_set<WindowHandle> pending;
    return pending;
}

// After a bar's state changed from `was`: a bar that comes or goes changes
// the client area, as a resize does; the bars are drawn at the next pump.
void Changed(WindowHandle window, int bar, const ScrollInfo& was, bool wasShown) {
    // The setters write the new state before calling here, so the map already holds it.
    const ScrollInfo& now = AllBars()[window][bar];
    const bool nowShown = Shown(window, bar, now);
    if (SameState(was, now) && wasShown == nowShown)
        return;
    // The kSize handler may call SetScrollInfo and flip a bar again, which would come back here.
    // The counter, shared by all windows, ends such a loop after four nested sends; deeper changes
    // are still marked for drawing.
    static int depth = 0;
    if (wasShown != nowShown && depth < 4 && !IsIconic(window)) {
        const Rect client = ClientOf(window);
        ++depth;
        SendMessage(window, msg::kSize, IsZoomed(window) ? kSizeMaximised : kSizeRestored,
                    MakePoint(client.Width(), client.Height()));
        --depth;
    }
    // The kSize handler may have destroyed the window, and a dead handle must not be put back
    // among the pending ones.
    if (IsWindow(window))
        Pending().insert(window);
}

}  // namespace

void ClampScrollInfo(ScrollInfo& info) {
    // An empty range (max below min) makes the span 0 or negative, which forces the page to 0. The
    // 64-bit span also copes with the full int range.
    const long long span = static_cast<long long>(info.max) - info.min + 1;
    if (span <= 0)
        info.page = 0;
    else if (info.page > span)
        info.page = static_cast<unsigned>(span);
    // With range 0..99, page 10 allows positions up to 99 - 9 = 90, and page 200 is first cut to
    // 100, leaving only 0. Pages 0 and 1 both allow up to max.
    const long long top = static_cast<long long>(info.max) - std::max<long long>(info.page - 1LL, 0);
    // The inner max keeps the upper bound from falling below min, which std::clamp requires; an
    // empty range thus puts the position at min.
    info.pos =
        static_cast<int>(std::clamp<long long>(info.pos, info.min, std::max<long long>(top, info.min)));
}

// With range 0..9 a page of 10 covers the 10 values and hides the bar, while a page of 9 shows it.
bool ScrollRangeShows(const ScrollInfo& info) {
    return info.max > info.min &&
           static_cast<long long>(info.max) - info.min + 1 > static_cast<long long>(info.page);
}

bool GetScrollBarRect(WindowHandle window, int bar, Rect& rect) {
    if (!IsScrollBarShown(window, bar))
        return false;
    Rect client;
    GetClientRect(window, client);
    // Each bar is as long as the client side it touches, so when both show, a 16 by 16 corner is
    // left that belongs to neither.
    rect = bar == kScrollBarVertical ? Rect{client.right, 0, client.right + kScrollBarSize, client.bottom}
                                     : Rect{0, client.bottom, client.right, client.bottom + kScrollBarSize};
    return true;
}

int SetScrollInfo(WindowHandle window, int bar, const ScrollInfo& info) {
    ScrollInfo* held = Find(window, bar);
    if (!held)
        return 0;
    const ScrollInfo was = *held;
    // Must be read before the kept-visible flag is overwritten below, or a bar that comes or goes
    // through that flag alone would go unnoticed.
    const bool wasShown = Shown(window, bar, was);
    // Written on every call, so a call without kDisableNoScroll withdraws an earlier request.
    KeptVisible()[window][bar] = (info.mask & scrollmask::kDisableNoScroll) != 0;
    if (info.mask & scrollmask::kRange) {
        held->min = info.min;
        held->max = info.max;
    }
    if (info.mask & scrollmask::kPage)
        held->page = info.page;
    if (info.mask & scrollmask::kPos)
        held->pos = info.pos;
    ClampScrollInfo(*held);
    // Copied before Changed, whose kSize message may run a handler that scrolls again or destroys
    // the window, leaving held dangling.
    const int pos = held->pos;
    Changed(window, bar, was, wasShown);
    return pos;
}

// Members the mask leaves out keep the caller's values.
bool GetScrollInfo(WindowHandle window, int bar, ScrollInfo& info) {
    ScrollInfo* held = Find(window, bar);
    if (!held)
        return false;
    const std::uint32_t mask = info.mask;
    if (mask & scrollmask::kRange) {
        info.min = held->min;
        info.max = held->max;
    }
    if (mask & scrollmask::kPage)
        info.page = held->page;
    if (mask & scrollmask::kPos)
        info.pos = held->pos;
    if (mask & scrollmask::kTrackPos)
        info.trackPos = held->trackPos;
    return true;
}

int SetScrollPos(WindowHandle window, int bar, int pos) {
    ScrollInfo* held = Find(window, bar);
    if (!held)
        return 0;
    const ScrollInfo was = *held;
    const int previous = held->pos;
    held->pos = pos;
    ClampScrollInfo(*held);
    // The position has no part in whether a bar shows, so this leads to a redraw but sends no
    // kSize.
    Changed(window, bar, was, Shown(window, bar, was));
    return previous;
}

// An unknown window or bar also gives 0, so the result alone does not tell it from a bar at
// position 0.
int GetScrollPos(WindowHandle window, int bar) {
    ScrollInfo* held = Find(window, bar);
    return held ? held->pos : 0;
}

bool IsScrollBarShown(WindowHandle window, int bar) {
    ScrollInfo* held = Find(window, bar);
    return held && Shown(window, bar, *held);
}

bool IsScrollBarEnabled(WindowHandle window, int bar) {
    ScrollInfo* held = Find(window, bar);
    return held && ScrollRangeShows(*held);
}

namespace detail {
void ForgetScrollBars(WindowHandle window) {
    AllBars().erase(window);
    KeptVisible().erase(window);
    DrawnBars().erase(window);
    Pending().erase(window);
    // Without this the mouse code would go on reporting a press in a window that no longer exists.
    if (Pressed().window == window)
        Pressed() = Press{};
}

void ScrollBarMargins(WindowHandle window, int& right, int& bottom) {
    right = IsScrollBarShown(window, kScrollBarVertical) ? kScrollBarSize : 0;
    bottom = IsScrollBarShown(window, kScrollBarHorizontal) ? kScrollBarSize : 0;
}

void DrawPendingScrollBars() {
    if (Pending().empty())
        return;
    // Works on a copy because DrawScrollBars erases from the set. Clearing first leaves windows
    // marked during the drawing for the next pass.
    const std::vector<WindowHandle> windows(Pending().begin(), Pending().end());
    Pending().clear();
    for (WindowHandle window : windows)
        if (IsWindow(window))
            DrawScrollBars(window);
}

void ScrollBarsExposed(WindowHandle window) {
    // Tests with count so that a window whose bars were never asked about gains no entry.
    if (AllBars().count(window))
        Pending().insert(window);
}

void DrawScrollBars(WindowHandle window) {
    // Drawing now makes a pending drawing of the same window needless.
    Pending().erase(window);
    Drawn& drawn = DrawnBars()[window];
    if (GetParent(window) != kNoWindow && !IsWindowShown(window)) {
        // Nothing of a hidden child reaches the canvas: its bars are drawn
        // once it shows again. Keeping a record of bars laid out while hidden
        // (at a size it no longer has) would later erase its content there.
        drawn = Drawn{};
        return;
    }
    // Vanished bars are whitened before the remaining ones are drawn, so the white cannot cover
    // fresh pixels.
    for (int bar : {kScrollBarHorizontal, kScrollBarVertical}) {
        Rect now;
        if (drawn.shown[bar] && !GetScrollBarRect(window, bar, now)) {
            const Rect& r = drawn.rect[bar];
            const std::vector<std::uint32_t> white(
                static_cast<std::size_t>(std::max(1, r.Width())) * std::max(1, r.Height()), 0xFFFFFFFFu);
            PaintWindowInterior(window, white.data(), r.Width(), r.Height(), r.left, r.top);
            drawn.shown[bar] = false;
        }
    }
    // Runs after the loop above, which has just cleared the shown flag of a bar that went away.
    if (drawn.corner && !(drawn.shown[0] && drawn.shown[1])) {
        const std::vector<std::uint32_t> white(kScrollBarSize * kScrollBarSize, 0xFFFFFFFFu);
        PaintWindowInterior(window, white.data(), kScrollBarSize, kScrollBarSize, drawn.cornerRect.left,
                            drawn.cornerRect.top);
        drawn.corner = false;
    }
    Layout layouts[2];
    bool shown[2] = {};
    for (int bar : {kScrollBarHorizontal, kScrollBarVertical}) {
        ScrollInfo* held = Find(window, bar);
        const Press& press = Pressed();
        // During a thumb drag the bar is drawn at trackPos, so the thumb follows the pointer even
        // if the window does not scroll until release.
        const bool dragging = press.window == window && press.bar == bar && press.part == kThumb;
        if (!held || !LayOut(window, bar, *held, dragging ? held->trackPos : held->pos, layouts[bar]))
            continue;
        shown[bar] = true;
        const Layout& layout = layouts[bar];
        drawn.shown[bar] = true;
        drawn.rect[bar] = layout.rect;
        // The bar still counts as shown, but there are no pixels to paint.
        if (layout.length < 1)
            continue;
        const bool mine = press.window == window && press.bar == bar;
        std::vector<std::uint32_t> along(static_cast<std::size_t>(layout.length) * kScrollBarSize);
        DrawBar(along, layout, mine && press.part == kArrowBefore, mine && press.part == kArrowAfter,
                !ScrollRangeShows(*held));
        if (bar == kScrollBarHorizontal) {
            PaintWindowInterior(window, along.data(), layout.length, kScrollBarSize, layout.rect.left,
                                layout.rect.top);
        } else {
            // Swaps the axes, so the left arrow becomes the top one. At length 200 the pixel 5
            // along and 2 across moves from index 2 * 200 + 5 = 405 to 5 * 16 + 2 = 82.
            std::vector<std::uint32_t> turned(along.size());
            for (int a = 0; a < layout.length; ++a)
                for (int c = 0; c < kScrollBarSize; ++c)
                    turned[static_cast<std::size_t>(a) * kScrollBarSize + c] =
                        along[static_cast<std::size_t>(c) * layout.length + a];
            PaintWindowInterior(window, turned.data(), kScrollBarSize, layout.length, layout.rect.left,
                                layout.rect.top);
        }
    }
    if (shown[0] && shown[1]) {
        const std::vector<std::uint32_t> corner(kScrollBarSize * kScrollBarSize, kFaceColour);
        PaintWindowInterior(window, corner.data(), kScrollBarSize, kScrollBarSize, layouts[1].rect.left,
                            layouts[0].rect.top);
        drawn.corner = true;
        drawn.cornerRect = {layouts[1].rect.left, layouts[0].rect.top, layouts[1].rect.right,
                            layouts[0].rect.bottom};
    }
}

bool ScrollBarMouse(WindowHandle window, BarMouse kind, int x, int y, std::vector<BarMessage>& sent) {
    Press& press = Pressed();
    auto send = [&](int bar, int code, int position) {
        const std::uint32_t message = bar == kScrollBarVertical ? msg::kVScroll : msg::kHScroll;
        // Only the low 16 bits of the position fit: 70000 arrives as 4464. A handler can read the
        // full value with GetScrollInfo and kTrackPos.
        sent.push_back({message, static_cast<WParam>(static_cast<std::uint16_t>(code)) |
                                     (static_cast<WParam>(static_cast<std::uint16_t>(position)) << 16)});
    };
    if (kind == BarMouse::kDown) {
        for (int bar : {kScrollBarVertical, kScrollBarHorizontal}) {
            ScrollInfo* held = Find(window, bar);
            Layout layout;
            if (!held || !LayOut(window, bar, *held, held->pos, layout))
                continue;
            const Rect& r = layout.rect;
            if (x < r.left || y < r.top || x >= r.right || y >= r.bottom)
                continue;
            const int along = bar == kScrollBarVertical ? y - r.top : x - r.left;
            // A disabled bar takes the press and sends nothing.
            const int part = ScrollRangeShows(*held) ? PartAt(layout, along) : kNone;
            // The grab offset keeps the thumb from jumping to the pointer: pressed at 97 with the
            // thumb at 92 it is 5, so a move to 98 puts the thumb's start at 93.
            press = {window, bar, part, along - layout.thumbAt};
            // Indexed by Part, so both must keep the same order. The -1 stands for kNone and is
            // not sent.
            static constexpr int kCodes[] = {-1,
                                             scroll::kLineUp,
                                             scroll::kPageUp,
                                             scroll::kThumbTrack,
                                             scroll::kPageDown,
                                             scroll::kLineDown};
            // Starts the drag from the present position; a stale trackPos would make the thumb
            // jump in the drawing below.
            if (part == kThumb)
                held->trackPos = held->pos;
            if (part != kNone)
                send(bar, kCodes[part], part == kThumb ? held->trackPos : 0);
            DrawScrollBars(window);
            return true;
        }
        // The corner between the bars takes the press and does nothing.
        int right = 0;
        int bottom = 0;
        ScrollBarMargins(window, right, bottom);
        Rect client;
        GetClientRect(window, client);
        if (!right || !bottom || x < client.right || y < client.bottom)
            return false;
        // Recording the press, though on no bar, makes the following moves and the release count
        // as taken too.
        press = {window, -1, kNone, 0};
        return true;
    }
    if (press.window != window)
        return false;
    ScrollInfo* held = press.bar >= 0 ? Find(window, press.bar) : nullptr;
    Layout layout;
    // Laid out at pos even during a drag, since PositionFor uses the sizes and not thumbAt. If the
    // bar was hidden meanwhile, the drag sends nothing more, but the release below still ends the
    // press.
    const bool laid = held && LayOut(window, press.bar, *held, held->pos, layout);
    if (press.part == kThumb && laid) {
        const int along = press.bar == kScrollBarVertical ? y - layout.rect.top : x - layout.rect.left;
        const int position = PositionFor(layout, *held, along - press.grab);
        // Moves that stay within the same position send nothing; the release sends its final
        // position in any case.
        if (kind == BarMouse::kMove && position != held->trackPos) {
            held->trackPos = position;
            send(press.bar, scroll::kThumbTrack, position);
        } else if (kind == BarMouse::kUp) {
            held->trackPos = position;
            send(press.bar, scroll::kThumbPosition, position);
        }
    }
    if (kind == BarMouse::kUp) {
        // The press is cleared before the redraw, so an arrow is drawn released and the thumb
        // returns to pos. The copy still tells which bar gets kEndScroll, which comes after
        // kThumbPosition.
        const Press ended = press;
        press = Press{};
        if (ended.part != kNone)
            send(ended.bar, scroll::kEndScroll, 0);
    }
    DrawScrollBars(window);
    return true;
}

// A press on the corner is reported as well.
WindowHandle ScrollBarPressWindow() {
    return Pressed().window;
}
}  // namespace detail

}  // namespace platform::window
