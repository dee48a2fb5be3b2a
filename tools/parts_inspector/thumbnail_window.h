#pragma once

#include <cstdint>
#include <string>

#include "foundation/gui/dib_surface.h"
#include "tools/inspector_kit/window.h"
#include "tools/parts_inspector/pixel_controller.h"

namespace dpparts {

// The upper pane of the sprite page: the sprite under the cursor in the
// sprite list, blended by its alpha over a background colour of the user's
// choice, shrunk (never enlarged) to fit and centred on grey. The picture
// is a snapshot taken when the sprite or the colour changes.
class CThumbnailWindow : public inspectorkit::CWindow {
public:
    static constexpr std::uint32_t kDefaultBackground = 0xFF00FF;  // COLORREF, red in the low byte

    explicit CThumbnailWindow(std::string className = "ThumbnailWindow");
    ~CThumbnailWindow() override;

    inspectorkit::LResult WindowProc(platform::WindowHandle window, std::uint32_t message,
                                     inspectorkit::WParam first, inspectorkit::LParam second) override;

    // Takes sprite n's picture; a number below 0, a missing record or one
    // without a (24- or 32-bit) surface keeps the previous picture.
    void SetSprite(std::int32_t number);
    // Grey back buffer with the picture scaled into it; shown at the next paint.
    void Draw();
    void LoadSettings();
    void SaveSettings() const;

    std::int32_t m_currentNumber = 0;
    std::uint32_t m_background = kDefaultBackground;
    CPixelController m_pixels;
    win32only::CDIBSurface m_backBuffer;
    win32only::CDIBSurface m_image;
};

}  // namespace dpparts
