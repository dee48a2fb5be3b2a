#pragma once

#include <cstdint>
#include <vector>

#include "platform/handles.h"
#include "platform/window/window.h"

// The seam of the developer tools' windows: a window keeps a 32-bit client
// canvas that our own code draws (the panes' back buffers are copied into
// it), because the tools' pixel geometry drives their behaviour. Pixels are
// B, G, R, A bytes, rows top to bottom. Window thread only.
namespace platform::window {

// Copies a width x height picture (rows `pitch` bytes apart) into the
// window's canvas with its top-left at client (x, y), clipped to the client
// area; the canvas follows the client size and marks itself changed. A child
// window (window.h) copies into its top-level window's canvas, clipped to
// its own and every ancestor's client area, and only while it is shown. A
// window made with style::kClipChildren leaves its shown children's
// rectangles alone. False for an unknown window or a picture below 1 x 1.
bool CopyToWindowCanvas(WindowHandle window, const std::uint8_t* pixels, int pitch, int width, int height,
                        int x, int y);
// The canvas of a top-level window as it stands: the client area with the
// window's scroll bars right of and below it (white where nothing was
// copied). False for an unknown window.
bool ReadWindowCanvas(WindowHandle window, std::vector<std::uint32_t>& pixels, int& width, int& height);
// How many times the canvas changed since the window was made.
int WindowCanvasVersion(WindowHandle window);

// The window's normal (restored) outer rectangle on the screen: what it
// returns to from minimised or maximised. False for an unknown window.
bool GetWindowPlacement(WindowHandle window, Rect& normal);

// Shows the canvas of a top-level desktop window 1:1 under its bar now (the
// pump does this once per pass for each canvas that changed), leaving the
// current OpenGL context current. `readBack`, when given, receives what was
// drawn (client size). False for a window in process, a child or an unknown
// window.
bool PresentWindowCanvas(WindowHandle window, std::vector<std::uint32_t>* readBack = nullptr);

class IHostWindow;

namespace detail {
// Paints into the window's client area and its scroll bars (client
// coordinates), leaving the pixels inside `except` alone.
void PaintWindowInterior(WindowHandle window, const std::uint32_t* pixels, int width, int height, int x,
                         int y, const Rect* except = nullptr);
// Called by DestroyWindow.
void ForgetCanvas(WindowHandle window);
// Called by PeekMessage once per pass.
void PresentChangedCanvases();
// The host showed the window again after something covered it (an expose):
// its canvas, if it has painted one, is shown again at the next pass, since
// nothing in it changed and the host kept none of it.
void PresentCanvasAgain(WindowHandle window);
// The host window of a window of the desktop module; null otherwise.
IHostWindow* HostWindowOf(WindowHandle window);
}  // namespace detail

}  // namespace platform::window
