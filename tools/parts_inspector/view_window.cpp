/*
 * Shows one sprite with zoom, scrolling and a pixel readout. Button, scroll and mouse messages
 * mainly record state; Update turns that state into a picture: ReadToolbar picks the draw type and
 * zoom, DrawSprite or DrawOnScreen fills the back buffer, DrawReadout covers its top band, and the
 * paint message copies the result below the tool bar. To change sprite, the owner sets
 * m_currentNumber, calls SetSprite and then BuildImage, because SetSprite replaces only m_pixels.
 * m_image stays unscaled, and the scroll bars, m_mouse and m_zoom together tie a window point to a
 * sprite pixel.
 */
#include "tools/parts_inspector/view_window.h"

#include <algorithm>

#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"
#include "graphics/chipmunk/sprite.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/tool_bar.h"
#include "platform/window/tool_window.h"
#include "platform/window/window.h"
#include "system_libraries/systemservice/app.h"
#include "tools/parts_inspector/inspector_settings.h"

namespace dpparts {

namespace pw = platform::window;
namespace msg = pw::msg;
namespace tb = pw::toolbar;

namespace {

constexpr const char* kDrawTypeValue = "CViewWindowDrawType";
constexpr const char* kBackgroundValue = "CViewWindowBGColor";
// Bits 0 and 1 set and bit 2 clear: alpha and colour start checked, the screen mode starts off.
constexpr std::uint32_t kDefaultDrawType = 3;
constexpr std::uint32_t kGrey200 = 0xFFC8C8C8;
constexpr std::uint32_t kGrey128 = 0xFF808080;

// Swaps red and blue, as a COLORREF holds red in the low byte and a pixel holds it in bits 16 to
// 23, and makes the pixel opaque: 0x332211 becomes 0xFF112233.
std::uint32_t PixelOf(std::uint32_t colorref) {
    return 0xFF000000u | (colorref & 0xFF) << 16 | (colorref & 0xFF00) | (colorref >> 16 & 0xFF);
}

// The seven pictures of the tool bar, 27 x 16 each: α, P, none, 大, 小,
// none, L, in black on the button face.
std::vector<std::uint32_t> MakeToolbarImages() {
    const char* const labels[7] = {"α", "P", "", "大", "小", "", "L"};
    constexpr int kWidth = inspectorkit::CGuiToolbar::kImageWidth;
    constexpr int kHeight = inspectorkit::CGuiToolbar::kImageHeight;
    std::vector<std::uint32_t> strip(static_cast<std::size_t>(kWidth * 7 * kHeight), 0);
    win32only::CFont font;
    font.m_faceName = common::SJ("ＭＳ ゴシック");
    font.m_size = 14;
    font.Create();
    for (int i = 0; i < 7; ++i) {
        if (!*labels[i])
            continue;
        win32only::CDIBSurface cell;
        if (!cell.Create(platform::kNoWindow, kWidth, kHeight))
            continue;
        cell.FillColor(255, 255, 255);
        const std::string& text = common::SJ(labels[i]);
        const int x = (kWidth - font.MeasureText(text)) / 2;
        font.TextOut(cell, x, 1, text, 0x000000);
        for (int y = 0; y < kHeight; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(cell.GetPixelAddress(0, y));
            for (int px = 0; px < kWidth; ++px) {
                const std::uint32_t red = row[px] >> 16 & 0xFF;
                // Smoothed edge pixels darker than 160 become solid black, and the rest stay 0.
                // The strip is one image 7 pictures wide, so with 27 x 16 cells pixel (5, 2) of
                // picture 3 is at 2 * 189 + 3 * 27 + 5 = 464.
                if (red < 160)
                    strip[static_cast<std::size_t>(y * kWidth * 7 + i * kWidth + px)] = 0xFF000000u;
            }
        }
    }
    return strip;
}

}  // namespace

// Without the double-click class style the window would get no double-click messages, and the
// mouse zoom in WindowProc would not work.
CViewWindow::CViewWindow(std::string className)
    : inspectorkit::CWindow(std::move(className),
                            inspectorkit::WindowClass{pw::classstyle::kDoubleClicks, pw::cursor::kArrow, 0xC0C0C0, 0}) {}

CViewWindow::~CViewWindow() {
    m_toolbar.Destroy();
    Destroy();
}

// The zoom changes here go through this, which also keeps the 1 / m_zoom divisions away from zero.
// A step up from 16 stays at 16.
float CViewWindow::ClampZoom(float zoom) { return std::clamp(zoom, kZoomMin, kZoomMax); }

bool CViewWindow::IsChecked(int command) const {
    const platform::WindowHandle bar = m_toolbar.GetHandle();
    return bar != platform::kNoWindow &&
           pw::SendMessage(bar, tb::kIsButtonChecked, static_cast<pw::WParam>(command), 0) != 0;
}

inspectorkit::LResult CViewWindow::WindowProc(platform::WindowHandle window, std::uint32_t message,
                                              inspectorkit::WParam first, inspectorkit::LParam second) {
    switch (message) {
        case msg::kCreate:
            OnCreate(window);
            return 0;
        case msg::kDestroy:
            // Saving comes first because SaveSettings asks the live tool bar for its check states,
            // which could not be read after its Destroy.
            SaveSettings();
            m_toolbar.Destroy();
            Destroy();
            return 0;
        case msg::kSize:
            OnSize(pw::LowWord(static_cast<std::uintptr_t>(second)), pw::HighWord(static_cast<std::uintptr_t>(second)));
            if (m_toolbar.GetHandle() != platform::kNoWindow)
                pw::SendMessage(m_toolbar.GetHandle(), msg::kSize, first, second);
            return 0;
        case msg::kPaint:
            if (m_backBuffer.IsCreated())
                pw::CopyToWindowCanvas(window, m_backBuffer.GetPixelAddress(0, 0), m_backBuffer.GetPitch(),
                                       m_backBuffer.GetWidth(), m_backBuffer.GetHeight(), 0, kToolbarHeight);
            return 0;
        case msg::kCommand: {
            // A zoom button counts once per press, on the next tick.
            const int command = pw::LowWord(first);
            if (command == kCommandZoomIn)
                m_zoomInPressed = true;
            else if (command == kCommandZoomOut)
                m_zoomOutPressed = true;
            return 0;
        }
        case msg::kHScroll:
            m_hBar.OnScroll(pw::LowWord(first));
            Update();
            return 0;
        case msg::kVScroll:
            m_vBar.OnScroll(pw::LowWord(first));
            Update();
            return 0;
        case msg::kMouseMove:
            OnMouseMove(window, second);
            return 0;
        case msg::kLButtonDown:
            if (m_activeChild)
                *m_activeChild = this;
            m_mouse.On(window, message, second);
            pw::SetCapture(window);
            return 0;
        case msg::kLButtonUp:
            m_mouse.On(window, message, second);
            pw::ReleaseCapture();
            return 0;
        case msg::kLButtonDblClk:
            m_zoom = ClampZoom(m_zoom + kZoomStep);
            return 0;
        case msg::kRButtonDblClk:
            m_zoom = ClampZoom(m_zoom - kZoomStep);
            return 0;
        case msg::kMouseLeave:
            m_mouse.On(window, message, second);
            return 0;
        default:
            return inspectorkit::CWindow::WindowProc(window, message, first, second);
    }
}

void CViewWindow::OnCreate(platform::WindowHandle window) {
    using Button = inspectorkit::CGuiToolbar::Button;
    const std::uint8_t enabled = tb::kStateEnabled;
    const std::uint8_t checked = tb::kStateEnabled | tb::kStateChecked;
    // The three check buttons start checked because ApplySettings only clears checks and never
    // sets them.
    m_toolbar.m_buttons = {
        Button{0, kCommandAlpha, checked, tb::kStyleCheck},
        Button{1, kCommandColour, checked, tb::kStyleCheck},
        Button{2, 0, enabled, tb::kStyleSeparator},
        Button{3, kCommandZoomIn, enabled, tb::kStyleButton},
        Button{4, kCommandZoomOut, enabled, tb::kStyleButton},
        Button{5, 0, enabled, tb::kStyleSeparator},
        Button{6, kCommandScreen, checked, tb::kStyleCheck},
    };
    m_toolbar.m_images = MakeToolbarImages();
    m_toolbar.m_imageCount = 7;
    m_toolbar.Create(window, 0);
    // This needs the bar to exist: ApplySettings returns at once without a handle, and the stored
    // checks would be lost.
    LoadSettings();
    m_vBar.m_window = window;
    m_hBar.m_window = window;
    m_font.m_faceName = common::SJ("ＭＳ ゴシック");
    m_font.m_size = kFontSize;
    m_font.m_weight = 400;
    m_font.Create();
    m_screenBrush.Create(255, 0, 0);
    m_marginBrush.Create(200, 200, 200);
    // The window stand-in sends no size message at creation.
    pw::Rect client{};
    if (pw::GetClientRect(window, client))
        OnSize(client.right, client.bottom);
}

void CViewWindow::OnSize(int width, int height) {
    m_backBuffer.Create(GetHandle(), width, height);
    m_hBar.m_page = width;
    // The vertical page leaves out the 28 rows under the tool bar and the 34 of the readout band:
    // a client height of 400 gives 338.
    m_vBar.m_page = height - kReadoutHeight - kToolbarHeight;
    m_hBar.Apply();
    m_vBar.Apply();
}

void CViewWindow::OnMouseMove(platform::WindowHandle window, inspectorkit::LParam second) {
    if (m_mouse.m_buttonDown) {
        // The sign extension matters during a capture, when the cursor can be left of or above the
        // window: 0xFFFF has to read as -1, not 65535.
        const int x = static_cast<std::int16_t>(pw::LowWord(static_cast<std::uintptr_t>(second)));
        const int y = static_cast<std::int16_t>(pw::HighWord(static_cast<std::uintptr_t>(second)));
        // The picture follows the cursor: dragging from x = 100 to x = 90 scrolls 10 further
        // right.
        pw::SetScrollPos(window, pw::kScrollBarHorizontal, m_hBar.GetPos() + m_mouse.m_x - x);
        pw::SetScrollPos(window, pw::kScrollBarVertical, m_vBar.GetPos() + m_mouse.m_y - y);
        m_hBar.Apply();
        m_vBar.Apply();
    }
    // This has to come last, since the differences above need the cursor position from the
    // previous message.
    m_mouse.On(window, msg::kMouseMove, second);
}

bool CViewWindow::SetSprite(std::int32_t number) {
    chipmunk::CSprite* sprite = number >= 0 ? CSpriteEngine::Find(number) : nullptr;
    if (!sprite || !sprite->m_surface) {
        m_pixels.Clear();
        return false;
    }
    return m_pixels.CopySurface(sprite->m_surface);
}

void CViewWindow::BuildImage() {
    // A failed build drops the old image so that it cannot be shown for the new sprite.
    if (!BuildPicture(m_pixels, m_drawType, m_background, m_image))
        m_image.Destroy();
}

// Packs the buttons into one number, alpha 1, colour 2, zoom in 4 and zoom out 8, and changes the
// draw type or zoom only when it differs from the last tick's. With alpha and colour checked, a
// zoom-in press gives 7 and moves 1.0 to 1.25; the next tick without a press gives 3.
void CViewWindow::ReadToolbar() {
    const bool a = IsChecked(kCommandAlpha);
    const bool b = IsChecked(kCommandColour);
    const bool c = m_zoomInPressed;
    const bool d = m_zoomOutPressed;
    m_zoomInPressed = m_zoomOutPressed = false;
    const bool f = IsChecked(kCommandScreen);
    const auto state = static_cast<std::uint8_t>((b ? (a ? 3 : 2) : (a ? 1 : 0)) + (c ? 4 : 0) + (d ? 8 : 0));
    m_spriteAlone = !f;
    if (state != m_lastToolbarState) {
        // With a press in the state the draw type is left alone; a check changed in the same tick
        // takes effect at the next tick without a press, whose state differs again.
        if (state <= 3)
            m_drawType = state;
        if (c)
            m_zoom = ClampZoom(m_zoom + kZoomStep);
        if (d)
            m_zoom = ClampZoom(m_zoom - kZoomStep);
        BuildImage();
    }
    m_lastToolbarState = state;
}

void CViewWindow::Update() {
    ReadToolbar();
    if (!m_backBuffer.IsCreated())
        return;
    // The screen, its margins and the readout band cover the whole picture:
    // only a sprite shown alone (or none) leaves grey around it.
    const bool onScreen = m_pixels.IsValid() && !m_spriteAlone && m_currentNumber >= 0;
    if (!onScreen)
        FillPicture(m_backBuffer, 0, 0, m_backBuffer.GetWidth(), m_backBuffer.GetHeight(), kGrey200);
    if (m_pixels.IsValid()) {
        if (!onScreen)
            DrawSprite();
        else
            DrawOnScreen();
    }
    DrawReadout();
    pw::InvalidateWindow(GetHandle());
}

void CViewWindow::PlaceImage(int x, int y) {
    const int w = static_cast<int>(m_pixels.GetWidth());
    const int h = static_cast<int>(m_pixels.GetHeight());
    StretchPicture(m_backBuffer, x, y, static_cast<int>(static_cast<float>(w) * m_zoom),
                   static_cast<int>(static_cast<float>(h) * m_zoom), m_image, 0.0f, 0.0f, w, h);
}

void CViewWindow::DrawSprite() {
    const int w = static_cast<int>(m_pixels.GetWidth());
    const int h = static_cast<int>(m_pixels.GetHeight());
    m_hBar.m_count = static_cast<int>(static_cast<float>(w) * m_zoom);
    m_vBar.m_count = static_cast<int>(static_cast<float>(h) * m_zoom);
    // The bars take the new range before their positions are read below, so the drawing uses
    // positions that belong to the current zoom.
    m_hBar.Apply();
    m_vBar.Apply();
    const int sx = m_hBar.GetPos();
    const int sy = m_vBar.GetPos();
    // Rows that would land above the band are left out: the band covers
    // them, as the picture starts at its source point (sx, sy).
    if (m_zoom == 1.0f) {
        StretchPicture(m_backBuffer, 0, kReadoutHeight, w - sx, h - sy, m_image, static_cast<float>(sx),
                       static_cast<float>(sy), w - sx, h - sy);
    } else {
        // Here both extents stay whole, which keeps their ratio equal to the zoom, and scrolling
        // moves only the source start: a position of 100 at zoom 2 starts at source pixel 50.
        StretchPicture(m_backBuffer, 0, kReadoutHeight, static_cast<int>(static_cast<float>(w) * m_zoom),
                       static_cast<int>(static_cast<float>(h) * m_zoom), m_image,
                       static_cast<float>(sx) * (1.0f / m_zoom), static_cast<float>(sy) * (1.0f / m_zoom), w, h);
    }
}

void CViewWindow::DrawOnScreen() {
    const int x = CSpriteEngine::GetSpriteX(m_currentNumber);
    const int y = CSpriteEngine::GetSpriteY(m_currentNumber);
    const std::pair<int, int> screen = systemservice::GetScreenSize();
    const int screenWidth = static_cast<int>(static_cast<float>(screen.first) * m_zoom);
    const int screenHeight = static_cast<int>(static_cast<float>(screen.second) * m_zoom);
    m_hBar.m_count = screenWidth;
    m_vBar.m_count = screenHeight;
    m_hBar.Apply();
    m_vBar.Apply();
    const int sx = m_hBar.GetPos();
    const int sy = m_vBar.GetPos();
    if (!m_screenBrush.IsCreated() || PixelOf(m_background) != m_screenBrush.Pixel())
        m_screenBrush.Create(m_background & 0xFF, m_background >> 8 & 0xFF, m_background >> 16 & 0xFF);
    const int right = screenWidth - sx;
    const int bottom = kReadoutHeight + screenHeight - sy;
    FillPicture(m_backBuffer, 0, kReadoutHeight, right, bottom, m_screenBrush.Pixel());
    // The sprite's place is scaled before the scroll offset is taken off, as scroll positions
    // count zoomed pixels: x = 50 at zoom 2, scrolled by 30, lands at 70.
    if (m_zoom == 1.0f)
        PlaceImage(x - sx, kReadoutHeight + y - sy);
    else
        PlaceImage(static_cast<int>(static_cast<float>(x) * m_zoom) - sx,
                   static_cast<int>(static_cast<float>(y) * m_zoom) + kReadoutHeight - sy);
    const std::uint32_t margin = m_marginBrush.IsCreated() ? m_marginBrush.Pixel() : kGrey200;
    // The margins go on last to cut off what the sprite shows beyond the screen. The limits keep a
    // screen scrolled out of view from giving a negative left edge or a top edge inside the band.
    FillPicture(m_backBuffer, std::max(right, 0), 0, m_backBuffer.GetWidth(), m_backBuffer.GetHeight(), margin);
    FillPicture(m_backBuffer, 0, std::max(bottom, kReadoutHeight), m_backBuffer.GetWidth(), m_backBuffer.GetHeight(),
                margin);
}

void CViewWindow::DrawReadout() {
    // Emptied first so that the early return below leaves no stale text.
    m_readoutColour.clear();
    m_readoutPlace.clear();
    FillPicture(m_backBuffer, 0, 0, m_backBuffer.GetWidth(), kReadoutHeight, kGrey128);
    const float inverse = 1.0f / m_zoom;
    int ix = TruncateToInt(static_cast<float>(m_mouse.m_x + m_hBar.GetPos()) * inverse);
    // From window to sprite coordinates: take off the tool bar and band, add the scroll position,
    // undo the zoom. A cursor at y = 162, unscrolled, at zoom 2 gives (162 - 28 - 34) / 2 = 50.
    int iy = TruncateToInt(static_cast<float>(m_mouse.m_y - kToolbarHeight - kReadoutHeight + m_vBar.GetPos()) *
                           inverse);
    if (!m_spriteAlone && m_currentNumber >= 0) {
        ix -= CSpriteEngine::GetSpriteX(m_currentNumber);
        iy -= CSpriteEngine::GetSpriteY(m_currentNumber);
    }
    std::uint8_t b = 0, g = 0, r = 0, a = 0;
    // The sign is tested before the casts, which would turn -1 into 4294967295.
    if (ix < 0 || iy < 0 ||
        !m_pixels.GetPixel(static_cast<std::uint32_t>(iy), static_cast<std::uint32_t>(ix), b, g, r, a))
        return;
    m_readoutColour = common::FormatString(" [R:%3d] [G:%3d] [B:%3d] [A:%3d]", r, g, b, a);
    m_readoutPlace = common::FormatString(" [X:%4d/%4d] [Y:%4d/%4d] [Zoom:%2.02f]", ix,
                                          static_cast<int>(m_pixels.GetWidth()), iy,
                                          static_cast<int>(m_pixels.GetHeight()), static_cast<double>(m_zoom));
    if (m_backBuffer.IsCreated()) {
        // Two lines of the 16-high font, starting at rows 1 and 17, end at row 32, inside the
        // 34-row band.
        m_font.TextOut(m_backBuffer, 0, 1, m_readoutColour, 0x000000);
        m_font.TextOut(m_backBuffer, 0, 17, m_readoutPlace, 0x000000);
    }
}

void CViewWindow::ApplySettings(std::uint32_t drawType) {
    const platform::WindowHandle bar = m_toolbar.GetHandle();
    if (bar == platform::kNoWindow)
        return;
    const int commands[3] = {kCommandAlpha, kCommandColour, kCommandScreen};
    // Bit 0 is alpha, bit 1 colour, bit 2 the screen mode, the layout SaveSettings writes; 5
    // clears only the colour check.
    for (int bit = 0; bit < 3; ++bit) {
        if ((drawType >> bit & 1u) == 0)
            pw::SendMessage(bar, tb::kCheckButton, static_cast<pw::WParam>(commands[bit]), 0);
    }
}

void CViewWindow::LoadSettings() {
    std::uint32_t drawType = kDefaultDrawType;
    ReadSetting(kDrawTypeValue, drawType);
    std::uint32_t background = m_background;
    if (ReadSetting(kBackgroundValue, background))
        m_background = background;
    ApplySettings(drawType);
}

void CViewWindow::SaveSettings() const {
    // Built from the checks and not from m_drawType, which lacks the screen bit; all three checked
    // give 7.
    const std::uint32_t drawType =
        (IsChecked(kCommandAlpha) ? 1u : 0u) | (IsChecked(kCommandColour) ? 2u : 0u) | (IsChecked(kCommandScreen) ? 4u : 0u);
    WriteSetting(kDrawTypeValue, drawType);
    WriteSetting(kBackgroundValue, m_background);
}

}  // namespace dpparts
