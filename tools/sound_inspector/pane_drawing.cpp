/*
 * Makes the fonts and back buffers of the sound inspector's panes, fills rectangles in a buffer
 * and copies it, whole or in part, to the window canvas. Painting and filling do nothing while the
 * surface does not exist. Two counters shared by the functions here let the creation calls report
 * failure on request.
 */
#include "tools/sound_inspector/pane_drawing.h"

#include <algorithm>

#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "platform/window/tool_window.h"

namespace dpsound {

namespace {
int g_failFonts = 0;
int g_failSurfaces = 0;
}  // namespace

void FailNextPanePartsForTests(int fonts, int surfaces) {
    g_failFonts = fonts;
    g_failSurfaces = surfaces;
}

bool CreatePaneFont(win32only::CFont& font) {
    if (g_failFonts > 0) {
        --g_failFonts;
        return false;
    }
    font.m_faceName = common::SJ("ＭＳ ゴシック");
    font.m_size = kFontSize;
    font.m_weight = 400;
    return font.Create();
}

bool CreatePaneSurface(win32only::CDIBSurface& surface, platform::WindowHandle window, int width,
                       int height) {
    if (g_failSurfaces > 0) {
        --g_failSurfaces;
        surface.Destroy();
        return false;
    }
    return surface.Create(window, width, height);
}

void PaintPaneSurface(platform::WindowHandle window, win32only::CDIBSurface& surface, int x, int y) {
    if (!surface.IsCreated())
        return;
    platform::window::CopyToWindowCanvas(window, surface.GetPixelAddress(0, 0), surface.GetPitch(),
                                         surface.GetWidth(), surface.GetHeight(), x, y);
}

void PaneRect::Add(const PaneRect& other) {
    // Empty rectangles stay out of the union, as a default one would pull left and top to 0. (10,
    // 20, 30, 40) with (50, 10, 60, 30) gives (10, 10, 60, 40).
    if (other.IsEmpty())
        return;
    if (IsEmpty()) {
        *this = other;
        return;
    }
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

void PaintPaneRect(platform::WindowHandle window, win32only::CDIBSurface& surface, int x, int y,
                   const PaneRect& part) {
    if (!surface.IsCreated())
        return;
    const int left = std::max(0, part.left);
    const int top = std::max(0, part.top);
    const int right = std::min(surface.GetWidth(), part.right);
    const int bottom = std::min(surface.GetHeight(), part.bottom);
    if (right <= left || bottom <= top)
        return;
    // The source starts at the clipped corner but still steps by the whole surface's pitch; the
    // target moves by the same left and top, so the part lands where a full copy would put it.
    platform::window::CopyToWindowCanvas(window, surface.GetPixelAddress(left, top), surface.GetPitch(),
                                         right - left, bottom - top, x + left, y + top);
}

void FillPaneRect(win32only::CDIBSurface& surface, int x, int y, int width, int height, std::uint32_t rgb) {
    if (!surface.IsCreated())
        return;
    const int left = std::max(0, x);
    const int right = std::min(surface.GetWidth(), x + width);
    const int top = std::max(0, y);
    const int bottom = std::min(surface.GetHeight(), y + height);
    const std::uint32_t pixel = 0xFF000000u | rgb;
    for (int row = top; row < bottom; ++row) {
        auto* p = reinterpret_cast<std::uint32_t*>(surface.GetPixelAddress(0, row));
        // A rectangle wholly beside the surface can leave right below left: x = -30 with width 10
        // gives left 0 and right -20. Taking the larger makes the run empty instead of ending
        // before its start.
        std::fill(p + left, p + std::max(left, right), pixel);
    }
}

void ShowFontError() {
    usernotice::ErrorBox("%s", common::SJ("フォントの生成に失敗しました").c_str());
}

}  // namespace dpsound
