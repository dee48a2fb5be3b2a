/*
 * Runs a one-line text field made of three inner parts: the field picture, the caret bar and the
 * text. Mouse and key handlers work on the edit state, the text before and after the caret and the
 * selection anchor, and the next Sync makes it visible. Each frame Update advances the blink and
 * calls Sync, which takes in a text set by script, finds the caret from measured widths, scrolls
 * it into view, hands attributes, style and text to the inner parts, and stores the edit back to
 * the model. Pixel widths are cached and dropped together when the character widths change.
 */
#include "parts/widgets/gui_text_box_view.h"
#include "parts/part_tree/int_range.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

#include "parts/sprites/construction_sprite.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/sjis_text.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_parts_view.h"
#include "parts/widgets/sjis_chars.h"

namespace partsengine {

namespace {

// The number of leading bytes two texts share. An idle focused box measures
// the same text every frame, so the whole text is compared at once first.
std::size_t SharedPrefixLength(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    if (std::memcmp(a.data(), b.data(), n) == 0)
        return n;
    // Whole blocks are skipped first, then single bytes: texts that differ first at byte 150 pass
    // two blocks to 128 and then 22 bytes. The result may fall inside a two-byte character, so the
    // caller has to step back to a character boundary.
    constexpr std::size_t kBlock = 64;
    std::size_t i = 0;
    while (i + kBlock <= n && std::memcmp(a.data() + i, b.data() + i, kBlock) == 0)
        i += kBlock;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

}  // namespace

CGUITextBoxView::CGUITextBoxView(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller)
    : CGUICompositeView(kViewTextBox, part, list, controller, m_textBoxModel),
      // The one-line box edits by the default rules.
      CGUITextEditor(m_textBoxModel, {}) {
    // The inner parts are looked up once, after Construct, and kept in m_inner, so the per-frame
    // code in Update and CopyAttributes needs no search. An entry may be null and is tested before
    // use.
    Construct(3);
    for (int index : {kBackground, kCaret, kText})
        m_inner[index] = GetSubPart(index);
}

void CGUITextBoxView::Register() {
    CGUIViewFactory::Register(kViewTextBox,
                              [](CGUIComponent* part, CGUIComponentList* list, CGUIController* controller) {
                                  return static_cast<CGUIView*>(new CGUITextBoxView(part, list, controller));
                              });
}

CGUITextBoxView* GetTextBoxView(CGUIComponent* part) {
    // Null without a part, and also when the view that comes back is not a text box.
    return part ? dynamic_cast<CGUITextBoxView*>(part->MakeTextBoxView()) : nullptr;
}

// ---- Measuring -----------------------------------------------------------------

void CGUITextBoxView::CheckWidthCache() {
    if (!CheckWidths())
        return;
    // The new generation makes CaretX measure again even though the text is the same. Both prefix
    // lists restart with a single 0, the empty prefix, which MeasureText relies on as its lowest
    // starting point.
    ++m_widthGeneration;
    m_measured.clear();
    m_prefixWidths.assign(1, 0);
    m_prefixEnds.assign(1, 0);
}

int CGUITextBoxView::MeasureText(const std::string& text) {
    CheckWidthCache();
    if (!HasWidthEngine())
        return 0;
    // Reuse the widths of the longest whole-character prefix shared with the
    // text measured last: the caret moves and typing change only the end.
    const std::size_t shared = SharedPrefixLength(text, m_measured);
    // The text measured last, whole: its width is kept.
    if (shared == text.size() && shared == m_measured.size() && !m_prefixEnds.empty() &&
        m_prefixEnds.back() == shared)
        return m_prefixWidths.back();
    // Finds the last character boundary at or before the shared length. With ends 0, 1, 3, 5 and 4
    // shared bytes, k is 2, so measuring resumes at byte 3, the start of the character whose
    // second byte differs.
    const std::size_t k = static_cast<std::size_t>(
        std::upper_bound(m_prefixEnds.begin(), m_prefixEnds.end(), shared) - m_prefixEnds.begin() - 1);
    // The two lists run in parallel, an end and the width up to it, so they must be cut and
    // extended together.
    m_prefixEnds.resize(k + 1);
    m_prefixWidths.resize(k + 1);
    // Summed in 64 bits and clamped when stored, so a very long text cannot overflow the int
    // widths.
    std::int64_t total = m_prefixWidths[k];
    for (std::size_t i = m_prefixEnds[k]; i < text.size();) {
        const std::size_t length = SJISCharLength(text, i);
        total += CharWidth(std::string_view(text).substr(i, length));
        i += length;
        // A lone lead byte at the end may become a whole character later.
        if (!(length == 1 && IsSjisLeadByte(static_cast<unsigned char>(text[i - 1])))) {
            m_prefixEnds.push_back(i);
            m_prefixWidths.push_back(ClampToInt(total));
        }
    }
    m_measured = text;
    return ClampToInt(total);
}

int CGUITextBoxView::CaretX() {
    // Has to come before the comparison, since it may raise the generation that the comparison
    // looks at.
    CheckWidthCache();
    // Measures again only after an edit or a change of widths; an idle box returns the stored
    // value.
    if (m_caretRevision != GetEditRevision() || m_caretGeneration != m_widthGeneration) {
        m_caretX = MeasureText(m_before);
        m_caretRevision = GetEditRevision();
        m_caretGeneration = m_widthGeneration;
    }
    return m_caretX;
}

int CGUITextBoxView::MouseX() const {
    int x = 0;
    int y = 0;
    CursorPos(x, y);
    return x;
}

// Splits the text at the mouse, filling the before and after halves. A character is passed once
// the mouse is more than a quarter cell beyond its left edge. With a cell size of 24, no scroll
// and a first character 24 wide, x = 6 puts the caret before it and x = 7 after it. A point beyond
// the end leaves everything in the before half.
void CGUITextBoxView::PlaceCaretAtX(const std::string& text, int mouseX) {
    CheckWidthCache();
    // Turns the mouse position into one relative to the text area, which starts 3 pixels inside
    // the box; the scroll is counted in edge instead.
    const int x = ClampToInt(std::int64_t{mouseX} - 3 - GetLeft(1));
    const int quarter = m_textBoxModel.GetTextProperty().GetCellSize() / 4;
    EditBefore().clear();
    EditAfter().clear();
    std::int64_t edge = m_scroll;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SJISCharLength(text, i);
        if (x <= edge + quarter) {
            EditAfter() = text.substr(i);
            return;
        }
        EditBefore().append(text, i, length);
        edge += CharWidth(std::string_view(text).substr(i, length));
        i += length;
    }
}

// Moves the scroll, which is 0 or negative, just far enough to show the caret. A caret off the
// left side comes back 3 pixels in. Off the right side, with width 200, inset 6 and caretX 300,
// the scroll becomes -107, so the caret stands at 193, the last of the 194 visible pixels.
void CGUITextBoxView::ClampScroll(int caretX) {
    const std::int64_t inset = m_textBoxModel.GetInset();
    std::int64_t scroll = m_scroll;
    if (scroll + caretX < 0)
        scroll = inset / 2 - caretX;
    if (m_textBoxModel.GetWidth() - inset < caretX + scroll + 1)
        scroll = m_textBoxModel.GetWidth() - inset - caretX - 1;
    // Text never starts to the right of its area; this also undoes the left-side step when the
    // caret is near the start, as caretX 0 would give 3.
    if (scroll > 0)
        scroll = 0;
    m_scroll = ClampToInt(scroll);
}

// ---- Editing -------------------------------------------------------------------

void CGUITextBoxView::OnRangeDeleted(const std::string& removed) {
    // Shifts the scroll by the width taken out, so a caret that stood after the removed text keeps
    // its place on screen: scroll -100 less 40 pixels of text becomes -60. A result above 0 is
    // brought back by ClampScroll in the next focused Sync.
    m_scroll = ClampToInt(std::int64_t{m_scroll} + MeasureText(removed));
}

void CGUITextBoxView::SendTextChanged() {
    // Sent for Enter and for loss of focus, without checking whether the text differs.
    GetSubject().NotifyTextChanged();
}

// ---- The frame -----------------------------------------------------------------

void CGUITextBoxView::CopyAttributes(int index, const SAttributes* attributes, const SCaretPlace* caret) {
    CGUIComponent* sub = m_inner[index];
    if (!sub)
        return;
    CGUIModel& from = m_part->GetModel();
    CGUIModel& to = sub->GetModel();
    // Marks the inner part changed only when a value really differs, so a still frame does not
    // flag it.
    auto store = [&to](auto& field, auto value) {
        if (field != value) {
            field = value;
            to.m_changed = true;
        }
    };
    // Without attributes the part is just hidden and its other values stay as they were. The caret
    // follows its own shown flag, which carries focus and blink.
    store(to.m_show, caret ? caret->m_shown : attributes != nullptr);
    if (!attributes)
        return;
    // The text alone is moved in by half the inset, 3 pixels; the caret arrives with its place
    // already worked out, and the background fills the box.
    const float inside = index == kText ? static_cast<float>(m_textBoxModel.GetInset() / 2) : 0.0f;
    store(to.m_x, caret ? caret->m_x : attributes->m_left + inside);
    store(to.m_y, caret ? caret->m_y : attributes->m_top + inside);
    store(to.m_conditionalShow, from.m_conditionalShow);
    // The setters keep values in range: one held already is the one a setter
    // would store, so an unchanged frame calls none of them.
    if (to.m_alphaClipper != attributes->m_clipper)
        sub->SetAlphaClipper(attributes->m_clipper);
    if (to.m_alpha != attributes->m_alpha)
        sub->SetAlpha(attributes->m_alpha);
    const std::int32_t* add = attributes->m_add;
    if (add[0] != to.m_addColor[0] || add[1] != to.m_addColor[1] || add[2] != to.m_addColor[2])
        to.SetAddColor(add[0], add[1], add[2]);
    const std::int32_t* multiply = attributes->m_multiply;
    if (multiply[0] != to.m_multiplyColor[0] || multiply[1] != to.m_multiplyColor[1] ||
        multiply[2] != to.m_multiplyColor[2])
        to.SetMultiplyColor(multiply[0], multiply[1], multiply[2]);
    store(to.m_drawFilter, from.m_drawFilter);
    store(to.m_smoothing, from.m_smoothing);
    store(to.m_textureFlag, from.m_textureFlag);
    store(to.m_speedFactor, from.m_speedFactor);
    // Only the field takes input: the caret and the text let the mouse
    // through to it, so the focus never moves between the box's own parts.
    // Which a parts view answers with its input switch (no cast each frame).
    if (CGUIView* view = sub->GetView())
        view->SetClickEnabled(index == kBackground);
}

void CGUITextBoxView::Update(int elapsed, bool fast, bool conditionSwitch) {
    if (!m_part)
        return;
    // The blink moves on before Sync reads it, and Sync runs before the inner parts update, so
    // they work with this frame's values.
    AdvanceBlink(elapsed);
    Sync(conditionSwitch);
    for (int index : {kBackground, kCaret, kText})
        if (CGUIComponent* sub = m_inner[index])
            sub->Update(elapsed, fast, conditionSwitch);
    if (!m_firstUpdateDone) {
        m_firstUpdateDone = true;
        GetSubject().Notify(&IEventObserver::OnFirstUpdate);
    }
}

void CGUITextBoxView::Sync(bool conditionSwitch) {
    // One walk up the tree for the totals of all three inner parts.
    SAttributes attributes;
    ReadAttributes(attributes, conditionSwitch);
    // A hidden box stops here: a text set by script meanwhile is taken in, and the scroll
    // adjusted, only once the box is shown again.
    if (!attributes.m_shown) {
        for (int index : {kBackground, kCaret, kText})
            CopyAttributes(index, nullptr);
        ReportEditChange();
        return;
    }
    // A text the script set: the caret goes to the start.
    TakeModelText();
    // The caret's place and blink before the inner parts take the
    // attributes, so that each of its values is stored once a frame.
    const bool focused = HasFocus();
    SCaretPlace caret{attributes.m_left, attributes.m_top, false};
    int pointX = 0;
    int pointY = 0;
    if (focused) {
        // Measured after TakeModelText, which may have moved the caret, and before the caret's
        // place is worked out, because ClampScroll can change m_scroll.
        const int caretX = CaretX();
        ClampScroll(caretX);
        // The edges ReadAttributes placed, whole while the float holds them exactly.
        auto edge = [](float placed, auto measure) {
            return std::fabs(placed) < 16777216.0f ? static_cast<int>(placed) : measure();
        };
        const int left = edge(attributes.m_left, [this] { return GetLeft(1); });
        const int top = edge(attributes.m_top, [this] { return GetTop(1); });
        // For a box at left 100 with scroll -107 and caretX 300 this gives 296, so the one-pixel
        // bar ends exactly 3 pixels inside the right edge at 300.
        pointX = ClampToInt(std::int64_t{left} + 3 + m_scroll + caretX);
        pointY = ClampToInt(std::int64_t{top} + 3);
        caret = {static_cast<float>(pointX), static_cast<float>(pointY), CaretBlinkOn()};
    }
    CopyAttributes(kBackground, &attributes);
    CopyAttributes(kCaret, &attributes, &caret);
    CopyAttributes(kText, &attributes);
    CTextSprite* sprite = GetTextSprite();
    // A restyle gives the sprite a new text stamp: with both stamps as they
    // were after the last call, the sprite holds the box's style already.
    if (sprite && (m_givenStyleStamp != m_textBoxModel.GetTextPropertyStamp() ||
                   m_givenSpriteStamp != sprite->GetTextStamp())) {
        sprite->SetCharSpriteProperty(m_textBoxModel.GetTextProperty());
        m_givenStyleStamp = m_textBoxModel.GetTextPropertyStamp();
        // Read after the restyle, since the call itself changes the sprite's stamp; the earlier
        // value would cause a restyle on every frame.
        m_givenSpriteStamp = sprite->GetTextStamp();
    }
    if (focused)
        UpdateIME(pointX, pointY);

    if (sprite) {
        // The text goes in before the highlight, so the highlight is applied to the text now
        // shown.
        if (!EditMatchesSprite(*sprite))
            sprite->SetText(Edited());
        UpdateHighlight(sprite, focused);
        const int inset = m_textBoxModel.GetInset();
        const std::int64_t clipWidth = std::int64_t{m_textBoxModel.GetWidth()} - inset;
        const std::int64_t clipHeight = std::int64_t{m_textBoxModel.GetHeight()} - inset;
        // The clip window starts as far into the text as it is scrolled: -107 gives a left side of
        // 107, and a 200 by 30 box a window of 194 by 24. INT_MIN is left out because it has no
        // positive int counterpart. When the test fails the sprite keeps its previous clip.
        if (m_scroll <= 0 && clipWidth >= 0 && clipHeight >= 0 && m_scroll != INT_MIN)
            sprite->SetClipRect(-m_scroll, 0, static_cast<int>(clipWidth), static_cast<int>(clipHeight));
    }

    StoreToModel();
    ReportEditChange();
}

// ---- Pictures ------------------------------------------------------------------

void CGUITextBoxView::Rebuild() {
    m_width = m_textBoxModel.GetWidth();
    m_height = m_textBoxModel.GetHeight();
    for (int index : {kCaret, kText}) {
        CGUIComponent* sub = GetSubPart(index);
        if (auto* view = sub ? dynamic_cast<CGUIPartsView*>(sub->MakePartsView()) : nullptr)
            view->GetModel().SetPassThrough(true);
    }
    const int width = m_width;
    const int height = m_height;
    // An empty size draws nothing, so the pictures made earlier stay.
    if (width <= 0 || height <= 0)
        return;
    // Yields null as soon as one step is missing, and the drawing below then skips that picture.
    auto construction = [this](int index) -> CConstructionSprite* {
        CGUIComponent* sub = GetSubPart(index);
        CGUIView* view = sub ? sub->MakePartsView() : nullptr;
        CLLParts* slots = view ? view->GetLLParts() : nullptr;
        return slots ? slots->GetConstructionSprite(1) : nullptr;
    };
    if (CConstructionSprite* field = construction(kBackground))
        DrawField(*field, m_textBoxModel.GetBackgroundCGName(), width, height,
                  m_textBoxModel.IsReadOnly() ? 150 : 255);
    if (CConstructionSprite* bar = construction(kCaret))
        DrawCaretBar(*bar, 1, height - m_textBoxModel.GetInset());
}

bool CGUITextBoxView::SaveModel(fileimage::CFileImageMaker& writer) {
    m_textBoxModel.Save(writer);
    return true;
}

bool CGUITextBoxView::LoadModel(fileimage::CFileImageAnalyser& reader) {
    return m_textBoxModel.Load(reader);
}

// ---- Inner parts ---------------------------------------------------------------

void CGUITextBoxView::CollectControllers(std::vector<CPartsController*>& out) {
    // Background, text, caret is the same order and the same filter as in AssignZ; keep the two in
    // step. Parts that are hidden or fully transparent are left out.
    for (int index : {kBackground, kText, kCaret}) {
        CGUIComponent* sub = GetSubPart(index);
        if (sub && sub->GetView() && sub->GetModel().m_show && sub->GetModel().m_alpha != 0)
            sub->GetView()->CollectControllers(out);
    }
}

void CGUITextBoxView::AssignZ(std::int32_t& depth) {
    // One depth counter is handed through the parts in turn, so this order decides how they stack.
    for (int index : {kBackground, kText, kCaret}) {
        CGUIComponent* sub = GetSubPart(index);
        if (sub && sub->GetView() && sub->GetModel().m_show && sub->GetModel().m_alpha != 0)
            sub->GetView()->AssignZ(depth);
    }
}

bool CGUITextBoxView::HitTest(int x, int y, int state) {
    // Only the field counts as a hit; the caret and the text are not asked.
    CGUIComponent* sub = GetSubPart(kBackground);
    return sub && sub->GetView() && sub->GetView()->HitTest(x, y, state);
}

// ---- Events --------------------------------------------------------------------

void CGUITextBoxView::OnMouseLeave(IEventSender* sender, int x, int y) {
    // Set before the base handler runs, so whatever that handler calls already finds the new
    // state.
    m_hovered = false;
    CGUICompositeView::OnMouseLeave(sender, x, y);
}

void CGUITextBoxView::OnMouseOver(IEventSender* sender, int x, int y, int hoverTime) {
    m_hovered = true;
    CGUICompositeView::OnMouseOver(sender, x, y, hoverTime);
}

void CGUITextBoxView::OnKeyDown(IEventSender* sender, int key) {
    CGUICompositeView::OnKeyDown(sender, key);
    if (IMEBusy())
        return;
    // A plain click puts caret and anchor at the same spot, which starts an empty selection. With
    // shift held the anchor stays, and OnKeyPressing moves the caret away from it, extending the
    // selection.
    if (key == kKeyLeftButton && !m_shiftHeld) {
        PlaceCaretAtX(Edited(), MouseX());
        m_anchor = GetCaretPos();
    } else if (key == kKeyEnter) {
        SendTextChanged();
    }
}

void CGUITextBoxView::OnKeyPressing(IEventSender* sender, int key) {
    CGUICompositeView::OnKeyPressing(sender, key);
    if (IMEBusy())
        return;
    if (key == kKeyLeftButton) {
        // Moves only the caret, not the anchor, so dragging with the button held selects text; the
        // blink restarts each time.
        PlaceCaretAtX(Edited(), MouseX());
        m_blinkTime = 0;
        return;
    }
    HoldKey(key);
}

void CGUITextBoxView::OnKeyRepeat(IEventSender* sender, int key) {
    CGUICompositeView::OnKeyRepeat(sender, key);
    if (IMEBusy())
        return;
    RepeatEditKey(key);
}

void CGUITextBoxView::OnKeyUp(IEventSender* sender, int key) {
    CGUICompositeView::OnKeyUp(sender, key);
    // Unlike the other key handlers this one does not return while the IME is busy: the release is
    // still passed on, with that state as an argument.
    ReleaseKey(key, IMEBusy(), true);
}

void CGUITextBoxView::OnFocusIn(IEventSender* sender) {
    CGUICompositeView::OnFocusIn(sender);
    StartInput();
}

void CGUITextBoxView::OnFocusOut(IEventSender* sender) {
    CGUICompositeView::OnFocusOut(sender);
    // Observers are told before the input ends.
    SendTextChanged();
    EndInput();
}

}  // namespace partsengine
