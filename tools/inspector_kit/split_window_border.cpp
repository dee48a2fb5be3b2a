/*
 * Turns the window messages of a split bar into drag flags for the split window and into the bar's
 * shaded picture. A press takes the capture, a move in the hot zone with the button held raises
 * the shared dragging flag, and the release lowers it and raises the released flag. A size change
 * remakes the back buffer, which painting fills and copies to the window. The derived bars supply
 * hot zone, cursor and shading. Attach must come first, since a bar width of 0 is never hot.
 */
#include "tools/inspector_kit/split_window_border.h"

#include <algorithm>

#include "platform/window/tool_window.h"
#include "tools/inspector_kit/brush.h"

namespace inspectorkit {
namespace {

namespace pw = platform::window;
namespace msg = pw::msg;

}  // namespace

CSplitWindowBorder::CSplitWindowBorder(std::string className) : CWindow(std::move(className)) {}

// The flags stay the caller's: just their addresses are kept, so they must outlive the bar's
// message handling. Either may be null. Colour parts are cut to their low byte: 0x1D2 becomes
// 0xD2.
void CSplitWindowBorder::Attach(bool* released, bool* dragging, int barWidth, int red, int green, int blue,
                                KitFlavour flavour) {
    m_margin = kHotZoneMargin;
    m_released = released;
    m_dragging = dragging;
    m_barWidth = barWidth;
    m_red = red & 0xFF;
    m_green = green & 0xFF;
    m_blue = blue & 0xFF;
    m_flavour = flavour;
}

LResult CSplitWindowBorder::WindowProc(WindowHandle window, std::uint32_t message, WParam first,
                                       LParam second) {
    switch (message) {
        case msg::kSize:
            return OnSize(window, pw::LowWord(static_cast<std::uintptr_t>(second)),
                          pw::HighWord(static_cast<std::uintptr_t>(second)));
        case msg::kPaint:
            return OnPaint(window);
        case msg::kMouseMove:
            return OnDrag(window);
        case msg::kLButtonDown:
            m_buttonDown = true;
            // The capture keeps moves and the release coming to this narrow bar after the cursor
            // has left it.
            pw::SetCapture(window);
            return 0;
        case msg::kLButtonUp:
            m_buttonDown = false;
            // This is raised even when the press grabbed nothing. m_grabbed stays set until
            // SetGrabbed clears it.
            if (m_released)
                *m_released = true;
            if (m_dragging)
                *m_dragging = false;
            pw::ReleaseCapture();
            return 0;
        default:
            return pw::DefWindowProc(window, message, first, second);
    }
}

LResult CSplitWindowBorder::OnSize(WindowHandle window, int width, int height) {
    if (m_flavour == KitFlavour::kSound) {
        // A bar laid out to nothing keeps the buffer it has.
        if (width == 0 || height == 0)
            return 0;
        // A later size that succeeds clears the mark; a size with a zero side leaves it as it was.
        m_broken = !m_backBuffer.Create(window, width, height);
    } else {
        m_backBuffer.Create(window, width, height);
    }
    // A new buffer holds nothing yet: the bar paints itself at its new size.
    if (m_backBuffer.IsCreated())
        pw::InvalidateWindow(window);
    return 0;
}

void CSplitWindowBorder::FillRect(int left, int top, int right, int bottom, std::uint32_t pixel) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, m_backBuffer.GetWidth());
    bottom = std::min(bottom, m_backBuffer.GetHeight());
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(m_backBuffer.GetPixelAddress(0, y));
        if (!row)
            return;
        // With left 30 in a buffer 20 wide, right is cut to 20; the max turns the run into 30 to
        // 30, which is empty, instead of a backward range.
        std::fill(row + left, row + std::max(left, right), pixel);
    }
}

LResult CSplitWindowBorder::OnPaint(WindowHandle window) {
    pw::Rect client;
    pw::GetClientRect(window, client);
    // Each byte wraps: a byte of 250 gives 14 for the lighter band.
    CBrush colour;
    CBrush darker;
    CBrush lighter;
    colour.Create(m_red, m_green, m_blue);
    darker.Create(m_red - 20, m_green - 20, m_blue - 20);
    lighter.Create(m_red + 20, m_green + 20, m_blue + 20);
    FillRect(0, 0, client.right, client.bottom, colour.Pixel());
    PaintBands(lighter.Pixel(), darker.Pixel(), client.right, client.bottom);
    if (m_backBuffer.IsCreated())
        pw::CopyToWindowCanvas(window, m_backBuffer.GetPixelAddress(0, 0), m_backBuffer.GetPitch(),
                               m_backBuffer.GetWidth(), m_backBuffer.GetHeight(), 0, 0);
    return 0;
}

LResult CSplitWindowBorder::OnDrag(WindowHandle window) {
    // The flag is shared by the split window's bars, so while one is dragged no other can be
    // grabbed.
    if (m_dragging && *m_dragging)
        return 1;
    const pw::Point cursor = pw::GetCursorPos();
    pw::Rect rect;
    pw::GetWindowRect(window, rect);
    const int dx = static_cast<std::int16_t>(cursor.x - rect.left);
    const int dy = static_cast<std::int16_t>(cursor.y - rect.top);
    const bool hot =
        !(m_grabbed && m_buttonDown) && m_barWidth != 0 && InHotZone(dx, dy, rect.Width(), rect.Height());
    // Hovering changes just the cursor; a grab needs a move after the press, and happens once
    // until SetGrabbed(false).
    if (!m_grabbed && hot) {
        pw::SetCursor(pw::LoadCursor(CursorId()));
        if (m_buttonDown) {
            if (m_dragging)
                *m_dragging = true;
            m_grabbed = true;
        }
    }
    return 0;
}

// With width and bar width both 8, dx may run from -5 to 13, both included. Height plays no part.
bool CSplitWindowBorderWidthTuning::InHotZone(int dx, int, int width, int) const {
    return width - BarWidth() - kHotZoneMargin <= dx && dx <= width + kHotZoneMargin;
}

int CSplitWindowBorderWidthTuning::CursorId() const {
    return pw::cursor::kSizeWE;
}

// Width 8 gives q = 2: columns 0 and 1 are lighter, 6 and 7 darker. Below width 4, q is 0 and the
// darker band covers the whole bar.
void CSplitWindowBorderWidthTuning::PaintBands(std::uint32_t lighter, std::uint32_t darker, int width,
                                               int height) {
    const int q = width / 4;
    FillRect(0, 0, q, height, lighter);
    FillRect(3 * q, 0, width, height, darker);
}

bool CSplitWindowBorderHeightTuning::InHotZone(int, int dy, int, int height) const {
    return height - BarWidth() - kHotZoneMargin <= dy && dy <= height + kHotZoneMargin;
}

int CSplitWindowBorderHeightTuning::CursorId() const {
    return pw::cursor::kSizeNS;
}

void CSplitWindowBorderHeightTuning::PaintBands(std::uint32_t lighter, std::uint32_t darker, int width,
                                                int height) {
    const int q = height / 4;
    FillRect(0, 0, width, q, lighter);
    FillRect(0, 3 * q, width, height, darker);
}

bool CSplitWindowBorderCrossTuning::InHotZone(int, int, int, int) const {
    return true;
}

int CSplitWindowBorderCrossTuning::CursorId() const {
    return pw::cursor::kSizeNWSE;
}

void CSplitWindowBorderCrossTuning::PaintBands(std::uint32_t lighter, std::uint32_t darker, int width,
                                               int height) {
    const int q = width / 4;
    const int p = height / 4;
    FillRect(0, 0, q, p, lighter);
    // On an 8 by 8 square this asks for 6 to 10 both ways, and FillRect cuts it to 6 to 8.
    FillRect(3 * q, 3 * p, 5 * q, 5 * p, darker);
}

}  // namespace inspectorkit
