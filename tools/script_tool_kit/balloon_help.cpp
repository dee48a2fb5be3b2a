/*
 * Shows a small framed tip window next to the mouse, as a child of the owner's window. Show
 * prepares the window class, font and colours on first use, measures the text and makes the
 * window, then hands over to Update, which the owner can call again as the mouse moves. Both go
 * through SplitLines and then Measure, because the size depends on the lines held in m_lines.
 * Paint draws those same lines later, when the window's paint message reaches OnMessage.
 */
#include "tools/script_tool_kit/balloon_help.h"

#include <algorithm>

#include "foundation/text/sjis_literal.h"
#include "platform/window/window.h"

namespace dpanalysis {
namespace {

namespace pw = platform::window;
namespace msg = pw::msg;

// Shared by all balloons, so the window class is registered once, at the first Show of any of
// them.
bool g_classRegistered = false;

// Tells whether a byte starts a two-byte Shift-JIS character within the ranges 0x81 to 0x9F and
// 0xE0 to 0xEF.
bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
}

}  // namespace

CBalloonHelp::CBalloonHelp() {
    m_font.m_faceName = common::SJ("ＭＳ ゴシック");
    m_font.m_size = 16;
    m_font.m_weight = 400;
    // The handle stays stored after a click closed the balloon: the owner
    // tests it before updating. A balloon left behind forgets the object.
    m_record.m_ownsWindow = false;
    m_record.m_callback = this;
}

CBalloonHelp::~CBalloonHelp() = default;

bool CBalloonHelp::Show(WindowHandle owner, const std::string& text) {
    if (m_balloon != platform::kNoWindow) {
        pw::DestroyWindow(m_balloon);
        m_balloon = platform::kNoWindow;
    }
    if (!g_classRegistered) {
        pw::RegisterWindowClass(m_className, &win32only::CWindow::WindowProc);
        g_classRegistered = true;
    }
    if (!m_font.IsCreated()) {
        // Replaces the size set in the constructor: Measure and Paint count in m_lineHeight, so
        // the glyphs must have that height.
        m_font.m_size = m_lineHeight;
        if (!m_font.Create())
            return false;
    }
    if (m_brushes.empty())
        m_brushes = {{255, 255, 224}, {255, 224, 255}, {255, 224, 224}, {224, 255, 255}, {224, 255, 224}};
    m_owner = owner;
    m_text = text;
    SplitLines(text);
    pw::Point cursor = pw::GetCursorPos();
    // A child window is placed in its parent's client coordinates, so the screen position is
    // converted first. With the cursor at (100, 50) there, the default offsets put the balloon at
    // (120, 70).
    pw::ScreenToClient(owner, cursor);
    int width = 0;
    int height = 0;
    Measure(width, height);
    m_record.m_className = m_className;
    m_record.m_style = pw::style::kChild | pw::style::kVisible;
    m_record.m_x = cursor.x + m_offsetX;
    m_record.m_y = cursor.y + m_offsetY;
    m_record.m_width = width;
    m_record.m_height = height;
    m_record.m_parent = owner;
    m_balloon = m_record.MakeWindow(true);
    if (m_balloon == platform::kNoWindow)
        return false;
    Update(text);
    return true;
}

void CBalloonHelp::Update(const std::string& text) {
    if (m_balloon == platform::kNoWindow || !pw::IsWindow(m_balloon))
        return;
    pw::Point cursor = pw::GetCursorPos();
    pw::ScreenToClient(m_owner, cursor);
    m_text = text;
    SplitLines(text);
    int width = 0;
    int height = 0;
    Measure(width, height);
    pw::MoveWindow(m_balloon, cursor.x + m_offsetX, cursor.y + m_offsetY, width, height);
    pw::InvalidateWindow(m_balloon);
}

// Stops at a NUL byte or at the end. An empty line between two feeds is kept, while a final feed
// adds nothing: "a\n\nb" gives three lines, "a\n" gives one.
void CBalloonHelp::SplitLines(const std::string& text) {
    m_lines.clear();
    std::string line;
    for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            m_lines.push_back(line);
            line.clear();
        } else if (IsLeadByte(c) && i + 1 < text.size() && text[i + 1] != '\0') {
            line += text.substr(i, 2);
            ++i;
        } else {
            line += static_cast<char>(c);
        }
    }
    if (!line.empty())
        m_lines.push_back(line);
}

// Takes each byte as half a line height wide, so a two-byte character counts as a full square.
// With the default height 12 and margin 2, two lines whose longer one has 10 bytes need 64 x 28
// pixels.
void CBalloonHelp::Measure(int& width, int& height) const {
    width = 0;
    for (const std::string& line : m_lines)
        width = std::max(width, 2 * m_margin + m_lineHeight * static_cast<int>(line.size()) / 2);
    height = static_cast<int>(m_lines.size()) * m_lineHeight + 2 * m_margin;
}

void CBalloonHelp::Paint(WindowHandle window) {
    pw::Rect client;
    pw::GetClientRect(window, client);
    if (client.Width() < 1 || client.Height() < 1 ||
        !m_surface.Create(window, client.Width(), client.Height()))
        return;
    // An index outside the list skips the background fill, and the text and frame are still drawn.
    if (m_colourIndex >= 0 && m_colourIndex < static_cast<int>(m_brushes.size()))
        FillRect24(m_surface, 0, 0, client.Width(), client.Height(), m_brushes[m_colourIndex]);
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        m_font.TextOut(m_surface, m_margin, m_margin + static_cast<int>(i) * m_lineHeight, m_lines[i], 0);
    // A one-pixel frame along the client rectangle, in the black pen.
    const Rgb black{};
    FillRect24(m_surface, 0, 0, client.Width(), 1, black);
    FillRect24(m_surface, client.Width() - 1, 0, 1, client.Height(), black);
    FillRect24(m_surface, 0, client.Height() - 1, client.Width(), 1, black);
    FillRect24(m_surface, 0, 0, 1, client.Height(), black);
    PaintSurface(window, m_surface);
}

LResult CBalloonHelp::OnMessage(WindowHandle window, std::uint32_t message, WParam first, LParam second) {
    switch (message) {
        case msg::kCreate:
        case msg::kDestroy:
            return 0;
        case msg::kPaint:
            Paint(window);
            return 0;
        case msg::kLButtonDown: {
            // The handle stays stored: the owner tests it before updating.
            pw::DestroyWindow(window);
            return 0;
        }
        default:
            return pw::DefWindowProc(window, message, first, second);
    }
}

}  // namespace dpanalysis
