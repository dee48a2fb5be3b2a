/*
 * Draws and edits one line of Shift-JIS text in a child window of its own. WindowProc finds the
 * object through the window's user data and passes characters to OnChar and keys to OnKeyDown.
 * Both change m_text and m_caret together, and Changed then moves the composition place, repaints
 * and notifies the parent. The caret must stay on a character boundary, so each move and each
 * deletion goes through CharLength or PreviousCharStart. Paint redraws the whole client area into
 * a back buffer that is kept until the size changes.
 */
#include "tools/variable_viewer/search_edit.h"

#include <algorithm>

#include "platform/window/window.h"
#include "tools/script_tool_kit/kit_drawing.h"

namespace dpvariable {
namespace {

namespace pw = platform::window;
namespace msg = pw::msg;
using dpanalysis::FillRect24;
using dpanalysis::Rgb;

constexpr const char* kClassName = "DPVariable_SearchEdit";

bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The length of the character that starts at `at`.
int CharLength(const std::string& text, int at) {
    // A lead byte at the very end of the text counts as one byte, so a caret step or a deletion
    // never runs past the end.
    if (at < static_cast<int>(text.size()) && IsLeadByte(static_cast<unsigned char>(text[at])) &&
        at + 1 < static_cast<int>(text.size()))
        return 2;
    return 1;
}

// The start of the character that ends at `at`.
int PreviousCharStart(const std::string& text, int at) {
    // The scan runs forward from the start, because a byte looked at alone may be a trail byte.
    // For the bytes 41 83 5C and at = 3 the starts are 0 and 1, so the result is 1; for at = 0 it
    // is 0.
    int i = 0;
    int previous = 0;
    while (i < at) {
        previous = i;
        i += CharLength(text, i);
    }
    return previous;
}

}  // namespace

// The window may outlive the object. Clearing the user data makes WindowProc fall back to the
// default handling, and the comparison leaves alone a window that is tied to another object.
CSearchEdit::~CSearchEdit() {
    if (pw::IsWindow(m_window) && pw::GetWindowUserData(m_window) == reinterpret_cast<std::uintptr_t>(this))
        pw::SetWindowUserData(m_window, 0);
}

bool CSearchEdit::Create(platform::WindowHandle parent, int id, int x, int y, int width, int height) {
    // A class that exists already is reused.
    pw::RegisterWindowClass(kClassName, &CSearchEdit::WindowProc);
    // Parent and id are stored before the window is made, since WindowProc can already run during
    // CreateWindow.
    m_parent = parent;
    m_id = id;
    pw::CreateWindowParams params;
    params.className = kClassName;
    params.style = pw::style::kChild | pw::style::kVisible | pw::style::kBorder;
    params.x = x;
    params.y = y;
    params.width = width;
    params.height = height;
    params.parent = parent;
    params.menu = static_cast<pw::MenuHandle>(id);
    params.createParam = this;
    params.visible = true;
    m_window = pw::CreateWindow(params);
    return m_window != platform::kNoWindow;
}

void CSearchEdit::SetFont(win32only::CFont* font) {
    m_font = font;
    Paint();
}

pw::LResult CSearchEdit::WindowProc(platform::WindowHandle window, std::uint32_t message, pw::WParam first,
                                    pw::LParam second) {
    // The first link between window and object: m_window is set here, before CreateWindow returns,
    // so that messages sent during creation find both.
    if (message == msg::kNcCreate) {
        auto* self = static_cast<CSearchEdit*>(pw::CreateParamOf(second));
        if (self)
            self->m_window = window;
        pw::SetWindowUserData(window, reinterpret_cast<std::uintptr_t>(self));
        return pw::DefWindowProc(window, message, first, second);
    }
    auto* self = reinterpret_cast<CSearchEdit*>(pw::GetWindowUserData(window));
    if (!self)
        return pw::DefWindowProc(window, message, first, second);
    switch (message) {
        case msg::kPaint:
            self->Paint();
            return 0;
        case msg::kSize:
            self->Paint();
            return 0;
        case msg::kLButtonDown:
            pw::SetFocus(window);
            return 0;
        case msg::kSetFocus:
            self->m_focused = true;
            self->PlaceComposition();
            self->Paint();
            return 0;
        // A lead byte still waiting for its partner is dropped, or it would join the first byte
        // typed after the focus returns.
        case msg::kKillFocus:
            self->m_focused = false;
            self->m_pendingLead = -1;
            self->Paint();
            return 0;
        case msg::kImeStartComposition:
            self->PlaceComposition();
            return 0;
        case msg::kChar:
            self->OnChar(static_cast<unsigned char>(first & 0xFF));
            return 0;
        case msg::kKeyDown:
            self->OnKeyDown(static_cast<int>(first));
            return 0;
        // With m_window cleared, Paint, PlaceComposition and the notification in Changed do
        // nothing; with the user data cleared, later messages take the default path.
        case msg::kDestroy:
            self->m_backBuffer.Destroy();
            self->m_window = platform::kNoWindow;
            pw::SetWindowUserData(window, 0);
            return 0;
        default:
            break;
    }
    return pw::DefWindowProc(window, message, first, second);
}

void CSearchEdit::OnChar(unsigned char byte) {
    // The pending lead byte is tested first, because the second byte may itself lie in a lead
    // range or look like ASCII. For 83 then 5C nothing is inserted at the first message; the
    // second inserts both bytes, moves the caret by 2 and sends one notification.
    if (m_pendingLead >= 0) {
        const char pair[2] = {static_cast<char>(m_pendingLead), static_cast<char>(byte)};
        m_pendingLead = -1;
        m_text.insert(static_cast<std::size_t>(m_caret), pair, 2);
        m_caret += 2;
        Changed();
        return;
    }
    if (IsLeadByte(byte)) {
        m_pendingLead = byte;
        return;
    }
    // Control characters (Backspace, Enter, Escape, Tab) are not text.
    if (byte < 0x20 || byte == 0x7F)
        return;
    m_text.insert(static_cast<std::size_t>(m_caret), 1, static_cast<char>(byte));
    m_caret += 1;
    Changed();
}

void CSearchEdit::OnKeyDown(int key) {
    const int size = static_cast<int>(m_text.size());
    switch (key) {
        // Backspace is handled as a key, since OnChar drops its character message; at the start of
        // the text it changes nothing and sends no notification.
        case pw::vk::kBack:
            if (m_caret > 0) {
                const int start = PreviousCharStart(m_text, m_caret);
                m_text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(m_caret - start));
                m_caret = start;
                Changed();
            }
            break;
        case pw::vk::kDelete:
            if (m_caret < size) {
                m_text.erase(static_cast<std::size_t>(m_caret),
                             static_cast<std::size_t>(CharLength(m_text, m_caret)));
                Changed();
            }
            break;
        case pw::vk::kLeft:
            if (m_caret > 0)
                m_caret = PreviousCharStart(m_text, m_caret);
            break;
        case pw::vk::kRight:
            if (m_caret < size)
                m_caret += CharLength(m_text, m_caret);
            break;
        case pw::vk::kHome:
            m_caret = 0;
            break;
        case pw::vk::kEnd:
            m_caret = size;
            break;
        default:
            return;
    }
    // Caret moves are not changes of the text, so they repaint here without notifying the parent.
    PlaceComposition();
    Paint();
}

void CSearchEdit::Changed() {
    PlaceComposition();
    Paint();
    // For id 201 the first parameter is 0x040000C9. SendMessage returns after the parent has
    // handled it, so the text is already updated and painted by then.
    if (m_window != platform::kNoWindow)
        pw::SendMessage(m_parent, msg::kCommand, (kUpdate << 16) | static_cast<std::uint32_t>(m_id & 0xFFFF),
                        static_cast<pw::LParam>(m_window));
}

int CSearchEdit::CaretX() {
    // The 2 is the left margin at which Paint draws the text; the two must agree or the caret
    // drifts from its character. Without a created font the caret stays at 2.
    const int before = m_font && m_font->IsCreated() ? m_font->MeasureText(m_text.substr(0, m_caret)) : 0;
    return 2 + before;
}

void CSearchEdit::PlaceComposition() {
    if (!m_focused || m_window == platform::kNoWindow)
        return;
    pw::Rect client;
    pw::GetClientRect(m_window, client);
    const int x = CaretX();
    pw::SetTextInputRect(m_window, pw::Rect{x, 0, x + 1, client.Height()});
}

void CSearchEdit::Paint() {
    if (m_window == platform::kNoWindow || !pw::IsWindowShown(m_window))
        return;
    pw::Rect client;
    pw::GetClientRect(m_window, client);
    if (client.Width() < 1 || client.Height() < 1)
        return;
    // The buffer is made anew when the client size differs, so typing reuses it.
    if (!m_backBuffer.IsCreated() || m_backBuffer.GetWidth() != client.Width() ||
        m_backBuffer.GetHeight() != client.Height())
        m_backBuffer.Create(m_window, client.Width(), client.Height());
    const int w = client.Width();
    const int h = client.Height();
    FillRect24(m_backBuffer, 0, 0, w, h, Rgb{255, 255, 255});
    // The border of a plain edit.
    FillRect24(m_backBuffer, 0, 0, w, 1, Rgb{0, 0, 0});
    FillRect24(m_backBuffer, 0, h - 1, w, 1, Rgb{0, 0, 0});
    FillRect24(m_backBuffer, 0, 0, 1, h, Rgb{0, 0, 0});
    FillRect24(m_backBuffer, w - 1, 0, 1, h, Rgb{0, 0, 0});
    const int textHeight = m_font ? m_font->m_size : 12;
    // Centres the text but keeps it below the top border: a height of 20 with a 12-pixel font
    // gives 4.
    const int top = std::max(1, (h - textHeight) / 2);
    if (m_font && m_font->IsCreated())
        m_font->TextOut(m_backBuffer, 2, top, m_text, 0x000000);
    if (m_focused)
        FillRect24(m_backBuffer, CaretX(), top, 1, std::min(textHeight, h - 2), Rgb{0, 0, 0});
    dpanalysis::PaintSurface(m_window, m_backBuffer);
}

}  // namespace dpvariable
