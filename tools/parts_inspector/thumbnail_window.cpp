/*
 * Scales one sprite's picture into a pane and shows it. SetSprite copies the sprite's pixels and
 * blends them into m_image; Draw composes m_image onto the grey back buffer; the paint message
 * only copies that buffer to the window. SetSprite neither draws nor invalidates, so its caller
 * has to run Draw and invalidate the window before a new sprite appears.
 */
#include "tools/parts_inspector/thumbnail_window.h"

#include <algorithm>

#include "graphics/chipmunk/sprite.h"
#include "platform/window/tool_window.h"
#include "platform/window/window.h"
#include "tools/parts_inspector/inspector_settings.h"
#include "tools/parts_inspector/sprite_engine.h"

namespace dpparts {

namespace pw = platform::window;
namespace msg = pw::msg;

namespace {
constexpr const char* kBackgroundValue = "CThumbnailWindowBGColor";
constexpr std::uint32_t kGrey = 0xFFC8C8C8;  // (200, 200, 200) as a pixel
}  // namespace

CThumbnailWindow::CThumbnailWindow(std::string className)
    : inspectorkit::CWindow(std::move(className), inspectorkit::WindowClass{0, pw::cursor::kArrow, 0xC0C0C0, 0}) {}

// Destroy runs here because virtual calls made from the base destructor would no longer reach this
// class's WindowProc.
CThumbnailWindow::~CThumbnailWindow() { Destroy(); }

inspectorkit::LResult CThumbnailWindow::WindowProc(platform::WindowHandle window, std::uint32_t message,
                                                   inspectorkit::WParam first, inspectorkit::LParam second) {
    switch (message) {
        case msg::kCreate: {
            // The window stand-in sends no size message at creation.
            pw::Rect client{};
            if (pw::GetClientRect(window, client))
                m_backBuffer.Create(window, client.right, client.bottom);
            return 0;
        }
        case msg::kDestroy:
            SaveSettings();
            Destroy();
            return 0;
        case msg::kSize:
            // The new back buffer has to be filled by Draw before the repaint, since painting
            // copies whatever the buffer holds.
            m_backBuffer.Create(window, pw::LowWord(static_cast<std::uintptr_t>(second)),
                                pw::HighWord(static_cast<std::uintptr_t>(second)));
            Draw();
            pw::InvalidateWindow(window);
            return 0;
        case msg::kPaint:
            if (m_backBuffer.IsCreated())
                pw::CopyToWindowCanvas(window, m_backBuffer.GetPixelAddress(0, 0), m_backBuffer.GetPitch(),
                                       m_backBuffer.GetWidth(), m_backBuffer.GetHeight(), 0, 0);
            return 0;
        default:
            return inspectorkit::CWindow::WindowProc(window, message, first, second);
    }
}

void CThumbnailWindow::SetSprite(std::int32_t number) {
    if (number < 0)
        return;
    chipmunk::CSprite* sprite = CSpriteEngine::Find(number);
    if (!sprite || !sprite->m_surface)
        return;
    // The copy goes into a local first, so a failed CopySurface leaves m_pixels and m_image as a
    // matching pair.
    CPixelController copy;
    if (!copy.CopySurface(sprite->m_surface))
        return;
    m_pixels = std::move(copy);
    BuildPicture(m_pixels, 3, m_background, m_image);
}

void CThumbnailWindow::Draw() {
    if (!m_backBuffer.IsCreated())
        return;
    FillPicture(m_backBuffer, 0, 0, m_backBuffer.GetWidth(), m_backBuffer.GetHeight(), kGrey);
    const int w = static_cast<int>(m_pixels.GetWidth());
    const int h = static_cast<int>(m_pixels.GetHeight());
    pw::Rect normal{};
    if (w <= 0 || h <= 0 || !m_image.IsCreated() || !GetNormalRect(GetHandle(), normal))
        return;
    // The 1.0 in the minimum stops small sprites from growing. A 400 x 100 sprite in a 200 x 100
    // pane gives min(0.5, 1, 1) = 0.5, so it is shown at 200 x 50 and placed at (0, 25).
    const float scale = std::min({static_cast<float>(normal.right - normal.left) / static_cast<float>(w),
                                  static_cast<float>(normal.bottom - normal.top) / static_cast<float>(h), 1.0f});
    const int shownWidth = static_cast<int>(static_cast<float>(w) * scale);
    const int shownHeight = static_cast<int>(static_cast<float>(h) * scale);
    StretchPicture(m_backBuffer, (m_backBuffer.GetWidth() - shownWidth) / 2,
                   (m_backBuffer.GetHeight() - shownHeight) / 2, shownWidth, shownHeight, m_image, 0.0f, 0.0f, w, h);
}

void CThumbnailWindow::LoadSettings() {
    std::uint32_t value = 0;
    // Only the field changes: m_image keeps the old colour until SetSprite blends again.
    if (ReadSetting(kBackgroundValue, value))
        m_background = value;
}

void CThumbnailWindow::SaveSettings() const { WriteSetting(kBackgroundValue, m_background); }

}  // namespace dpparts
