/*
 * Draws a live, scrollable text list over the script machine; m_kind selects whether an instance
 * shows pages, globals, current locals, call frames or the contents of one page. Input and timer
 * ticks end in Refresh, which fits the scroll bars to the row count and cached column widths and
 * asks for a repaint; the paint measures the widths again before the rows are drawn. Clicking a
 * row that refers to a page hands that page to OpenPage, which pushes it on the target list's
 * m_path, whose last element is what a detail list displays. Double clicks lead to EditValue,
 * which writes the typed value back.
 */
#include "tools/variable_viewer/var_wnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/memory/i_memory.h"
#include "foundation/text/string_functions.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "tools/variable_viewer/input_dlg.h"
#include "tools/variable_viewer/status_bar.h"
#include "tools/variable_viewer/var_document.h"

namespace dpvariable {
namespace {

namespace pw = platform::window;
using dpanalysis::FillRect24;
using dpanalysis::Rgb;

constexpr Rgb kBlue{0, 0, 192};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGrey{128, 128, 128};
constexpr Rgb kWine{138, 46, 71};
constexpr Rgb kGreen{0, 96, 0};
constexpr Rgb kPurple{128, 0, 128};
constexpr Rgb kMagenta{192, 0, 128};
constexpr Rgb kViolet{128, 64, 192};
constexpr Rgb kPaleGreen{128, 192, 128};
constexpr Rgb kSelectedLine{192, 0, 0};
constexpr Rgb kHoverLine{0, 0, 192};
constexpr Rgb kHoverSimpleLine{192, 192, 192};

// Page kinds as GetPageType returns them. They are compared directly, so the numbers must stay
// those of the machine.
constexpr int kPageGlobal = 0;
constexpr int kPageLocal = 1;
constexpr int kPageString = 2;
constexpr int kPageArray = 3;
constexpr int kPageStruct = 4;
constexpr int kPageDelegate = 5;

// The slot types whose value is not a page to open in the detail list. IsReferenceType tests
// exactly these five, so a new simple type must be added there too.
constexpr std::int32_t kTypeInt = 10;
constexpr std::int32_t kTypeFloat = 11;
constexpr std::int32_t kTypeString = 12;
constexpr std::int32_t kTypeFunctype = 27;
constexpr std::int32_t kTypeBool = 47;

// Texts formatted through the row buffer keep their first 1023 bytes.
std::string Cut(std::string text) {
    // The limit is in bytes and includes any prefix: " " plus a name of 1023 bytes loses the
    // name's last byte.
    if (text.size() > 1023)
        text.resize(1023);
    return text;
}

// The format must take exactly one int. Output beyond 31 characters would be cut by snprintf,
// which is ample for the short row prefixes used here.
std::string Format(const char* format, int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

Rgb KindColour(int kind) {
    switch (kind) {
        case kPageGlobal:
            return kBlack;
        case kPageLocal:
            return kWine;
        case kPageString:
            return kGreen;
        case kPageArray:
            return kPurple;
        case kPageStruct:
            return kBlue;
        case kPageDelegate:
            return kMagenta;
        default:
            return kGrey;
    }
}

// The colour of a value; int, float and bool keep the colour drawn before.
Rgb ValueColour(std::int32_t type, Rgb current) {
    switch (type) {
        case kTypeInt:
        case kTypeFloat:
        case kTypeBool:
            return current;
        case kTypeString:
            return kGreen;
        case kTypeFunctype:
            return kWine;
        default:
            return kViolet;
    }
}

// One byte counts as one cell, so a character stored in two bytes takes two cells of column width.
int Cells(const std::string& text) {
    return static_cast<int>(text.size());
}

}  // namespace

// Anything outside 10 to 47 counts as a reference, and that includes the -1 used for "no type".
// Callers that must tell the two apart test for type < 0 first.
bool IsReferenceType(std::int32_t type) {
    if (type < 10 || type > 47)
        return true;
    return !(type == kTypeInt || type == kTypeFloat || type == kTypeString || type == kTypeFunctype ||
             type == kTypeBool);
}

// Null both without a document and when the document has no machine attached. A method that has
// checked this result may therefore use m_document without a test of its own.
IVMDebugPage3* CVarWnd::Page() const {
    return m_document ? m_document->GetPage() : nullptr;
}

// Gives -1 for an empty path or a missing machine. That matches no page kind, so the switches over
// it fall to their default and the detail list has no rows and no width.
int CVarWnd::TopKind() const {
    IVMDebugPage3* page = Page();
    return page && !m_path.empty() ? page->GetPageType(m_path.back().page) : -1;
}

// Positions count rows on the vertical bar and character cells on the horizontal one, not pixels.
int CVarWnd::GetScrollPosition(int bar) {
    pw::ScrollInfo info;
    info.mask = pw::scrollmask::kPos;
    pw::GetScrollInfo(m_window, bar, info);
    return info.pos;
}

// Read from the machine on each call, so the count can change between two calls while the script
// runs. Row checks compare against a fresh result, not against m_lastLineCount.
int CVarWnd::GetLineCount() {
    IVMDebugPage3* page = Page();
    if (!page)
        return 0;
    switch (m_kind) {
        case kRoot:
            return page->GetPageNumof();
        case kGlobal:
            return m_document->GetShownGlobalCount();
        case kCurrentFunction:
            return m_document->GetLocalCount();
        case kFunctionStack:
            // The bottom-most frame is not listed: a depth of 5 gives 4 rows. The max keeps an
            // empty stack at 0 instead of -1.
            return std::max(0, page->GetCallDepth() - 1);
        case kDetail: {
            const std::int32_t p = TopPage();
            switch (TopKind()) {
                case kPageLocal:
                    return m_document->GetFrameLocalCount(p);
                case kPageStruct:
                    return m_document->GetMemberCount(p);
                case kPageArray:
                    return m_document->GetSlotCount(p);
                case kPageDelegate:
                    return m_document->GetDelegateCount(p);
                default:
                    return 0;
            }
        }
        default:
            return 0;
    }
}

// Works from the widths cached by UpdateColumnWidths and does not measure the list's values
// itself. The fixed additions stand for the prefixes and separators that DrawLine puts around the
// columns, so the two must change together.
int CVarWnd::GetColumnCount() {
    if (!m_document)
        return 0;
    switch (m_kind) {
        case kRoot:
            // The 21 cells are the fixed pieces of a root row: 9 for "%6d : ", 1 blank and 11 for
            // "(%9d)".
            return m_rootPageTextWidth + 21;
        case kGlobal:
            return m_document->GetGlobalNameWidth() + m_globalValueWidth + 4 +
                   (m_showTypeNames ? m_document->GetGlobalTypeNameWidth() : 0);
        case kCurrentFunction:
            return m_localTypeWidth + m_localNameWidth + m_localValueWidth + 4;
        case kFunctionStack:
            return m_stackNameWidth;
        case kDetail:
            switch (TopKind()) {
                case kPageLocal:
                    return m_frameTypeWidth + m_frameNameWidth + m_frameValueWidth + 4;
                case kPageStruct:
                    return m_structTypeWidth + m_structNameWidth + m_structValueWidth + 4;
                case kPageArray:
                    // "[%6d]" takes 8 cells and " : " takes 3, which makes 11.
                    return m_arrayValueWidth + 11;
                case kPageDelegate:
                    return 20;
                default:
                    return 0;
            }
        default:
            return 0;
    }
}

// Measures only the columns of this window's own kind. The widths of the other kinds keep their
// old values, which GetColumnCount does not read for this kind.
void CVarWnd::UpdateColumnWidths() {
    if (!m_document || !Page())
        return;
    switch (m_kind) {
        case kRoot:
            m_rootPageTextWidth = m_document->GetPageTextWidth();
            break;
        case kGlobal:
            m_globalValueWidth = m_document->GetGlobalValueWidth();
            break;
        case kCurrentFunction:
            m_localTypeWidth = m_document->GetLocalTypeNameWidth();
            m_localNameWidth = m_document->GetLocalNameWidth();
            m_localValueWidth = m_document->GetLocalValueWidth();
            break;
        case kFunctionStack:
            m_stackNameWidth = m_document->GetCallFrameNameWidth();
            break;
        case kDetail:
            UpdateObjectColumnWidths();
            break;
        default:
            break;
    }
}

// Separate from UpdateColumnWidths so that OpenPage can measure a newly pushed page at once.
// Frames and structs build the type and value text of every row, so the cost grows with the size
// of the page.
void CVarWnd::UpdateObjectColumnWidths() {
    if (!m_document || m_path.empty())
        return;
    const std::int32_t p = TopPage();
    switch (TopKind()) {
        case kPageLocal: {
            int type = 0;
            int value = 0;
            for (std::int32_t i = 0; i < m_document->GetFrameLocalCount(p); ++i) {
                type = std::max(type, Cells(m_document->GetFrameLocalTypeName(p, i)));
                value = std::max(value, Cells(m_document->GetFrameLocalValueText(p, i)));
            }
            m_frameTypeWidth = type;
            m_frameValueWidth = value;
            m_frameNameWidth = m_document->GetFrameLocalNameWidth(p);
            break;
        }
        case kPageStruct: {
            int type = 0;
            int value = 0;
            for (std::int32_t i = 0; i < m_document->GetMemberCount(p); ++i) {
                type = std::max(type, Cells(m_document->GetMemberTypeName(p, i)));
                value = std::max(value, Cells(m_document->GetMemberValueText(p, i)));
            }
            m_structTypeWidth = type;
            m_structValueWidth = value;
            m_structNameWidth = m_document->GetMemberNameWidth(p);
            break;
        }
        case kPageArray:
            m_arrayValueWidth = m_document->GetArrayElementWidth(p);
            break;
        // Delegate pages need no measuring because GetColumnCount gives them a fixed width.
        default:
            break;
    }
}

// Returns the number of cells drawn, or 0 when the row can't be completed. Pieces drawn before
// such a failure stay on the surface, but the row gets no underline. Row pieces must go through
// put, which advances the running cell count.
int CVarWnd::DrawLine(win32only::CDIBSurface& dc, int line, int x, int y) {
    IVMDebugPage3* page = Page();
    if (!page)
        return 0;
    // A cell is half the font height: a font size of 16 gives cells 8 pixels wide. Refresh uses
    // the same ratio for the horizontal page size.
    const int cell = m_fontSize / 2;
    int cells = 0;
    // One piece at the running cell, padded with blanks to `pad` cells.
    const auto put = [&](const std::string& text, Rgb colour, int pad = 0) {
        SetTextColour(colour);
        int n = DrawText(dc, text, x + cells * cell, y);
        // Padding fills but never cuts: a text of 5 cells with pad 8 is followed by 3 blanks,
        // while a text of 10 cells keeps its length and pushes the rest of the row to the right.
        if (pad > n) {
            DrawText(dc, std::string(static_cast<std::size_t>(pad - n), ' '), x + (cells + n) * cell, y);
            n = pad;
        }
        cells += n;
    };
    // A name, its value and the type name before them.
    const auto typedRow = [&](const std::string& typeName, int typeWidth, bool nameKnown, const std::string& name,
                              int nameWidth, const std::string& value, std::int32_t type) {
        put(typeName, kBlue, typeWidth);
        // The type name is already drawn here, so a row whose name can't be read shows its type
        // alone. The false result makes DrawLine return 0.
        if (!nameKnown)
            return false;
        put(Cut(" " + name), kBlack, nameWidth + 2);
        put(" : ", kBlack);
        put(value, ValueColour(type, m_textColour));
        return true;
    };
    std::string name;
    switch (m_kind) {
        case kRoot:
            put(Format("%6d : ", line), kBlack);
            put(Cut(m_document->GetPageText(line)), KindColour(page->GetPageType(line)), m_rootPageTextWidth);
            put(" ", kBlack);
            put(Format("(%9d)", page->GetPageRefCount(line)), kPaleGreen);
            break;
        case kGlobal: {
            const std::int32_t g = m_document->GetShownGlobal(line);
            std::int32_t value = 0;
            IVMDebugJabFile* jab = m_document->GetJab();
            // The value is needed before the first piece is drawn, since GetTypeName takes it
            // along with the type.
            if (!jab || !m_document->GetGlobalValue(g, value))
                return 0;
            const std::int32_t type = jab->GetGlobalType(g);
            if (m_showTypeNames)
                put(m_document->GetTypeName(type, value), kBlue, m_document->GetGlobalTypeNameWidth());
            if (!m_document->GetGlobalName(g, name))
                return 0;
            put(Cut(" " + name), kBlack, m_document->GetGlobalNameWidth() + 2);
            put(" : ", kBlack);
            // m_textColour is read after the separator has been put in black, so simple values
            // follow that colour.
            put(m_document->FormatValue(type, value), ValueColour(type, m_textColour));
            break;
        }
        case kCurrentFunction: {
            const bool known = m_document->GetLocalName(line, name);
            if (!typedRow(m_document->GetLocalTypeName(line), m_localTypeWidth, known, name, m_localNameWidth,
                          m_document->GetLocalValueText(line), m_document->GetLocalType(line)))
                return 0;
            break;
        }
        case kFunctionStack:
            if (!m_document->GetCallFrameName(line, name))
                return 0;
            put(name, kWine);
            break;
        case kDetail: {
            const std::int32_t p = TopPage();
            switch (TopKind()) {
                case kPageLocal: {
                    const bool known = m_document->GetFrameLocalName(p, line, name);
                    if (!typedRow(m_document->GetFrameLocalTypeName(p, line), m_frameTypeWidth, known, name,
                                  m_frameNameWidth, m_document->GetFrameLocalValueText(p, line),
                                  m_document->GetFrameLocalType(p, line)))
                        return 0;
                    break;
                }
                case kPageStruct: {
                    const bool known = m_document->GetMemberName(p, line, name);
                    if (!typedRow(m_document->GetMemberTypeName(p, line), m_structTypeWidth, known, name,
                                  m_structNameWidth, m_document->GetMemberValueText(p, line),
                                  m_document->GetMemberType(p, line)))
                        return 0;
                    break;
                }
                case kPageArray: {
                    std::int32_t type = -1;
                    put(Format("[%6d]", line), kBlue);
                    put(" : ", kBlack);
                    std::string text;
                    // The element text and the element type must both be available before the
                    // value is drawn. If either fails, only the index and separator remain on the
                    // row.
                    if (!m_document->GetArrayElementText(p, line, text) ||
                        !m_document->GetArrayElementType(p, type))
                        return 0;
                    put(text, ValueColour(type, m_textColour));
                    break;
                }
                case kPageDelegate: {
                    put(Format("[%6d]", line), kBlue);
                    put(" : ", kBlack);
                    std::string text;
                    if (!m_document->GetDelegateEntryText(p, line, text))
                        return 0;
                    put(text, kBlack);
                    break;
                }
                default:
                    return 0;
            }
            break;
        }
        default:
            return 0;
    }
    // The underline along the row's bottom pixel row, as far as it was drawn.
    const int bottom = y + m_fontSize - 1;
    // Selection wins over hover, so a selected row keeps its red line with the mouse on it.
    if (line == m_selectedRow) {
        FillRect24(dc, x, bottom, cells * cell, 1, kSelectedLine);
    } else if (line == m_hoverRow) {
        // Grey tells the user that a click on the row opens no page. Lists without this
        // distinction pass -1 and get the blue line.
        const std::int32_t type = GreyHover() ? RowType(line) : -1;
        const bool simple = type >= 0 && !IsReferenceType(type);
        FillRect24(dc, x, bottom, cells * cell, 1, simple ? kHoverSimpleLine : kHoverLine);
    }
    return cells;
}

// Names the lists in which simple rows get a grey hover line. A frame's local page in the detail
// list is not among them, so its rows hover in blue whatever their type.
bool CVarWnd::GreyHover() const {
    if (m_kind == kGlobal || m_kind == kCurrentFunction)
        return true;
    if (m_kind != kDetail)
        return false;
    const int kind = TopKind();
    return kind == kPageStruct || kind == kPageArray;
}

// Gives -1 where rows have no slot type, as in the root list, the function stack and delegate
// pages, or where the type can't be read.
std::int32_t CVarWnd::RowType(int row) {
    if (!m_document)
        return -1;
    switch (m_kind) {
        case kGlobal: {
            IVMDebugJabFile* jab = m_document->GetJab();
            return jab ? jab->GetGlobalType(m_document->GetShownGlobal(row)) : -1;
        }
        case kCurrentFunction:
            return m_document->GetLocalType(row);
        case kDetail: {
            const std::int32_t p = TopPage();
            switch (TopKind()) {
                case kPageLocal:
                    return m_document->GetFrameLocalType(p, row);
                case kPageStruct:
                    return m_document->GetMemberType(p, row);
                // An array has one element type, so the answer is the same for every row.
                case kPageArray: {
                    std::int32_t type = -1;
                    return m_document->GetArrayElementType(p, type) ? type : -1;
                }
                default:
                    return -1;
            }
        }
        default:
            return -1;
    }
}

// The common end of nearly all input handlers. The scroll bars are touched only when the size of
// the list changed, but the window is invalidated each time, because values can change while the
// row count stays the same.
void CVarWnd::Refresh() {
    if (!pw::IsWindow(m_window))
        return;
    // These widths date from the last measurement. A value that has grown since then is measured
    // in the coming paint and reaches the scroll range at the next Refresh.
    const int w = GetColumnCount();
    const int c = GetLineCount();
    if (w != m_lastLineWidth) {
        int p = GetScrollPosition(pw::kScrollBarHorizontal);
        // Keeps the position inside a list that shrank: position 40 with a new width of 30 becomes
        // 29, and a width of 0 gives 0. The row position below is treated the same way.
        if (p >= w)
            p = std::max(0, w - 1);
        pw::ScrollInfo info;
        info.mask = pw::scrollmask::kRange | pw::scrollmask::kPage | pw::scrollmask::kPos;
        info.min = 0;
        info.max = w + 1;
        // Here max(1, ...) avoids a division by zero for font sizes 0 and 1, whose half is 0.
        info.page = static_cast<unsigned>(std::max(0, m_clientWidth / std::max(1, m_fontSize / 2)));
        info.pos = p;
        pw::SetScrollInfo(m_window, pw::kScrollBarHorizontal, info);
        m_lastLineWidth = w;
    }
    if (c != m_lastLineCount) {
        int p = GetScrollPosition(pw::kScrollBarVertical);
        if (p >= c)
            p = std::max(0, c - 1);
        pw::ScrollInfo info;
        info.mask = pw::scrollmask::kRange | pw::scrollmask::kPage | pw::scrollmask::kPos;
        info.min = 0;
        // The range is inclusive, so the last valid row index is the maximum: 30 rows give 0 to
        // 29.
        info.max = c - 1;
        info.page = static_cast<unsigned>(std::max(0, m_fontSize > 0 ? m_clientHeight / m_fontSize : 0));
        info.pos = p;
        pw::SetScrollInfo(m_window, pw::kScrollBarVertical, info);
        m_lastLineCount = c;
    }
    pw::InvalidateWindow(m_window);
}

// Joins the labels without separators, because each label carries its own: "party", "[2]" and
// ".hp" read "party[2].hp".
std::string CVarWnd::GetPathText() const {
    std::string text;
    for (const PathElement& element : m_path)
        text += element.label;
    return text;
}

void CVarWnd::SetObjectText(const std::string& text) {
    if (!m_statusBar)
        return;
    m_statusBar->m_objectText = text;
    m_statusBar->Update();
}

// Shows a page in the target list. With newRoot the target's path starts again from this page;
// without it the page goes one level deeper, which is how the detail list calls it with itself as
// target.
void CVarWnd::OpenPage(std::int32_t page, CVarWnd* target, const std::string& label, bool newRoot) {
    IVMDebugPage3* pages = Page();
    if (!target || !pages)
        return;
    // Only the last element is compared. This keeps repeated clicks, or a page that refers to
    // itself, from stacking the same level twice; the same page may still occur further up the
    // path.
    if (!target->m_path.empty() && target->m_path.back().page == page)
        return;
    // The old selection belongs to the rows of the page shown until now, so it must not carry over
    // to the new one.
    target->m_selectedRow = -1;
    const int kind = pages->GetPageType(page);
    // Only these four kinds have rows in the detail list. For a string or global page the target's
    // path stays as it was.
    if (kind != kPageLocal && kind != kPageArray && kind != kPageStruct && kind != kPageDelegate)
        return;
    if (newRoot)
        target->m_path.clear();
    target->m_path.push_back({page, -1, 0, label});
    // The widths must be renewed before Refresh, which would otherwise set the horizontal range
    // from the page shown before.
    target->UpdateObjectColumnWidths();
    target->Refresh();
    target->SetObjectText(target->GetPathText());
}

// Converts a mouse message's position into a list row, or -1 without a font size. The result can
// lie past the last row, so callers must check it against their own list.
int CVarWnd::MouseRow(LParam second) {
    if (m_fontSize <= 0)
        return -1;
    const int y = static_cast<int>(static_cast<std::uint16_t>((second >> 16) & 0xFFFF));
    const int v = GetScrollPosition(pw::kScrollBarVertical);
    // With a font size of 16, a scroll position of 10 and y = 40, this is (40 + 160) / 16, so row
    // 12.
    return (y + m_fontSize * v) / m_fontSize;
}

// Packs y into a message-style point so that hovering and clicking share the row formula of
// MouseRow.
void CVarWnd::SetHoverRow(int y) {
    const int row = MouseRow(pw::MakePoint(0, y));
    const int hover = row >= 0 && row < GetLineCount() ? row : -1;
    // Mouse moves within one row end here, so they cause no repaint.
    if (hover != m_hoverRow) {
        m_hoverRow = hover;
        Refresh();
    }
}

LResult CVarWnd::OnCreate(WindowHandle window, WParam first, LParam second) {
    CTextChildWnd::OnCreate(window, first, second);
    // A new window has new scroll bars: the next Refresh sets them.
    m_lastLineWidth = -1;
    m_lastLineCount = -1;
    m_hoverRow = -1;
    // Gives a Refresh that comes before the first paint real widths to work with.
    UpdateColumnWidths();
    return 0;
}

LResult CVarWnd::OnPaint(WindowHandle window, WParam first, LParam second) {
    // Values are live and may have become longer since the last paint, so the columns are measured
    // before the base class paints.
    UpdateColumnWidths();
    return CTextChildWnd::OnPaint(window, first, second);
}

LResult CVarWnd::OnMouseMove(WindowHandle, WParam, LParam second) {
    pw::SetCursor(pw::LoadCursor(pw::cursor::kArrow));
    SetHoverRow(static_cast<std::uint16_t>((second >> 16) & 0xFFFF));
    return 0;
}

LResult CVarWnd::OnMouseWheel(WindowHandle window, WParam first, LParam second) {
    // The base class must handle the wheel first. The list can move under a resting mouse, so the
    // hover row is worked out again from the new scroll position.
    CTextChildWnd::OnMouseWheel(window, first, second);
    pw::Point cursor = pw::GetCursorPos();
    pw::ScreenToClient(window, cursor);
    SetHoverRow(cursor.y);
    return 0;
}

LResult CVarWnd::OnKillFocus(WindowHandle, WParam, LParam) {
    m_hoverRow = -1;
    Refresh();
    return 0;
}

// Keeps the view live: without input, this is what makes changed values and row counts appear.
LResult CVarWnd::OnTimer(WindowHandle, WParam, LParam) {
    Refresh();
    return 0;
}

LResult CVarWnd::OnDestroy(WindowHandle window, WParam first, LParam second) {
    return CTextChildWnd::OnDestroy(window, first, second);
}

// A click selects a row and opens the page it refers to. The root, global, local and stack lists
// open it in m_openTarget as a new path, while the detail list extends its own path.
LResult CVarWnd::OnLButtonUp(WindowHandle window, WParam, LParam second) {
    IVMDebugPage3* pages = Page();
    if (!pages)
        return 0;
    const int r = MouseRow(second);
    std::string name;
    std::int32_t value = 0;
    switch (m_kind) {
        case kRoot:
            if (r >= 0 && r < pages->GetPageNumof()) {
                OpenPage(r, m_openTarget, m_document->GetPageText(r), true);
                m_selectedRow = r;
            }
            break;
        case kGlobal: {
            if (r < 0 || r >= m_document->GetShownGlobalCount())
                break;
            const std::int32_t g = m_document->GetShownGlobal(r);
            IVMDebugJabFile* jab = m_document->GetJab();
            const std::int32_t type = jab ? jab->GetGlobalType(g) : -1;
            m_selectedRow = r;
            // For a reference type the slot's value is itself the page number, so it goes to
            // OpenPage unchanged.
            if (IsReferenceType(type)) {
                if (m_document->GetGlobalValue(g, value) && m_document->GetGlobalName(g, name))
                    OpenPage(value, m_openTarget, name, true);
            } else if (m_openTarget) {
                // A simple value: the detail list steps back one level.
                if (!m_openTarget->m_path.empty())
                    m_openTarget->m_path.pop_back();
                m_openTarget->Refresh();
                SetObjectText(GetPathText());
            }
            break;
        }
        case kCurrentFunction: {
            if (r < 0 || r >= m_document->GetLocalCount())
                break;
            const std::int32_t type = m_document->GetLocalType(r);
            // Must come before the reference test, which would take a negative type for a
            // reference.
            if (type < 0)
                break;
            m_selectedRow = r;
            if (IsReferenceType(type) && m_document->GetLocalValue(r, value))
                OpenPage(value, m_openTarget, m_document->GetLocalValueText(r), true);
            break;
        }
        case kFunctionStack:
            if (r >= 0 && m_document->GetCallFrame(r, value) && m_document->GetCallFrameName(r, name)) {
                // The frame's local page is labelled with "()", unlike the object page that a
                // right click on the same row opens.
                OpenPage(value, m_openTarget, name + "()", true);
                m_selectedRow = r;
            }
            break;
        case kDetail: {
            const std::int32_t p = TopPage();
            const int kind = TopKind();
            // Also covers an empty path: TopKind is then -1 and GetLineCount 0, so no row passes
            // and m_path.back() below always has an element.
            if (r < 0 || r >= GetLineCount())
                break;
            if (kind == kPageLocal || kind == kPageArray || kind == kPageStruct) {
                std::int32_t type = -1;
                if (kind == kPageLocal)
                    type = m_document->GetFrameLocalType(p, r);
                else if (kind == kPageArray && !m_document->GetArrayElementType(p, type))
                    type = -1;
                else if (kind == kPageStruct)
                    type = m_document->GetMemberType(p, r);
                if (type < 0)
                    break;
                // Stored before OpenPage pushes the next element, since back() would then be the
                // new page. OnRButtonUp reads both fields when it returns to this level.
                m_path.back().savedRow = r;
                m_path.back().savedScroll = GetScrollPosition(pw::kScrollBarVertical);
                if (!IsReferenceType(type)) {
                    m_selectedRow = r;
                } else if (m_document->GetSlotValue(p, r, value)) {
                    std::string label;
                    if (kind == kPageLocal && m_document->GetFrameLocalName(p, r, name))
                        label = "." + name;
                    else if (kind == kPageArray)
                        label = "[" + std::to_string(r) + "]";
                    else if (kind == kPageStruct && m_document->GetMemberName(p, r, name))
                        label = "." + name;
                    // OpenPage clears this window's selection when it moves to the new page, so no
                    // row is selected there at first.
                    OpenPage(value, this, label, false);
                }
            } else if (kind == kPageDelegate) {
                // A delegate entry opens the page of its object, labelled with the entry's text.
                // Both must be readable, or the click opens nothing.
                std::string text;
                if (m_document->GetDelegateObject(p, r, value) && m_document->GetDelegateEntryText(p, r, text))
                    OpenPage(value, this, "." + text, false);
            }
            break;
        }
        default:
            break;
    }
    pw::SetFocus(window);
    Refresh();
    return 0;
}

// In the function stack, a right click opens the object a frame runs on instead of its locals. In
// the detail list it goes back one level, but the path's first element is never removed.
LResult CVarWnd::OnRButtonUp(WindowHandle, WParam, LParam second) {
    IVMDebugPage3* pages = Page();
    if (!pages)
        return 0;
    const int r = MouseRow(second);
    if (m_kind == kFunctionStack) {
        const int depth = pages->GetCallDepth();
        if (r >= 0 && r < depth) {
            // Turns a list row into a call index, counted in the opposite direction: with a depth
            // of 5, row 0 is call 3 and row 3 is call 0.
            const int call = pages->GetCallPage(depth - r - 2);
            const int object = pages->GetPageThisPage(call);
            std::string name;
            // A page of -1 means the frame has no object to show.
            if (object != -1 && m_document->GetCallFrameName(r, name)) {
                OpenPage(object, m_openTarget, name, true);
                m_selectedRow = r;
            }
        }
    } else if (m_kind == kDetail && m_path.size() > 1) {
        m_path.pop_back();
        m_selectedRow = m_path.back().savedRow;
        // Refresh comes before the saved position is restored. It first gives the scroll bar the
        // range of the parent page; with the range of a short child page still set, a position
        // such as 40 could not be kept.
        Refresh();
        SetObjectText(GetPathText());
        if (m_path.back().savedScroll >= 0) {
            pw::SetScrollPos(m_window, pw::kScrollBarVertical, m_path.back().savedScroll);
            pw::InvalidateWindow(m_window);
        }
    }
    return 0;
}

// Opens the editor for simple values only. Each case checks the row first, because EditValue
// relies on a valid index.
LResult CVarWnd::OnLButtonDblClk(WindowHandle, WParam, LParam second) {
    IVMDebugPage3* pages = Page();
    if (!pages)
        return 0;
    const int r = MouseRow(second);
    switch (m_kind) {
        case kRoot:
            if (r >= 0 && r < pages->GetPageNumof()) {
                OpenPage(r, m_openTarget, m_document->GetPageText(r), true);
                m_selectedRow = r;
                if (pages->GetPageType(r) == kPageString)
                    EditValue(r);
            }
            break;
        case kGlobal:
            if (r >= 0 && r < m_document->GetShownGlobalCount()) {
                const std::int32_t g = m_document->GetShownGlobal(r);
                IVMDebugJabFile* jab = m_document->GetJab();
                // EditValue expects the global's own number here, not the row, because the shown
                // globals are a selection of all globals.
                if (jab && !IsReferenceType(jab->GetGlobalType(g)))
                    EditValue(g);
            }
            break;
        case kCurrentFunction:
            if (r >= 0 && r < m_document->GetLocalCount()) {
                const std::int32_t type = m_document->GetLocalType(r);
                if (type >= 0 && !IsReferenceType(type))
                    EditValue(r);
            }
            break;
        case kDetail: {
            const int kind = TopKind();
            if (r >= 0 && r < GetLineCount() &&
                (kind == kPageLocal || kind == kPageArray || kind == kPageStruct)) {
                const std::int32_t type = RowType(r);
                if (type >= 0 && !IsReferenceType(type))
                    EditValue(r);
            }
            break;
        }
        default:
            break;
    }
    Refresh();
    return 0;
}

// Reads a value, shows it in a dialog and stores the answer. The index is a page in the root list,
// a global number in the global list and a row elsewhere. Returns false, with nothing stored, when
// the value can't be read or the input is empty or can't be parsed.
bool CVarWnd::EditValue(std::int32_t index) {
    IVMDebugPage3* pages = Page();
    if (!pages)
        return false;
    std::int32_t type = -1;
    std::int32_t value = 0;
    std::int32_t p = -1;
    switch (m_kind) {
        case kRoot:
            // The root list edits string pages only, so the page number takes the role of a string
            // slot's value.
            type = kTypeString;
            value = index;
            break;
        case kGlobal: {
            IVMDebugJabFile* jab = m_document->GetJab();
            if (!jab || !m_document->GetGlobalValue(index, value))
                return false;
            type = jab->GetGlobalType(index);
            break;
        }
        case kCurrentFunction:
            type = m_document->GetLocalType(index);
            if (!m_document->GetLocalValue(index, value))
                return false;
            break;
        case kDetail: {
            p = TopPage();
            const int kind = TopKind();
            // For an array, the second condition itself fills the type through
            // GetArrayElementType. The last branch then turns away only the kinds that are neither
            // frame, array nor struct.
            if (kind == kPageLocal)
                type = m_document->GetFrameLocalType(p, index);
            else if (kind == kPageArray && !m_document->GetArrayElementType(p, type))
                return false;
            else if (kind == kPageStruct)
                type = m_document->GetMemberType(p, index);
            else if (kind != kPageArray)
                return false;
            if (!m_document->GetSlotValue(p, index, value))
                return false;
            break;
        }
        default:
            return false;
    }
    std::string text;
    IMemory* stringMemory = nullptr;
    if (type == kTypeInt || type == kTypeBool) {
        text = std::to_string(value);
    } else if (type == kTypeFloat) {
        float f = 0;
        // A float slot holds the bits of the number, not a rounded integer: 1.0 is stored as
        // 1065353216. The bits are copied both here and on the way back.
        std::memcpy(&f, &value, sizeof f);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(f));
        text = buffer;
    } else if (type == kTypeString) {
        // A string slot holds the number of its string page, and the text lives in that page's
        // memory.
        stringMemory = pages->GetPageMemory(value);
        if (!stringMemory)
            return false;
        const std::uint8_t* bytes = stringMemory->GetBuffer();
        const int size = stringMemory->GetSize();
        if (bytes && size > 0) {
            const auto* chars = reinterpret_cast<const char*>(bytes);
            // Stops at the first zero byte or at the end of the block, so a block without a
            // terminator is not read past its end.
            text.assign(chars, strnlen(chars, static_cast<std::size_t>(size)));
        }
    } else {
        // Function types end here: they are not references, so a double click gets this far, but
        // they have no text form to edit.
        return false;
    }
    text = Cut(text);
    const pw::Point mouse = pw::GetCursorPos();
    CInputDlg dialog;
    if (!dialog.Show(text, m_window, mouse.x - 80, mouse.y - 12))
        return false;
    const std::string& entered = dialog.m_text;
    if (entered.empty())
        return false;
    std::int32_t newValue = 0;
    if (type == kTypeInt || type == kTypeBool) {
        int parsed = 0;
        if (!common::StringToInt(entered, parsed))
            return false;
        newValue = parsed;
    } else if (type == kTypeFloat) {
        float parsed = 0;
        if (!common::StringToFloat(entered, parsed))
            return false;
        std::memcpy(&newValue, &parsed, sizeof newValue);
    } else {
        // The string page takes the new text in place; the slot keeps its page.
        const int size = static_cast<int>(entered.size()) + 1;
        // The size includes the terminating zero, so "abc" needs 4 bytes. The buffer is fetched
        // again after Alloc, because a pointer taken before it may no longer be valid.
        if (!stringMemory->Alloc(size) || !stringMemory->GetBuffer())
            return false;
        std::memcpy(stringMemory->GetBuffer(), entered.c_str(), static_cast<std::size_t>(size));
        return true;
    }
    // Only int, bool and float values arrive here. Strings have returned above, so the root list
    // needs no case.
    switch (m_kind) {
        case kGlobal:
            return m_document->SetGlobalValue(index, newValue);
        case kCurrentFunction:
            return m_document->SetLocalValue(index, newValue);
        case kDetail:
            return m_document->SetSlotValue(p, index, newValue);
        default:
            return false;
    }
}

}  // namespace dpvariable
