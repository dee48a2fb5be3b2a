/*
 * Implements the status bar as a child window whose state sits in a static map keyed by its
 * handle. CreateStatusBar makes the window, stores its state and docks it; from then on Proc
 * changes parts and texts on request and invalidates the window. Painting goes through a cached
 * picture that DrawPicture rebuilds only when the size, parts or texts differ from those it was
 * made of. The state is freed on kNcDestroy.
 */
#include "platform/window/status_bar.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/text/host_font.h"
#include "platform/window/control_pixels.h"
#include "platform/window/tool_window.h"
#include "platform/window/window.h"

namespace platform::window {
namespace {

constexpr const char* kClassName = "msctls_statusbar32";
constexpr int kGripWidth = 14;

struct StatusBar {
    bool grip = false;
    // Edges and texts have the same length at all times, since DrawPicture uses one index for
    // both; kSetParts changes them together.
    std::vector<int> edges{-1};
    std::vector<std::string> texts{std::string()};
    text::CHostFont font;
    // The picture last painted and what it was made of: a bar painted again
    // with the same size, parts and texts copies it instead of drawing its
    // texts again.
    detail::Pixels picture{0, 0, {}};
    std::vector<int> pictureEdges;
    std::vector<std::string> pictureTexts;
};

std::map<WindowHandle, std::unique_ptr<StatusBar>>& Bars() {
    static std::map<WindowHandle, std::unique_ptr<StatusBar>> bars;
    return bars;
}

StatusBar* Find(WindowHandle window) {
    const auto it = Bars().find(window);
    return it == Bars().end() ? nullptr : it->second.get();
}

using detail::Bgra;
using detail::Pixels;

void Dock(WindowHandle window) {
    Rect parent;
    GetClientRect(GetParent(window), parent);
    // In a parent 300 high the strip starts at 278. A parent lower than the strip gives a negative
    // top, which keeps the bottom edges aligned.
    MoveWindow(window, 0, parent.Height() - statusbar::kHeight, parent.Width(), statusbar::kHeight);
}

// Draws the bar's picture at width x height from its parts and texts.
void DrawPicture(StatusBar& bar, int width, int height) {
    Pixels& p = bar.picture;
    p.width = width;
    p.height = height;
    // These copies are what Paint compares against to decide whether the picture is still good.
    bar.pictureEdges = bar.edges;
    bar.pictureTexts = bar.texts;
    p.data.assign(static_cast<std::size_t>(p.width) * p.height, Bgra(syscolor::kButtonFace));
    const std::uint32_t shadow = Bgra(syscolor::kButtonShadow);
    const std::uint32_t light = Bgra(syscolor::kButtonHighlight);
    // Parts end before the grip, even those whose edge lies further right.
    const int end = bar.grip ? p.width - kGripWidth : p.width;
    int left = 0;
    for (std::size_t i = 0; i < bar.edges.size(); ++i) {
        int right = bar.edges[i] < 0 ? end : std::min(bar.edges[i], end);
        if (i + 1 == bar.edges.size() && bar.edges[i] < 0)
            right = end;
        // A part needs 3 pixels for its frame. A narrower one, such as an edge not beyond the
        // previous one, ends the drawing, and later parts are left out with it.
        if (right - left < 3)
            break;
        // A sunken frame round each part, two pixels apart.
        const int top = 2;
        const int bottom = p.height;
        // For a part from 0 to 100 the top line covers 0..97 and the right line stands at 97, so
        // 98 and 99 stay free as the gap.
        p.Fill(left, top, right - left - 2, 1, shadow);
        p.Fill(left, top, 1, bottom - top, shadow);
        p.Fill(left, bottom - 1, right - left - 2, 1, light);
        p.Fill(right - 3, top, 1, bottom - top, light);
        if (bar.font.IsOpen() && !bar.texts[i].empty()) {
            // The text clipped to the part: drawn into the part's own rows.
            const int width = std::max(1, right - left - 6);
            // A buffer of its own keeps long text from running into the next part. In a bar 22
            // high it has 18 rows, copied to rows 3..20, between the frame lines at 2 and 21.
            Pixels part{width, p.height - 4, {}};
            part.data.assign(static_cast<std::size_t>(part.width) * part.height, Bgra(syscolor::kButtonFace));
            bar.font.DrawText(reinterpret_cast<std::uint8_t*>(part.data.data()), part.width * 4, part.width,
                              part.height, 0, (part.height - 12) / 2, bar.texts[i], 0x000000);
            for (int row = 0; row < part.height; ++row)
                std::copy_n(&part.data[static_cast<std::size_t>(row) * part.width], part.width,
                            &p.data[static_cast<std::size_t>(row + 3) * p.width + left + 3]);
        }
        left = right;
    }
    if (bar.grip) {
        // Three diagonal ridges in the bottom-right corner.
        for (int ridge = 0; ridge < 3; ++ridge) {
            // Each ridge runs from the right edge down to the left until it meets the bottom. The
            // longest, 12 steps, reaches width - 14 with its light pixel, which just fills
            // kGripWidth.
            const int offset = 4 + ridge * 4;
            for (int k = 0; k < offset && k < p.height; ++k) {
                const int x = p.width - 1 - k;
                const int y = p.height - offset + k;
                if (x > 0 && y > 0) {
                    p.Fill(x, y, 1, 1, shadow);
                    p.Fill(x - 1, y, 1, 1, shadow);
                    p.Fill(x - 2, y, 1, 1, light);
                }
            }
        }
    }
}

void Paint(WindowHandle window, StatusBar& bar) {
    Rect client;
    GetClientRect(window, client);
    if (client.Width() < 1 || client.Height() < 1)
        return;
    // A reference, so after DrawPicture it shows the new picture. The grip and the font are not
    // compared because they are set only at creation.
    const Pixels& p = bar.picture;
    if (p.width != client.Width() || p.height != client.Height() || bar.pictureEdges != bar.edges ||
        bar.pictureTexts != bar.texts)
        DrawPicture(bar, client.Width(), client.Height());
    CopyToWindowCanvas(window, reinterpret_cast<const std::uint8_t*>(p.data.data()), p.width * 4, p.width,
                       p.height, 0, 0);
}

LResult Proc(WindowHandle window, std::uint32_t message, WParam first, LParam second) {
    StatusBar* bar = Find(window);
    // Messages sent while CreateWindow still runs, or after kNcDestroy, find no state and get the
    // default handling.
    if (!bar)
        return DefWindowProc(window, message, first, second);
    switch (message) {
        case statusbar::kSetText: {
            // The low byte reaches parts 0..255, which matches the limit of 256 parts in
            // kSetParts.
            const std::size_t part = first & 0xFF;
            if (part >= bar->texts.size())
                return 0;
            const char* text = reinterpret_cast<const char*>(second);
            // The text is copied, so the sender's buffer need not outlive the message; null clears
            // the part.
            bar->texts[part] = text ? text : "";
            InvalidateWindow(window);
            return 1;
        }
        case statusbar::kSetParts: {
            const int count = static_cast<int>(first);
            const int* edges = reinterpret_cast<const int*>(second);
            if (count < 1 || count > 256 || !edges)
                return 0;
            bar->edges.assign(edges, edges + count);
            // Parts that remain keep their texts and new ones start empty.
            bar->texts.resize(static_cast<std::size_t>(count));
            InvalidateWindow(window);
            return 1;
        }
        case msg::kSize:
            // The owner passes its own size on: dock again (a move that
            // changes nothing sends nothing, so this ends).
            Dock(window);
            InvalidateWindow(window);
            return 0;
        case msg::kPaint:
            Paint(window, *bar);
            return 0;
        case msg::kNcDestroy:
            // Frees the state, font included, so bar must not be used after this.
            Bars().erase(window);
            return 0;
        default:
            return DefWindowProc(window, message, first, second);
    }
}

}  // namespace

// The third parameter, the id, is ignored.
WindowHandle CreateStatusBar(WindowHandle parent, std::uint32_t style, int, std::string_view text) {
    RegisterWindowClass(kClassName, &Proc);
    if (!IsWindow(parent))
        return kNoWindow;
    CreateWindowParams params;
    params.className = kClassName;
    params.style = style | style::kChild;
    params.parent = parent;
    params.visible = (style & style::kVisible) != 0;
    const WindowHandle window = CreateWindow(params);
    if (window == kNoWindow)
        return kNoWindow;
    auto bar = std::make_unique<StatusBar>();
    bar->grip = (style & statusbar::kSizeGrip) != 0;
    bar->texts[0] = std::string(text);
    text::FontRequest request;
    request.pixelHeight = 12;
    bar->font.Open(request);
    // Stored before docking, so that a kSize sent by the move already finds the bar. If the font
    // did not open, the bar still works but draws no text.
    Bars()[window] = std::move(bar);
    Dock(window);
    InvalidateWindow(window);
    return window;
}

std::string GetStatusBarText(WindowHandle window, int part) {
    StatusBar* bar = Find(window);
    // The sign is checked before the cast, which would turn a negative part into a huge index.
    if (!bar || part < 0 || static_cast<std::size_t>(part) >= bar->texts.size())
        return std::string();
    return bar->texts[part];
}

}  // namespace platform::window
