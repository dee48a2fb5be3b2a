#pragma once

#include <cstdint>
#include <string>

#include "foundation/gui/dib_surface.h"
#include "foundation/gui/font.h"
#include "tools/inspector_kit/brush.h"
#include "tools/inspector_kit/gui_scroll_bar.h"
#include "tools/inspector_kit/gui_toolbar.h"
#include "tools/inspector_kit/mouse.h"
#include "tools/inspector_kit/window.h"
#include "tools/parts_inspector/pixel_controller.h"
#include "tools/parts_inspector/sprite_engine.h"

namespace dpparts {

// The inspector's right pane: a zoomable picture of one sprite, alone or at
// its place on the game screen, with a band above it that reads out the
// pixel under the cursor. The tool bar chooses the channels (alpha, colour,
// both blended over the background colour), the screen mode, and steps the
// zoom. The picture is a snapshot taken when the sprite is chosen.
class CViewWindow : public inspectorkit::CWindow {
public:
    static constexpr int kToolbarHeight = 28;
    static constexpr int kReadoutHeight = 34;
    static constexpr int kFontSize = 16;
    static constexpr float kZoomStep = 0.25f;
    static constexpr float kZoomMin = 0.25f;
    static constexpr float kZoomMax = 16.0f;
    static constexpr std::uint32_t kDefaultBackground = 0xFF00FF;  // COLORREF, red in the low byte
    // Tool bar commands.
    static constexpr int kCommandAlpha = 40087;
    static constexpr int kCommandColour = 40088;
    static constexpr int kCommandZoomIn = 40090;
    static constexpr int kCommandZoomOut = 40091;
    static constexpr int kCommandScreen = 40096;

    explicit CViewWindow(std::string className = "DPPartsViewWindow");
    ~CViewWindow() override;

    inspectorkit::LResult WindowProc(platform::WindowHandle window, std::uint32_t message,
                                     inspectorkit::WParam first, inspectorkit::LParam second) override;

    // Copies sprite n's picture; false (pixels emptied, current number kept)
    // for a number below 0, no record or no 24- or 32-bit surface.
    bool SetSprite(std::int32_t number);
    // The picture from the pixels by the draw type over the background.
    void BuildImage();
    // The per-tick redraw.
    void Update();
    void ReadToolbar();
    void DrawSprite();
    void DrawOnScreen();
    void DrawReadout();
    void LoadSettings();
    void SaveSettings() const;

    static float ClampZoom(float zoom);
    bool IsChecked(int command) const;

    bool m_spriteAlone = false;
    int m_drawType = 0;
    float m_zoom = 1.0f;
    std::uint8_t m_lastToolbarState = 0;
    CPixelController m_pixels;
    win32only::CDIBSurface m_backBuffer;
    win32only::CDIBSurface m_image;
    std::int32_t m_currentNumber = 0;
    inspectorkit::CWindow** m_activeChild = nullptr;
    inspectorkit::CMouse m_mouse;
    inspectorkit::CGuiVScrollBar m_vBar;
    inspectorkit::CGuiHScrollBar m_hBar;
    inspectorkit::CGuiToolbar m_toolbar;
    win32only::CFont m_font;
    inspectorkit::CBrush m_screenBrush;
    inspectorkit::CBrush m_marginBrush;
    std::uint32_t m_background = kDefaultBackground;
    // The zoom buttons pressed since the last tick.
    bool m_zoomInPressed = false;
    bool m_zoomOutPressed = false;
    // The readout band's two lines as last drawn (empty when none).
    std::string m_readoutColour;
    std::string m_readoutPlace;

private:
    void OnCreate(platform::WindowHandle window);
    void OnSize(int width, int height);
    void OnMouseMove(platform::WindowHandle window, inspectorkit::LParam second);
    void ApplySettings(std::uint32_t drawType);
    // The picture at (x, y) of the back buffer, at the zoom.
    void PlaceImage(int x, int y);
};

}  // namespace dpparts
