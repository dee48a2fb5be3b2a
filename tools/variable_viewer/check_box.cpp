/*
 * Draws a check box as a child window of its own class and turns mouse clicks into commands for
 * the parent. Create passes a new object as the window's create parameter; WindowProc ties it to
 * the window during kNcCreate and finds it there for later messages. A click leaves the check as
 * it is until the parent answers with kSetCheck, and the object is deleted in kNcDestroy.
 */
#include "tools/variable_viewer/check_box.h"

#include <algorithm>

#include "foundation/text/sjis_literal.h"
#include "platform/window/window.h"
#include "tools/script_tool_kit/kit_drawing.h"

namespace dpvariable {
namespace {

namespace pw = platform::window;
namespace msg = pw::msg;
using dpanalysis::FillRect24;
using dpanalysis::Rgb;

constexpr const char* kClassName = "DPVariable_CheckBox";
constexpr int kBoxSize = 13;

}  // namespace

platform::WindowHandle CCheckBox::Create(const std::string& sjisCaption, platform::WindowHandle parent, int id,
                                         int x, int y, int width, int height) {
    pw::RegisterWindowClass(kClassName, &CCheckBox::WindowProc);
    auto* box = new CCheckBox();
    box->m_parent = parent;
    box->m_id = id;
    box->m_caption = sjisCaption;
    box->m_font.m_size = 12;
    box->m_font.m_faceName = common::SJ("ＭＳ Ｐゴシック");
    box->m_font.Create();
    pw::CreateWindowParams params;
    params.className = kClassName;
    params.title = sjisCaption;
    params.style = pw::style::kChild | pw::style::kVisible;
    params.x = x;
    params.y = y;
    params.width = width;
    params.height = height;
    params.parent = parent;
    params.menu = static_cast<pw::MenuHandle>(id);
    params.createParam = box;
    params.visible = true;
    const platform::WindowHandle window = pw::CreateWindow(params);
    if (window == platform::kNoWindow) {
        delete box;
        return platform::kNoWindow;
    }
    // m_window was filled in by kNcCreate while CreateWindow ran, so Paint already has its handle.
    box->Paint();
    return window;
}

std::string CCheckBox::GetCaption(platform::WindowHandle window) {
    // User data means something else in windows of other classes, so the procedure is compared
    // before the cast.
    if (pw::GetWindowProc(window) != &CCheckBox::WindowProc)
        return {};
    auto* box = reinterpret_cast<CCheckBox*>(pw::GetWindowUserData(window));
    return box ? box->m_caption : std::string();
}

pw::LResult CCheckBox::WindowProc(platform::WindowHandle window, std::uint32_t message, pw::WParam first,
                                  pw::LParam second) {
    if (message == msg::kNcCreate) {
        auto* self = static_cast<CCheckBox*>(pw::CreateParamOf(second));
        if (self)
            self->m_window = window;
        pw::SetWindowUserData(window, reinterpret_cast<std::uintptr_t>(self));
        return pw::DefWindowProc(window, message, first, second);
    }
    auto* self = reinterpret_cast<CCheckBox*>(pw::GetWindowUserData(window));
    // Messages that come before kNcCreate or after kNcDestroy have no object and get the default
    // handling.
    if (!self)
        return pw::DefWindowProc(window, message, first, second);
    switch (message) {
        case msg::kPaint:
        case msg::kSize:
            self->Paint();
            return 0;
        case kSetCheck:
            // Values other than 1 clear the check.
            self->m_checked = first == 1;
            self->Paint();
            return 0;
        case kGetCheck:
            return self->m_checked ? 1 : 0;
        case msg::kLButtonDown:
            self->m_pressed = true;
            return 0;
        case msg::kLButtonUp: {
            const bool pressed = self->m_pressed;
            self->m_pressed = false;
            pw::Rect client;
            pw::GetClientRect(window, client);
            const int x = pw::PointX(second);
            const int y = pw::PointY(second);
            // A click counts if the press was seen here and the release falls inside the client
            // area; x equal to the width is already outside. The mask leaves the command's high
            // word 0.
            if (pressed && x >= 0 && y >= 0 && x < client.Width() && y < client.Height())
                pw::SendMessage(self->m_parent, msg::kCommand, static_cast<pw::WParam>(self->m_id & 0xFFFF),
                                static_cast<pw::LParam>(window));
            return 0;
        }
        // The user data is cleared before the delete, so a later message cannot reach the dead
        // object.
        case msg::kNcDestroy:
            pw::SetWindowUserData(window, 0);
            delete self;
            return 0;
        case msg::kDestroy:
            return 0;
        default:
            break;
    }
    return pw::DefWindowProc(window, message, first, second);
}

void CCheckBox::Paint() {
    if (!pw::IsWindowShown(m_window))
        return;
    pw::Rect client;
    pw::GetClientRect(m_window, client);
    const int w = client.Width();
    const int h = client.Height();
    if (w < 1 || h < 1)
        return;
    // The buffer is kept between paints and made again when the client size changes.
    if (!m_backBuffer.IsCreated() || m_backBuffer.GetWidth() != w || m_backBuffer.GetHeight() != h)
        m_backBuffer.Create(m_window, w, h);
    FillRect24(m_backBuffer, 0, 0, w, h, dpanalysis::SysColor(pw::syscolor::kButtonFace));
    // Centres the box: a height of 20 gives (20 - 13) / 2 = 3, and a window lower than the box
    // gives 0.
    const int top = std::max(0, (h - kBoxSize) / 2);
    const Rgb shadow = dpanalysis::SysColor(pw::syscolor::kButtonShadow);
    FillRect24(m_backBuffer, 0, top, kBoxSize, kBoxSize, shadow);
    // Filling one pixel inside the shadow square leaves its edge as the frame.
    FillRect24(m_backBuffer, 1, top + 1, kBoxSize - 2, kBoxSize - 2, Rgb{255, 255, 255});
    if (m_checked) {
        // A tick: down from (3, 6) to (5, 8), then up to (9, 4), three pixels thick.
        for (int i = 0; i <= 6; ++i) {
            const int x = 3 + i;
            // y is the top of a three-pixel column, one above the tick's centre line: i = 0, 2, 6
            // give 5, 7, 3, so the centres are 6, 8, 4.
            const int y = i <= 2 ? 5 + i : 7 - (i - 2);
            FillRect24(m_backBuffer, x, top + y, 1, 3, Rgb{0, 0, 0});
        }
    }
    if (m_font.IsCreated())
        m_font.TextOut(m_backBuffer, kBoxSize + 4, std::max(0, (h - m_font.m_size) / 2), m_caption, 0x000000);
    dpanalysis::PaintSurface(m_window, m_backBuffer);
}

}  // namespace dpvariable
