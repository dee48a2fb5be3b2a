/*
 * Draws a row of picture buttons into the top-level window's canvas and turns mouse messages into
 * button commands. The static map in Bars() ties each window handle to its ToolBar record, which
 * Proc looks up for every message; a window without a record falls through to DefWindowProc. Mouse
 * moves feed SetHovered, which runs two timers: one shows the tip after a delay, the other notices
 * that the mouse has gone. Layout must run before the first paint or hit test, because rects is
 * indexed in step with params.buttons. The tip is a separate window that points back at the
 * record, so it has to go before the record does.
 */
#include "platform/window/tool_bar.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/text/host_font.h"
#include "platform/window/control_pixels.h"
#include "platform/window/tool_window.h"

namespace platform::window {
namespace {

constexpr const char* kClassName = "ToolbarWindow32";
constexpr const char* kTipClassName = "tooltips_class32";
// Both timers belong to the tool bar's own window, so the ids need to differ only from each other;
// 0 is not usable, as SetTimer refuses it.
constexpr std::uintptr_t kTipTimer = 1;
constexpr std::uintptr_t kLeaveTimer = 2;
constexpr int kTipHeight = 18;

struct ToolBar {
    ToolBarParams params;
    // One rectangle per button, separators included, in the order of params.buttons. Paint,
    // ButtonAt and ShowTip use one index for both lists.
    std::vector<Rect> rects;
    int hovered = -1;
    // The button that took the press, kept until the release even while the mouse is elsewhere; -1
    // when none is held.
    int pressed = -1;
    WindowHandle tip = kNoWindow;
    int tipButton = -1;
    text::CHostFont font;
};

std::map<WindowHandle, std::unique_ptr<ToolBar>>& Bars() {
    static std::map<WindowHandle, std::unique_ptr<ToolBar>> bars;
    return bars;
}

// The records are held by unique_ptr, so the pointer stays valid while other tool bars come and
// go, until kNcDestroy erases this one.
ToolBar* Find(WindowHandle window) {
    const auto it = Bars().find(window);
    return it == Bars().end() ? nullptr : it->second.get();
}

using detail::Bgra;
using detail::Pixels;

int ButtonWidth(const ToolBar& bar) {
    return bar.params.imageWidth + 7;
}
int ButtonHeight(const ToolBar& bar) {
    return bar.params.imageHeight + 7;
}

// Places the buttons from left to right without gaps, 2 pixels below the top. With 16 x 15
// pictures a button, a separator and a button get x ranges 0-23, 23-31 and 31-54, each from y 2 to
// 24.
void Layout(ToolBar& bar) {
    bar.rects.clear();
    int x = 0;
    for (const ToolBarButton& button : bar.params.buttons) {
        const int width =
            button.style == toolbar::kStyleSeparator ? toolbar::kSeparatorWidth : ButtonWidth(bar);
        bar.rects.push_back({x, 2, x + width, 2 + ButtonHeight(bar)});
        x += width;
    }
}

int ButtonAt(const ToolBar& bar, int x, int y) {
    for (std::size_t i = 0; i < bar.rects.size(); ++i) {
        const Rect& r = bar.rects[i];
        // Right and bottom edges are exclusive, so a point on the border of two buttons belongs to
        // the right one alone. Separators give no hit and read like empty space.
        if (bar.params.buttons[i].style != toolbar::kStyleSeparator && x >= r.left && x < r.right &&
            y >= r.top && y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// Sets the width of the parent's client area and the fixed height, 26 for 15-pixel pictures.
// MoveWindow answers a changed size with kSize, which calls Dock again; the second call changes
// nothing and sends nothing, which ends the loop.
void Dock(WindowHandle window, const ToolBar& bar) {
    Rect parent;
    GetClientRect(GetParent(window), parent);
    MoveWindow(window, 0, 0, parent.Width(), ButtonHeight(bar) + 4);
}

void Paint(WindowHandle window, ToolBar& bar) {
    Rect client;
    GetClientRect(window, client);
    Pixels p{client.Width(), client.Height(), {}};
    if (p.width < 1 || p.height < 1)
        return;
    // The whole bar is composed in a buffer of its own and copied to the canvas in one go at the
    // end, so each paint starts from a plain face and needs nothing from the last one.
    p.data.assign(static_cast<std::size_t>(p.width) * p.height, Bgra(syscolor::kButtonFace));
    const std::uint32_t shadow = Bgra(syscolor::kButtonShadow);
    const std::uint32_t light = Bgra(syscolor::kButtonHighlight);
    const ToolBarParams& params = bar.params;
    for (std::size_t i = 0; i < params.buttons.size(); ++i) {
        const ToolBarButton& button = params.buttons[i];
        const Rect& r = bar.rects[i];
        if (button.style == toolbar::kStyleSeparator) {
            // An etched line in the middle.
            const int x = r.left + r.Width() / 2 - 1;
            p.Fill(x, r.top, 1, r.Height(), shadow);
            p.Fill(x + 1, r.top, 1, r.Height(), light);
            continue;
        }
        const bool enabled = (button.state & toolbar::kStateEnabled) != 0;
        const bool checked = (button.state & toolbar::kStateChecked) != 0;
        // A held button looks pressed only while the mouse is still on it; dragging off lifts it,
        // which shows that a release there does nothing. A checked button stays down regardless.
        const bool down = checked || (static_cast<int>(i) == bar.pressed && bar.hovered == bar.pressed);
        if (checked)
            p.Fill(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2, Bgra(syscolor::kLight3D));
        if (down)
            p.Frame(r, shadow, light);
        else if (enabled && static_cast<int>(i) == bar.hovered)
            p.Frame(r, light, shadow);
        // The picture, one pixel down and right while pressed; a disabled
        // one in the shadow colour.
        const int shift = down ? 1 : 0;
        const int left = r.left + 3 + shift;
        const int top = r.top + 3 + shift;
        if (button.image < 0 || button.image >= params.imageCount)
            continue;
        // The strip stores whole rows across all pictures. With three pictures 16 wide the stride
        // is 48, so row 1, column 0 of picture 2 is at 48 + 32 = 80.
        const int stride = params.imageWidth * params.imageCount;
        for (int y = 0; y < params.imageHeight; ++y) {
            for (int x = 0; x < params.imageWidth; ++x) {
                const std::uint32_t pixel =
                    params
                        .images[static_cast<std::size_t>(y) * stride + button.image * params.imageWidth + x];
                // Fully clear pixels leave what lies below, the face or the lighter fill of a
                // checked button. Any other alpha is drawn solid, without blending.
                if ((pixel >> 24) == 0)
                    continue;
                p.Fill(left + x, top + y, 1, 1, enabled ? (pixel | 0xFF000000u) : shadow);
            }
        }
    }
    CopyToWindowCanvas(window, reinterpret_cast<const std::uint8_t*>(p.data.data()), p.width * 4, p.width,
                       p.height, 0, 0);
}

// ---- The tip: a child of the tool window, above the panes made before it.

LResult TipProc(WindowHandle window, std::uint32_t message, WParam first, LParam second) {
    if (message != msg::kPaint)
        return DefWindowProc(window, message, first, second);
    // The user data is set by ShowTip just after the window is made; until then it is 0 and a
    // paint request draws nothing.
    ToolBar* bar = reinterpret_cast<ToolBar*>(GetWindowUserData(window));
    if (!bar || bar->tipButton < 0)
        return 0;
    Rect client;
    GetClientRect(window, client);
    Pixels p{client.Width(), client.Height(), {}};
    if (p.width < 1 || p.height < 1)
        return 0;
    p.data.assign(static_cast<std::size_t>(p.width) * p.height, Bgra(syscolor::kInfoBackground));
    p.Frame({0, 0, p.width, p.height}, 0xFF000000u, 0xFF000000u);
    if (bar->font.IsOpen())
        bar->font.DrawText(reinterpret_cast<std::uint8_t*>(p.data.data()), p.width * 4, p.width, p.height, 4,
                           3, bar->params.buttons[bar->tipButton].tip, GetSysColor(syscolor::kInfoText));
    CopyToWindowCanvas(window, reinterpret_cast<const std::uint8_t*>(p.data.data()), p.width * 4, p.width,
                       p.height, 0, 0);
    return 0;
}

void HideTip(ToolBar& bar) {
    if (bar.tip != kNoWindow) {
        // The fields are cleared before the window goes, because DestroyWindow repaints what lay
        // below at once, this bar perhaps among it, and that code must already find no tip.
        const WindowHandle tip = bar.tip;
        bar.tip = kNoWindow;
        bar.tipButton = -1;
        DestroyWindow(tip);
    }
}

void ShowTip(WindowHandle window, ToolBar& bar, int index) {
    HideTip(bar);
    const ToolBarButton& button = bar.params.buttons[index];
    if (button.tip.empty())
        return;
    // The tip is made a child of the top-level window, since drawing is clipped to every
    // ancestor's client area: inside the low tool bar nothing below the buttons would be seen.
    WindowHandle top = window;
    while (GetParent(top) != kNoWindow)
        top = GetParent(top);
    RegisterWindowClass(kTipClassName, &TipProc);
    Point at{bar.rects[index].left, bar.rects[index].bottom + 4};
    ClientToScreen(window, at);
    ScreenToClient(top, at);
    // Text starts 4 pixels from the left, so the 8 extra pixels leave the same margin on both
    // sides. Without an open font the tip is 8 wide and stays blank.
    const int width = (bar.font.IsOpen() ? bar.font.MeasureText(button.tip) : 0) + 8;
    CreateWindowParams params;
    params.className = kTipClassName;
    params.style = style::kChild;
    params.parent = top;
    params.x = at.x;
    params.y = at.y;
    params.width = width;
    params.height = kTipHeight;
    bar.tip = CreateWindow(params);
    if (bar.tip == kNoWindow)
        return;
    // Button and user data must be in place before ShowWindow, which sends kPaint to the new tip
    // straight away.
    bar.tipButton = index;
    SetWindowUserData(bar.tip, reinterpret_cast<std::uintptr_t>(&bar));
    ShowWindow(bar.tip, kShow);
    InvalidateWindow(bar.tip);
}

// Moves within one button return early and so do not push the tip's delay back. A move to another
// button hides the old tip and starts the delay afresh, since SetTimer restarts a timer that has
// the same id.
void SetHovered(WindowHandle window, ToolBar& bar, int index) {
    if (index == bar.hovered)
        return;
    bar.hovered = index;
    if (bar.tipButton != index)
        HideTip(bar);
    if (index >= 0) {
        SetTimer(window, kTipTimer, toolbar::kTipDelay);
        SetTimer(window, kLeaveTimer, 100);
    } else {
        KillTimer(window, kTipTimer);
        KillTimer(window, kLeaveTimer);
    }
    InvalidateWindow(window);
}

// Finds the first button with the command. Separators are passed over because their command is 0
// by default, like that of a button without one.
int IndexOf(const ToolBar& bar, int command) {
    for (std::size_t i = 0; i < bar.params.buttons.size(); ++i)
        if (bar.params.buttons[i].command == command &&
            bar.params.buttons[i].style != toolbar::kStyleSeparator)
            return static_cast<int>(i);
    return -1;
}

LResult Proc(WindowHandle window, std::uint32_t message, WParam first, LParam second) {
    ToolBar* bar = Find(window);
    if (!bar)
        return DefWindowProc(window, message, first, second);
    switch (message) {
        case msg::kPaint:
            Paint(window, *bar);
            return 0;
        case msg::kSize:
            Dock(window, *bar);
            InvalidateWindow(window);
            return 0;
        case msg::kMouseMove:
            // With the capture set, moves outside the bar arrive here too; ButtonAt then gives -1
            // and the held button is drawn raised.
            SetHovered(window, *bar, ButtonAt(*bar, PointX(second), PointY(second)));
            return 0;
        case msg::kLButtonDown: {
            const int index = ButtonAt(*bar, PointX(second), PointY(second));
            HideTip(*bar);
            if (index >= 0 && (bar->params.buttons[index].state & toolbar::kStateEnabled)) {
                bar->pressed = index;
                // Without the capture a release outside the bar would go to another window and
                // pressed would stay set.
                SetCapture(window);
                InvalidateWindow(window);
            }
            return 0;
        }
        case msg::kLButtonUp: {
            const int index = ButtonAt(*bar, PointX(second), PointY(second));
            const int pressed = bar->pressed;
            bar->pressed = -1;
            if (GetCapture() == window)
                ReleaseCapture();
            if (pressed >= 0 && index == pressed) {
                // The check state flips before the command is sent, so the parent can ask
                // kIsButtonChecked in its handler and get the new state. The send comes last
                // because that handler may destroy the tool bar, and the record with it.
                ToolBarButton& button = bar->params.buttons[pressed];
                if (button.style == toolbar::kStyleCheck)
                    button.state ^= toolbar::kStateChecked;
                InvalidateWindow(window);
                SendMessage(GetParent(window), msg::kCommand, static_cast<WParam>(button.command & 0xFFFF),
                            static_cast<LParam>(window));
            } else {
                InvalidateWindow(window);
            }
            return 0;
        }
        case msg::kTimer: {
            if (first == kTipTimer) {
                // Timers repeat until they are killed; this one is needed once per stay on a
                // button.
                KillTimer(window, kTipTimer);
                if (bar->hovered >= 0 && bar->pressed < 0)
                    ShowTip(window, *bar, bar->hovered);
                return 0;
            }
            // The mouse may have left without a move here: look where it is.
            Point cursor = GetCursorPos();
            ScreenToClient(window, cursor);
            SetHovered(window, *bar, ButtonAt(*bar, cursor.x, cursor.y));
            return 0;
        }
        case toolbar::kEnableButton:
        case toolbar::kCheckButton: {
            const int index = IndexOf(*bar, static_cast<int>(first));
            if (index < 0)
                return 0;
            const int flag =
                message == toolbar::kEnableButton ? toolbar::kStateEnabled : toolbar::kStateChecked;
            int& state = bar->params.buttons[index].state;
            // Only the one flag changes: enabled and checked is 5, and clearing the check leaves
            // 4. The result is 0 when no button has the command.
            state = second ? (state | flag) : (state & ~flag);
            InvalidateWindow(window);
            return 1;
        }
        case toolbar::kIsButtonChecked: {
            const int index = IndexOf(*bar, static_cast<int>(first));
            return index >= 0 && (bar->params.buttons[index].state & toolbar::kStateChecked) ? 1 : 0;
        }
        case toolbar::kGetItemRect: {
            Rect* rect = reinterpret_cast<Rect*>(second);
            if (!rect || first >= bar->rects.size())
                return 0;
            *rect = bar->rects[first];
            return 1;
        }
        case msg::kDestroy:
            // The tip is not a child of this window and would outlive it, with a pointer to a
            // freed record.
            HideTip(*bar);
            return 0;
        case msg::kNcDestroy:
            // Frees the record; bar must not be used after this line.
            Bars().erase(window);
            return 0;
        default:
            return DefWindowProc(window, message, first, second);
    }
}

}  // namespace

WindowHandle CreateToolBar(const ToolBarParams& params) {
    RegisterWindowClass(kClassName, &Proc);
    // Negative sizes count as 0, since they would turn into huge unsigned numbers. Three 16 x 15
    // pictures need 720 pixels; a shorter strip is refused because Paint reads it without checking
    // again.
    const std::size_t needed = static_cast<std::size_t>(std::max(0, params.imageWidth)) *
                               std::max(0, params.imageHeight) * std::max(0, params.imageCount);
    if (!IsWindow(params.parent) || params.imageWidth < 1 || params.imageHeight < 1 ||
        params.images.size() < needed)
        return kNoWindow;
    CreateWindowParams create;
    create.className = kClassName;
    create.style = params.style | style::kChild;
    create.parent = params.parent;
    create.visible = (params.style & style::kVisible) != 0;
    const WindowHandle window = CreateWindow(create);
    if (window == kNoWindow)
        return kNoWindow;
    auto bar = std::make_unique<ToolBar>();
    bar->params = params;
    // Messages sent while the window was being made found no record and went to DefWindowProc. The
    // rectangles are worked out before the record enters the map, as Proc may paint from then on.
    Layout(*bar);
    text::FontRequest request;
    request.pixelHeight = 12;
    bar->font.Open(request);
    ToolBar& raw = *bar;
    Bars()[window] = std::move(bar);
    Dock(window, raw);
    InvalidateWindow(window);
    return window;
}

std::string ShownToolTip(WindowHandle window, WindowHandle* tipWindow) {
    ToolBar* bar = Find(window);
    if (tipWindow)
        *tipWindow = bar ? bar->tip : kNoWindow;
    if (!bar || bar->tipButton < 0)
        return std::string();
    return bar->params.buttons[bar->tipButton].tip;
}

}  // namespace platform::window
