#include "platform/window/tool_window.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/host/host_window.h"
#include "platform/window/scroll_bar.h"

namespace platform::window {
namespace {

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    int version = 0;
    int presented = 0;  // the version last shown on the desktop
    bool exposed = false;  // the host lost what it showed: shown again at the next pass
    bool placed = false;
    Rect normal;  // the last rectangle seen while neither minimised nor maximised
};

std::unordered_map<WindowHandle, Canvas>& Canvases() {
    static std::unordered_map<WindowHandle, Canvas> canvases;
    return canvases;
}

Canvas* Find(WindowHandle window) {
    if (!IsWindow(window))
        return nullptr;
    return &Canvases()[window];
}

void NotePlacement(WindowHandle window, Canvas& canvas) {
    Rect rect;
    if (!IsIconic(window) && !IsZoomed(window) && GetWindowRect(window, rect)) {
        canvas.normal = rect;
        canvas.placed = true;
    }
}

// Follows the size of the client area and its bars, keeping what overlaps.
void Fit(WindowHandle window, Canvas& canvas) {
    Rect client;
    detail::GetInteriorRect(window, client);
    const int width = std::max(0, client.Width());
    const int height = std::max(0, client.Height());
    if (width == canvas.width && height == canvas.height)
        return;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xFFFFFFFFu);
    for (int row = 0; row < std::min(height, canvas.height); ++row)
        std::copy_n(canvas.pixels.begin() + static_cast<std::ptrdiff_t>(row) * canvas.width,
                    std::min(width, canvas.width), pixels.begin() + static_cast<std::ptrdiff_t>(row) * width);
    canvas.pixels = std::move(pixels);
    canvas.width = width;
    canvas.height = height;
    detail::DrawScrollBars(window);
}

// Copies the picture at (x, y) of the window's client coordinates into its
// top-level window's canvas, clipped to the window's client area (or, with
// `interior`, to its client area and bars) and its ancestors' client areas;
// pixels inside `except` (client coordinates) are left alone.
bool Paint(WindowHandle window, const std::uint8_t* pixels, int pitch, int width, int height, int x, int y,
           bool interior, const Rect* except) {
    if (!IsWindow(window) || !pixels || width < 1 || height < 1)
        return false;
    WindowHandle top = window;
    Rect clip{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};
    for (WindowHandle w = window; w != kNoWindow; w = GetParent(w)) {
        Rect client;
        if (w == window && interior)
            detail::GetInteriorRect(w, client);
        else
            GetClientRect(w, client);
        Point origin;
        ClientToScreen(w, origin);
        clip = {std::max(clip.left, origin.x), std::max(clip.top, origin.y),
                std::min(clip.right, origin.x + client.Width()),
                std::min(clip.bottom, origin.y + client.Height())};
        top = w;
    }
    if (top != window && !IsWindowShown(window))
        return true;  // a hidden child shows nothing
    // What the picture must leave alone, in the window's client coordinates:
    // `except`, and the shown children of a window that clips them.
    std::vector<Rect> kept;
    if (except)
        kept.push_back(*except);
    if (GetWindowStyle(window) & style::kClipChildren) {
        for (WindowHandle child : GetChildWindows(window)) {
            Rect rect;
            if (!IsWindowVisible(child) || !GetWindowRect(child, rect))
                continue;
            Point origin;
            ClientToScreen(window, origin);
            kept.push_back({rect.left - origin.x, rect.top - origin.y, rect.right - origin.x,
                            rect.bottom - origin.y});
        }
    }
    Canvas* canvas = Find(top);
    NotePlacement(top, *canvas);
    Fit(top, *canvas);
    Point topOrigin;
    ClientToScreen(top, topOrigin);
    Point at{x, y};
    ClientToScreen(window, at);
    const int dx = at.x - topOrigin.x;  // the picture's top-left in the canvas
    const int dy = at.y - topOrigin.y;
    const int left = std::max({0, dx, clip.left - topOrigin.x});
    const int top_ = std::max({0, dy, clip.top - topOrigin.y});
    const int right = std::min({canvas->width, dx + width, clip.right - topOrigin.x});
    const int bottom = std::min({canvas->height, dy + height, clip.bottom - topOrigin.y});
    for (int row = top_; row < bottom && right > left; ++row) {
        const std::uint8_t* from = pixels + static_cast<std::ptrdiff_t>(row - dy) * pitch + (left - dx) * 4;
        std::uint32_t* to = &canvas->pixels[static_cast<std::size_t>(row) * canvas->width + left];
        if (kept.empty()) {
            std::memcpy(to, from, static_cast<std::size_t>(right - left) * 4);
            continue;
        }
        // The picture's pixel (row - dy, column - dx) lies at client
        // (x + column - dx, y + row - dy).
        const int cy = y + row - dy;
        for (int column = left; column < right; ++column) {
            const int cx = x + column - dx;
            const bool skip = std::any_of(kept.begin(), kept.end(), [&](const Rect& r) {
                return cx >= r.left && cx < r.right && cy >= r.top && cy < r.bottom;
            });
            if (!skip)
                std::memcpy(to + (column - left), from + static_cast<std::ptrdiff_t>(column - left) * 4, 4);
        }
    }
    ++canvas->version;
    return true;
}

}  // namespace

bool CopyToWindowCanvas(WindowHandle window, const std::uint8_t* pixels, int pitch, int width, int height,
                        int x, int y) {
    return Paint(window, pixels, pitch, width, height, x, y, false, nullptr);
}

bool ReadWindowCanvas(WindowHandle window, std::vector<std::uint32_t>& pixels, int& width, int& height) {
    Canvas* canvas = Find(window);
    if (!canvas)
        return false;
    detail::DrawPendingScrollBars();
    Fit(window, *canvas);
    pixels = canvas->pixels;
    width = canvas->width;
    height = canvas->height;
    return true;
}

int WindowCanvasVersion(WindowHandle window) {
    Canvas* canvas = Find(window);
    return canvas ? canvas->version : 0;
}

bool GetWindowPlacement(WindowHandle window, Rect& normal) {
    Canvas* canvas = Find(window);
    if (!canvas)
        return false;
    NotePlacement(window, *canvas);
    if (!canvas->placed)
        return GetWindowRect(window, normal);
    normal = canvas->normal;
    return true;
}

bool PresentWindowCanvas(WindowHandle window, std::vector<std::uint32_t>* readBack) {
    IHostWindow* host = detail::HostWindowOf(window);
    Canvas* canvas = host && GetParent(window) == kNoWindow ? Find(window) : nullptr;
    if (!canvas)
        return false;
    Fit(window, *canvas);
    if (canvas->width < 1 || canvas->height < 1)
        return false;
    if (readBack)
        readBack->assign(canvas->pixels.size(), 0);
    canvas->presented = canvas->version;
    canvas->exposed = false;
    return host->PresentPicture(canvas->pixels.data(), canvas->width, canvas->height,
                                readBack ? readBack->data() : nullptr);
}

namespace detail {
void PaintWindowInterior(WindowHandle window, const std::uint32_t* pixels, int width, int height, int x,
                         int y, const Rect* except) {
    Paint(window, reinterpret_cast<const std::uint8_t*>(pixels), width * 4, width, height, x, y, true,
          except);
}

void ForgetCanvas(WindowHandle window) {
    Canvases().erase(window);
}

void PresentChangedCanvases() {
    std::vector<WindowHandle> changed;
    for (const auto& [window, canvas] : Canvases())
        if (canvas.version != canvas.presented || canvas.exposed)
            changed.push_back(window);
    for (WindowHandle window : changed) {
        if (!PresentWindowCanvas(window)) {
            Canvas& canvas = Canvases()[window];
            canvas.presented = canvas.version;  // in process: nothing to show
            canvas.exposed = false;
        }
    }
}

void PresentCanvasAgain(WindowHandle window) {
    // Only a picture that was painted: a window that draws with OpenGL
    // itself (the game's) has none, and an empty canvas would cover it.
    const auto it = Canvases().find(window);
    if (it != Canvases().end() && it->second.version > 0)
        it->second.exposed = true;
}
}  // namespace detail

}  // namespace platform::window
