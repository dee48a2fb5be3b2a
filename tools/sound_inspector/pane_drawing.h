#pragma once

#include <cstdint>

#include "foundation/gui/dib_surface.h"
#include "foundation/gui/font.h"
#include "platform/handles.h"

// What the sound inspector's panes share: their font, a test switch that
// makes fonts and back buffers fail, and the copy of a back buffer into a
// pane's part of the tool window's canvas.
namespace dpsound {

inline constexpr int kFontSize = 16;

// A rectangle of a pane's back buffer, right and bottom excluded.
struct PaneRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // Grows to hold `other` too.
    void Add(const PaneRect& other);
    bool operator==(const PaneRect&) const = default;
};

// The next `fonts` pane fonts and `surfaces` pane back buffers fail to be
// made: the broken path of the panes, for tests.
void FailNextPanePartsForTests(int fonts, int surfaces);
bool CreatePaneFont(win32only::CFont& font);
bool CreatePaneSurface(win32only::CDIBSurface& surface, platform::WindowHandle window, int width, int height);
void PaintPaneSurface(platform::WindowHandle window, win32only::CDIBSurface& surface, int x, int y);
// Copies only `part` of the back buffer (clipped to it), the buffer standing
// at (x, y) of the window.
void PaintPaneRect(platform::WindowHandle window, win32only::CDIBSurface& surface, int x, int y,
                   const PaneRect& part);
// Fills a rectangle clipped to the surface; 0xRRGGBB.
void FillPaneRect(win32only::CDIBSurface& surface, int x, int y, int width, int height, std::uint32_t rgb);
// "フォントの生成に失敗しました" through the error box.
void ShowFontError();

}  // namespace dpsound
