/*
 * Runs a multi-line text field made of five child parts: two scroll bars, a background, a caret
 * and a text. The edited text is held as two halves split at the caret, which the editor base
 * shares with this view; key and mouse events change that split. Each shown frame Sync takes in a
 * text set on the model, places the parts, feeds the text sprite and stores the edit back. The
 * bars hold the scroll position in pixels, and the model only mirrors it. An event that should
 * scroll raises m_scrollRequest, which Sync serves once the caret has its new place.
 */
#include "parts/part_tree/int_range.h"
#include "parts/widgets/gui_multi_text_box_view.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "parts/sprites/construction_sprite.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/sjis_text.h"
#include "parts/drawing/sprite_engine_wrapper.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_parts_view.h"
#include "parts/widgets/gui_scrollbar_view.h"
#include "parts/widgets/sjis_chars.h"

namespace partsengine {

namespace {

// What sets the multi-line box apart from the one-line box's editing.
CGUITextEditor::SRules MultiLineRules() {
    CGUITextEditor::SRules rules;
    rules.m_lines = true;
    rules.m_rightKeepsLoneLead = true;
    rules.m_countSidesApart = true;
    rules.m_blinkNonNegative = true;
    rules.m_checkedSurfaces = true;
    return rules;
}

// A lone lead byte as the last byte.
bool IsLoneLead(std::string_view text, std::size_t i, std::size_t length) {
    // A lead byte normally opens a character of two bytes, so a length of 1 means that the second
    // byte is missing.
    return length == 1 && IsSjisLeadByte(static_cast<unsigned char>(text[i]));
}

// A byte position that falls between the two bytes of a character, found by
// walking from the start of its line, moves on past that character.
std::size_t AfterSplitCharacter(std::string_view text, std::size_t lineStart, std::size_t position) {
    // The walk has to begin at a known character start, because in Shift-JIS a second byte can
    // have the same value as a lead byte. With a two-byte character at 0, position 1 becomes 2,
    // while position 2 is returned unchanged.
    for (std::size_t q = lineStart; q < position;) {
        const std::size_t length = SJISCharLength(text, q);
        if (q + length > position)
            return q + length;
        q += length;
    }
    return position;
}

CGUIPartsView* PartsView(CGUIComponent* part) {
    return part ? dynamic_cast<CGUIPartsView*>(part->MakePartsView()) : nullptr;
}

}  // namespace

CGUIMultiTextBoxView::CGUIMultiTextBoxView(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller)
    : CGUIOwnerView(kViewMultiTextBox, part, list, controller, m_multiTextBoxModel),
      CGUITextEditor(m_multiTextBoxModel, MultiLineRules()) {
    ResizeHoverSlots(5);
    Construct(5);
}

void CGUIMultiTextBoxView::Register() {
    CGUIViewFactory::Register(kViewMultiTextBox, [](CGUIComponent* part, CGUIComponentList* list,
                                                    CGUIController* controller) -> CGUIView* {
        return new CGUIMultiTextBoxView(part, list, controller);
    });
}

CGUIMultiTextBoxView* GetMultiTextBoxView(CGUIComponent* part) {
    return part ? dynamic_cast<CGUIMultiTextBoxView*>(part->MakeMultiTextBoxView()) : nullptr;
}

CGUIScrollbarView* CGUIMultiTextBoxView::GetVScrollbar() {
    return GetVScrollbarView(GetSubPart(kVScrollbar));
}

CGUIScrollbarView* CGUIMultiTextBoxView::GetHScrollbar() {
    return GetHScrollbarView(GetSubPart(kHScrollbar));
}

// Asks the bar's view for its present width. Without a bar the result is 0, and TextArea then
// gives that strip to the text.
int CGUIMultiTextBoxView::BarWidth() {
    CGUIComponent* sub = GetSubPart(kVScrollbar);
    return sub && sub->GetView() ? sub->GetView()->GetWidth(1) : 0;
}

int CGUIMultiTextBoxView::BarHeight() {
    CGUIComponent* sub = GetSubPart(kHScrollbar);
    return sub && sub->GetView() ? sub->GetView()->GetHeight(1) : 0;
}

// The screen rectangle in which text shows: the inset is taken off on all sides, the bars only on
// the right and at the bottom. The right and bottom edges are exclusive, as Sync treats a caret at
// either of them as outside.
void CGUIMultiTextBoxView::TextArea(std::int64_t& left, std::int64_t& top, std::int64_t& right,
                                    std::int64_t& bottom) {
    const std::int64_t x = GetLeft(1);
    const std::int64_t y = GetTop(1);
    left = x + kInset;
    top = y + kInset;
    right = x + m_multiTextBoxModel.GetWidth() - kInset - BarWidth();
    bottom = y + m_multiTextBoxModel.GetHeight() - kInset - BarHeight();
}

// The left button arrives as a key event from the bars too; the key handlers ask this so that
// using a bar does not move the caret.
bool CGUIMultiTextBoxView::FromScrollbar(IEventSender* sender) const {
    const int sub = FindSubPart(sender);
    return sub == kVScrollbar || sub == kHScrollbar;
}

// ---- Measuring -----------------------------------------------------------------

void CGUIMultiTextBoxView::CheckWidthCache() {
    // The remembered caret walk is a sum of the old widths, so it goes when they do.
    if (CheckWidths())
        m_caretValid = false;
}

// Finds the caret's offset from the text's top left corner: x adds up the widths since the last
// line feed, y is one cell per line feed. With cell 20, "ab" followed by a line feed and "c" gives
// y 20 and x the width of "c".
void CGUIMultiTextBoxView::MeasureCaret(const std::string& before, std::int64_t& x, std::int64_t& y) {
    CheckWidthCache();
    const int cell = Cell();
    x = 0;
    y = 0;
    std::size_t i = 0;
    // The widths are kept per style (the cache is dropped with them), so
    // going on from the last walk gives what a walk from the start gives.
    if (m_caretValid && before.size() >= m_caretEnd && before.compare(0, m_caretEnd, m_caretText, 0, m_caretEnd) == 0) {
        // Nothing changed and the last walk reached the end, so its result stands. A longer text
        // with the same beginning is walked from m_caretEnd on, which makes typing at the end
        // cheap; any other change starts again from 0.
        if (before.size() == m_caretText.size() && before.size() == m_caretEnd) {
            x = m_caretX;
            y = m_caretY;
            return;
        }
        i = m_caretEnd;
        x = m_caretX;
        y = m_caretY;
    }
    for (; i < before.size();) {
        const std::size_t length = SJISCharLength(before, i);
        // A lead byte as the last byte ends the walk.
        if (IsLoneLead(before, i, length))
            break;
        if (before[i] == '\n') {
            x = 0;
            y += cell;
        } else {
            x += CharWidth(std::string_view(before).substr(i, length));
        }
        i += length;
    }
    m_caretText = before;
    // After a lone lead byte this stays in front of that byte, so once the second byte has arrived
    // the next walk resumes at the whole character.
    m_caretEnd = i;
    m_caretX = x;
    m_caretY = y;
    m_caretValid = true;
}

// The width is that of the widest line, and a line feed at the end counts as one more line: with
// cell 20, "ab" and a line feed are 40 high. An empty text is 0 by 0, and a lone lead byte adds no
// width.
void CGUIMultiTextBoxView::MeasureTextExtent(const std::string& text, std::int64_t& width, std::int64_t& height) {
    CheckWidthCache();
    width = 0;
    height = 0;
    if (text.empty())
        return;
    const int cell = Cell();
    height = cell;
    std::int64_t line = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SJISCharLength(text, i);
        if (text[i] == '\n') {
            height += cell;
            line = 0;
        } else if (!IsLoneLead(text, i, length)) {
            line += CharWidth(std::string_view(text).substr(i, length));
            width = std::max(width, line);
        }
        i += length;
    }
}

// Puts a carriage return before each line feed that has none yet, so existing pairs are not
// doubled. Going byte by byte does no harm, because the second byte of a Shift-JIS character is
// never as low as a line feed.
std::string CGUIMultiTextBoxView::ToClipboardText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

// Keeps line feeds, turns tabs into spaces and drops the other control bytes. The carriage return
// is among these, so a pair from the clipboard becomes a single line feed, the only line end the
// editing code looks for.
std::string CGUIMultiTextBoxView::FromClipboardText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\t')
            out += ' ';
        else if (c == '\n')
            out += c;
        else if (byte >= 0x20 && byte != 0x7F)
            out += c;
    }
    return out;
}

// ---- Editing -------------------------------------------------------------------

void CGUIMultiTextBoxView::SendTextChanged() {
    GetSubject().NotifyTextChanged();
}

// The caret is the split between the two halves, so moving it means joining and cutting again:
// "hello" cut at 2 becomes "he" and "llo". A position past the end is pulled back to it, but one
// inside a two-byte character is not corrected here.
void CGUIMultiTextBoxView::SetCaretByte(std::size_t to) {
    std::string full = Edited();
    to = std::min(to, full.size());
    EditAfter() = full.substr(to);
    full.resize(to);
    EditBefore() = std::move(full);
}

void CGUIMultiTextBoxView::MoveCaretUp() {
    // The column is counted in bytes from the line feed before the caret, not in pixels. With
    // "abc", a line feed and "de" before the caret, n is 3, p is -1 and the column 3, so the caret
    // lands at 2, after "ab". A shorter upper line puts it at that line's end, and on the first
    // line nothing moves.
    const std::string& before = m_before;
    const std::size_t b = before.size();
    const std::size_t n = before.rfind('\n');
    if (n == std::string::npos)
        return;
    // With n at 0 the subtraction would wrap, and the search would find the same line feed again.
    const std::size_t found = n == 0 ? std::string::npos : before.rfind('\n', n - 1);
    const std::int64_t p = found == std::string::npos ? -1 : static_cast<std::int64_t>(found);
    const std::int64_t column = static_cast<std::int64_t>(b - n);
    std::size_t to = column < static_cast<std::int64_t>(n) - p ? static_cast<std::size_t>(p + column) : n;
    // A byte column taken from one line can fall inside a two-byte character of another.
    to = AfterSplitCharacter(before, static_cast<std::size_t>(p + 1), to);
    SetCaretByte(to);
}

// The counterpart of MoveCaretUp, which needs the full text because the next line lies behind the
// caret. In "abc", line feed, "de" with the caret at 1, the column is 2 and j is 3, so it lands at
// 5, after "d". A shorter lower line puts it at that line's end.
void CGUIMultiTextBoxView::MoveCaretDown() {
    const std::string full = Edited();
    const std::size_t b = m_before.size();
    const std::size_t j = full.find('\n', b);
    if (j == std::string::npos)
        return;
    // At 0 there is nothing before the caret, and b - 1 would wrap.
    const std::size_t lastBefore = b == 0 ? std::string::npos : full.rfind('\n', b - 1);
    const std::int64_t i = lastBefore == std::string::npos ? -1 : static_cast<std::int64_t>(lastBefore);
    const std::size_t next = full.find('\n', j + 1);
    const std::size_t k = next == std::string::npos ? full.size() : next;
    const std::int64_t column = static_cast<std::int64_t>(b) - i;
    std::size_t to = column < static_cast<std::int64_t>(k - j) ? j + static_cast<std::size_t>(column) : k;
    to = AfterSplitCharacter(full, j + 1, to);
    SetCaretByte(to);
}

// Splits the text at the pointer by walking it from the start and moving characters into the first
// half until the pointer is reached. The text passed in must not be one of the two halves itself,
// because both are cleared before the walk.
void CGUIMultiTextBoxView::PlaceCaretAtXY(const std::string& text, int mouseX, int mouseY) {
    CheckWidthCache();
    const std::int64_t x = std::int64_t{mouseX} - GetLeft(1) - kInset;
    const std::int64_t y = std::int64_t{mouseY} - GetTop(1) - kInset;
    const int cell = Cell();
    const int quarter = cell / 4;
    std::int64_t hpos = 0, vpos = 0;
    if (CGUIScrollbarView* bar = GetHScrollbar())
        hpos = bar->GetModel().GetPos();
    if (CGUIScrollbarView* bar = GetVScrollbar())
        vpos = bar->GetModel().GetPos();
    EditBefore().clear();
    EditAfter().clear();
    // Both edges are relative to the text's corner, shifted by the scroll positions. The quarter
    // cell is slack: with cell 20 and characters 10 wide, x 12 passes the edge at 0 + 5 and stops
    // at 10 + 5, so the caret goes before the second character.
    std::int64_t edge = -hpos;
    std::int64_t lineLimit = cell - vpos + quarter;
    for (std::size_t i = 0; i < text.size();) {
        if (x <= edge + quarter && y <= lineLimit) {
            EditAfter() = text.substr(i);
            return;
        }
        const std::size_t length = SJISCharLength(text, i);
        const bool lineFeed = length == 1 && text[i] == '\n';
        // A pointer to the right of a line's end puts the caret before the line feed. On lines
        // above the pointer the line feed is passed over instead, and the limit moves down by one
        // cell.
        if (lineFeed && y <= lineLimit) {
            EditAfter() = text.substr(i);
            return;
        }
        // A pointer below or behind the whole text never stops the walk, so all of it ends up here
        // and the caret stands at the end.
        EditBefore().append(text, i, length);
        if (lineFeed) {
            lineLimit += cell;
            edge = -hpos;
        } else {
            edge += CharWidth(std::string_view(text).substr(i, length));
        }
        i += length;
    }
}

// Works from the place last given to the caret part, not from the edited text, so it shows where
// the caret stood when Sync last placed it.
void CGUIMultiTextBoxView::ScrollToCaret() {
    CGUIComponent* caret = GetSubPart(kCaret);
    const int cell = Cell();
    if (!caret || cell < 2)
        return;
    const double x = caret->GetModel().m_x;
    const double y = caret->GetModel().m_y;
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    TextArea(left, top, right, bottom);
    // Turning a NaN or a double beyond the 64-bit range into an integer is undefined, so NaN is
    // skipped and the rest limited to 4e18, which leaves room to add the bar's position.
    auto shift = [](CGUIScrollbarView* bar, double by) {
        if (bar && !std::isnan(by))
            bar->GetModel().SetPos(std::int64_t{bar->GetModel().GetPos()} +
                                   static_cast<std::int64_t>(std::clamp(by, -4e18, 4e18)));
    };
    CGUIScrollbarView* h = GetHScrollbar();
    CGUIScrollbarView* v = GetVScrollbar();
    if (x < static_cast<double>(left))
        shift(h, -(static_cast<double>(left) - x));
    // The bar moves by just the part that sticks out: the caret is one pixel wide, so at x 210
    // with the right edge at 200 the shift is 11.
    if (x + 1 > static_cast<double>(right))
        shift(h, x + 1 - static_cast<double>(right));
    if (y < static_cast<double>(top))
        shift(v, -(static_cast<double>(top) - y));
    if (y + cell > static_cast<double>(bottom))
        shift(v, y + cell - static_cast<double>(bottom));
}

// ---- The frame -----------------------------------------------------------------

bool CGUIMultiTextBoxView::HasFocus() {
    // The scroll bars count as well, so the box stays focused while one of them holds the focus.
    for (int index = 0; index < GetSubPartCount(); ++index) {
        CGUIComponent* sub = GetSubPart(index);
        if (sub && sub->GetView() && sub->GetView()->HasFocus())
            return true;
    }
    return false;
}

void CGUIMultiTextBoxView::SetFocus() {
    CGUIComponent* sub = GetSubPart(kBackground);
    if (sub && sub->GetView())
        sub->GetView()->SetFocus();
}

void CGUIMultiTextBoxView::Update(int elapsed, bool fast, bool conditionSwitch) {
    if (!m_part)
        return;
    // The blink moves on before Sync, which asks it whether the caret shows. The children are
    // updated only after Sync has placed them.
    AdvanceBlink(elapsed);
    Sync(conditionSwitch);
    for (int index : {kVScrollbar, kHScrollbar, kBackground, kCaret, kText})
        if (CGUIComponent* sub = GetSubPart(index))
            sub->Update(elapsed, fast, conditionSwitch);
    UpdateHover();
    UpdateFocusState();
    SendFirstUpdate();
}

void CGUIMultiTextBoxView::UpdateFocusState() {
    const bool now = HasFocus();
    // Acts on a change only, so the observers are told once per gain or loss. m_focused is set
    // before they are told, so a call back into the view meets the new state.
    if (!m_focused && now) {
        m_focused = true;
        GetSubject().Notify(&IEventObserver::OnFocusIn);
        StartInput();
    } else if (m_focused && !now) {
        m_focused = false;
        GetSubject().Notify(&IEventObserver::OnFocusOut);
        EndInput();
    }
}

// The order carries the data: the model's text comes in first, the caret is measured from it, the
// sprite gets text and clip, and the edit goes back to the model last.
void CGUIMultiTextBoxView::Sync(bool conditionSwitch) {
    SAttributes attributes;
    ReadAttributes(attributes, conditionSwitch);
    CGUIComponent* caret = GetSubPart(kCaret);
    if (!attributes.m_shown) {
        // A hidden box neither takes in the model's text nor mirrors the scroll positions in this
        // frame, but a pending edit change is still reported.
        for (int index = 0; index < GetSubPartCount(); ++index)
            HideSubPart(GetSubPart(index));
        ReportEditChange();
        return;
    }
    CGUIMultiTextBoxModel& m = m_multiTextBoxModel;
    // A text the script set: the caret goes to the start.
    TakeModelText();
    const std::int64_t left = GetLeft(1);
    const std::int64_t top = GetTop(1);
    PlaceSubPart(GetSubPart(kBackground), true, static_cast<float>(left), static_cast<float>(top), attributes, 1);
    PlaceSubPart(GetSubPart(kText), true, static_cast<float>(left + kInset), static_cast<float>(top + kInset),
                 attributes, 0);
    const int barWidth = BarWidth();
    const int barHeight = BarHeight();
    PlaceSubPart(GetSubPart(kVScrollbar), true, static_cast<float>(left + m.GetWidth() - barWidth),
                 static_cast<float>(top), attributes, -1);
    PlaceSubPart(GetSubPart(kHScrollbar), true, static_cast<float>(left),
                 static_cast<float>(top + m.GetHeight() - barHeight), attributes, -1);
    CTextSprite* sprite = GetTextSprite();
    if (sprite) {
        sprite->SetSpaceAtLineBreak(true);
        sprite->SetCharSpriteProperty(m.GetTextProperty());
    }
    CGUIScrollbarView* vbar = GetVScrollbar();
    CGUIScrollbarView* hbar = GetHScrollbar();
    const std::int64_t hpos = hbar ? hbar->GetModel().GetPos() : 0;
    const std::int64_t vpos = vbar ? vbar->GetModel().GetPos() : 0;

    bool caretShown = false;
    if (HasFocus()) {
        std::int64_t cx = 0, cy = 0;
        MeasureCaret(m_before, cx, cy);
        // The caret's screen place is its offset in the text, moved by the field's corner and
        // inset and back by what is scrolled away.
        const std::int64_t x = left + kInset - hpos + cx;
        const std::int64_t y = top + kInset - vpos + cy;
        const int cell = Cell();
        std::int64_t areaLeft = 0, areaTop = 0, areaRight = 0, areaBottom = 0;
        TextArea(areaLeft, areaTop, areaRight, areaBottom);
        // True only when the caret lies wholly outside; one that is partly cut off still shows.
        const bool outside = x >= areaRight || x + 1 <= areaLeft || y >= areaBottom || y + cell <= areaTop;
        caretShown = !outside && CaretBlinkOn();
        if (caret) {
            PlaceSubPart(caret, caretShown, static_cast<float>(x), static_cast<float>(y), attributes, 0);
            // The place is kept also while hidden: the next key scrolls to it.
            CGUIModel& model = caret->GetModel();
            const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
            // The change mark is set for a real move only, not on each frame.
            if (model.m_x != fx || model.m_y != fy) {
                model.m_x = fx;
                model.m_y = fy;
                model.m_changed = true;
            }
        }
        // The composition window stays on the field, above the bars.
        const std::int64_t right = left + m.GetWidth() - barWidth;
        const std::int64_t bottom = top + m.GetHeight() - barHeight - cell;
        // The outer max decides when the box is smaller than its bars, so the window's place never
        // goes left of the box or above it.
        FeedIME(ClampToInt(std::max(left, std::min(x, right))),
                ClampToInt(std::max(top, std::min(y, bottom))));
        // Served only here, where the caret part already has this frame's place. A request raised
        // without focus waits until the box has it.
        if (m_scrollRequest) {
            m_scrollRequest = false;
            ScrollToCaret();
        }
    } else {
        HideSubPart(caret);
    }

    if (sprite) {
        if (!EditMatchesSprite(*sprite))
            sprite->SetText(Edited());
        UpdateHighlight(sprite, HasFocus());
        // Read again, because ScrollToCaret may have moved the bars since hpos and vpos were
        // taken.
        std::int64_t h = hbar ? hbar->GetModel().GetPos() : 0;
        std::int64_t v = vbar ? vbar->GetModel().GetPos() : 0;
        // The sprite adds the clip's corner to its screen place as floats
        // turned back into ints: a text scrolled some 2^31 pixels (a huge
        // font from an image) keeps that sum in the int range. What lies
        // that far is off the screen either way.
        constexpr std::int64_t kFar = 2147483520 - 1024;
        // 2147483520 is the largest float below 2^31, and 1024 is kept as a margin. With the
        // text's left edge at 100, h can be at most 2147482396.
        h = std::min(h, kFar - std::max<std::int64_t>(left + kInset, 0));
        v = std::min(v, kFar - std::max<std::int64_t>(top + kInset, 0));
        const std::int64_t clipWidth = std::int64_t{m.GetWidth()} - 2 * kInset - barWidth;
        const std::int64_t clipHeight = std::int64_t{m.GetHeight()} - 2 * kInset - barHeight;
        // A box too small for its inset and bars gives a negative size; the clip set earlier then
        // stays.
        if (h >= 0 && v >= 0 && clipWidth >= 0 && clipHeight >= 0 && clipWidth <= INT_MAX && clipHeight <= INT_MAX)
            sprite->SetClipRect(static_cast<int>(h), static_cast<int>(v), static_cast<int>(clipWidth),
                                static_cast<int>(clipHeight));
    }
    // The text and scroll positions are stored before ReportEditChange, so whatever that call sets
    // off finds them up to date in the model.
    StoreToModel();
    m.MirrorScrollPos(vbar ? vbar->GetModel().GetPos() : 0, hbar ? hbar->GetModel().GetPos() : 0);
    ReportEditChange();
}

// ---- Pictures ------------------------------------------------------------------

void CGUIMultiTextBoxView::Rebuild() {
    const CGUIMultiTextBoxModel& m = m_multiTextBoxModel;
    m_width = m.GetWidth();
    m_height = m.GetHeight();
    const int width = m_width;
    const int height = m_height;
    CGUIPartsView* field = PartsView(GetSubPart(kBackground));
    CGUIPartsView* caretView = PartsView(GetSubPart(kCaret));
    CGUIPartsView* textView = PartsView(GetSubPart(kText));
    // The caret and the text lie over the background; HitTest does not ask them either.
    for (CGUIPartsView* view : {caretView, textView})
        if (view)
            view->GetModel().SetPassThrough(true);
    // A box without area keeps its earlier pictures, while the bars are still set below.
    if (width > 0 && height > 0) {
        CLLParts* slots = field ? field->GetLLParts() : nullptr;
        if (CConstructionSprite* sprite = slots ? slots->GetConstructionSprite(1) : nullptr)
            DrawField(*sprite, m.GetBackgroundCGName(), width, height, 255);
        CLLParts* caretSlots = caretView ? caretView->GetLLParts() : nullptr;
        if (CConstructionSprite* sprite = caretSlots ? caretSlots->GetConstructionSprite(1) : nullptr)
            DrawCaretBar(*sprite, 1, Cell());
    }

    std::int64_t textWidth = 0, textHeight = 0;
    // Measures the model's text, not the running edit, so typed text counts towards the bars once
    // Sync has stored it.
    MeasureTextExtent(m.GetText(), textWidth, textHeight);
    CGUIScrollbarView* vbar = GetVScrollbar();
    CGUIScrollbarView* hbar = GetHScrollbar();
    // The thickness follows the CG named before this refresh: a new base
    // name reaches the bars below and counts from the next refresh on.
    CSpriteEngineWrapper engine;
    // The vertical bar is as thick as its CG is wide, the horizontal one as its CG is high. A
    // missing bar or an unusable CG gives the default, so room is left for both bars either way.
    int tv = vbar ? engine.GetCGWidth(vbar->GetModel().GetBackgroundCGName()) : 0;
    int th = hbar ? engine.GetCGHeight(hbar->GetModel().GetBackgroundCGName()) : 0;
    if (tv <= 0)
        tv = kDefaultBarThickness;
    if (th <= 0)
        th = kDefaultBarThickness;
    if (vbar) {
        CGUIScrollbarModel& bar = vbar->GetModel();
        vbar->BeginUpdate();
        // Each bar stops short of the other's thickness, which leaves the corner free: height 256
        // with a horizontal bar of 16 gives 240.
        bar.SetSize(tv, ClampToInt(std::int64_t{height} - th));
        bar.SetFirstButtonLength(tv);
        bar.SetSecondButtonLength(tv);
        // Total and visible are pixels here, not lines: the text's height against the height left
        // between the insets and above the horizontal bar.
        bar.SetTotal(ClampToInt(textHeight));
        bar.SetVisible(ClampToInt(std::int64_t{height} - 2 * kInset - th));
        bar.SetCGName(m.GetVScrollbarCGName());
        vbar->EndUpdate();
    }
    if (hbar) {
        CGUIScrollbarModel& bar = hbar->GetModel();
        hbar->BeginUpdate();
        bar.SetSize(ClampToInt(std::int64_t{width} - tv), th);
        bar.SetFirstButtonLength(th);
        bar.SetSecondButtonLength(th);
        bar.SetTotal(ClampToInt(textWidth));
        bar.SetVisible(ClampToInt(std::int64_t{width} - 2 * kInset - tv));
        bar.SetCGName(m.GetHScrollbarCGName());
        hbar->EndUpdate();
    }
    for (int index = 0; index < GetSubPartCount(); ++index) {
        CGUIComponent* sub = GetSubPart(index);
        if (sub && sub->GetView())
            sub->GetView()->SetClickReport(false);
    }
}

bool CGUIMultiTextBoxView::SaveModel(fileimage::CFileImageMaker& writer) {
    m_multiTextBoxModel.Save(writer);
    return true;
}

bool CGUIMultiTextBoxView::LoadModel(fileimage::CFileImageAnalyser& reader) {
    return m_multiTextBoxModel.Load(reader);
}

bool CGUIMultiTextBoxView::Load(fileimage::CFileImageAnalyser& reader, bool fresh) {
    if (!CGUIOwnerView::Load(reader, fresh))
        return false;
    // The bars take the saved positions, clamped to their ranges.
    const int vertical = m_multiTextBoxModel.GetVScrollPos();
    const int horizontal = m_multiTextBoxModel.GetHScrollPos();
    // This has to happen before the next shown frame, since Sync copies the bars' positions over
    // the model's and the loaded ones would be lost.
    if (CGUIScrollbarView* bar = GetVScrollbar())
        bar->GetModel().SetPos(vertical);
    if (CGUIScrollbarView* bar = GetHScrollbar())
        bar->GetModel().SetPos(horizontal);
    return true;
}

// ---- Inner parts ---------------------------------------------------------------

void CGUIMultiTextBoxView::CollectControllers(std::vector<CPartsController*>& out) {
    for (int index : {kBackground, kText, kCaret, kVScrollbar, kHScrollbar})
        if (CGUIComponent* sub = GetSubPart(index); TakesPart(sub))
            sub->GetView()->CollectControllers(out);
}

// Follows the order of CollectControllers, with the bars last; keep the two lists alike.
void CGUIMultiTextBoxView::AssignZ(std::int32_t& depth) {
    for (int index : {kBackground, kText, kCaret, kVScrollbar, kHScrollbar})
        if (CGUIComponent* sub = GetSubPart(index); TakesPart(sub))
            sub->GetView()->AssignZ(depth);
}

bool CGUIMultiTextBoxView::HitTest(int x, int y, int state) {
    for (int index : {kBackground, kVScrollbar, kHScrollbar}) {
        CGUIComponent* sub = GetSubPart(index);
        if (sub && sub->GetView() && sub->GetView()->HitTest(x, y, state))
            return true;
    }
    return false;
}

// ---- Events --------------------------------------------------------------------

void CGUIMultiTextBoxView::OnWheel(IEventSender* sender, int forward, int backward) {
    // Three lines a notch; a notch toward the player scrolls down.
    if (CGUIScrollbarView* bar = GetVScrollbar()) {
        const std::int64_t notches = std::int64_t{backward} - forward;
        // Positions are pixels, so with cell 20 one notch moves the text by 60; the sum is made in
        // 64 bits before the bar clamps it.
        bar->GetModel().SetPos(std::int64_t{bar->GetModel().GetPos()} + notches * Cell() * 3);
    }
    CGUIOwnerView::OnWheel(sender, forward, backward);
}

void CGUIMultiTextBoxView::OnKeyDown(IEventSender* sender, int key) {
    CGUIOwnerView::OnKeyDown(sender, key);
    if (IMEBusy())
        return;
    // With shift held nothing is done here, so the anchor stays and the selection reaches from it
    // to the new caret, which OnKeyPressing sets.
    if (key == kKeyLeftButton && !m_shiftHeld && !FromScrollbar(sender)) {
        int x = 0, y = 0;
        CursorPos(x, y);
        PlaceCaretAtXY(Edited(), x, y);
        // The anchor starts at the clicked place, and dragging then selects from there.
        m_anchor = GetCaretPos();
    }
}

void CGUIMultiTextBoxView::OnKeyPressing(IEventSender* sender, int key) {
    CGUIOwnerView::OnKeyPressing(sender, key);
    if (IMEBusy())
        return;
    // While the button is held the caret follows the pointer and the anchor stays put, which makes
    // the selection grow. The scroll waits for Sync, because the caret part still has its old
    // place.
    if (key == kKeyLeftButton) {
        if (!FromScrollbar(sender)) {
            int x = 0, y = 0;
            CursorPos(x, y);
            PlaceCaretAtXY(Edited(), x, y);
            m_scrollRequest = true;
        }
        return;
    }
    if (HoldKey(key))
        m_scrollRequest = true;
}

void CGUIMultiTextBoxView::OnKeyRepeat(IEventSender* sender, int key) {
    CGUIOwnerView::OnKeyRepeat(sender, key);
    if (IMEBusy())
        return;
    if (key == kKeyLeftButton) {
        // Restarts the blink while the button is held, and returns without the scroll that the
        // other keys get.
        if (!FromScrollbar(sender))
            m_blinkTime = 0;
        return;
    }
    switch (key) {
        case kKeyUp:
            if (!m_before.empty()) {
                MoveCaretUp();
                // Without shift the selection is dropped, even when the caret was on the first
                // line and did not move.
                if (!m_shiftHeld)
                    m_anchor = m_highlightedCaret = -1;
            }
            break;
        case kKeyDown:
            if (!m_after.empty()) {
                MoveCaretDown();
                if (!m_shiftHeld)
                    m_anchor = m_highlightedCaret = -1;
            }
            break;
        case kKeyEnter:
            // Enter goes through the same insertion as other text, as a bare line feed.
            InsertText("\n");
            break;
        default:
            RepeatEditKey(key);
            break;
    }
    // Every repeated key scrolls to where the caret stood at the last frame.
    ScrollToCaret();
}

void CGUIMultiTextBoxView::OnKeyUp(IEventSender* sender, int key) {
    CGUIOwnerView::OnKeyUp(sender, key);
    // Unlike the other key handlers this one does not stop while the IME is busy. It passes that
    // state on, so the release of a held key is not missed.
    ReleaseKey(key, IMEBusy(), !FromScrollbar(sender));
}

}  // namespace partsengine
