#include "parts/widgets/gui_text_box_view.h"
#include "parts/part_tree/int_range.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

#include "foundation/text/sjis_literal.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "main_system/input/input_string.h"
#include "parts/part_tree/clipboard_wrapper.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/part_tree/host_input.h"
#include "parts/part_tree/input_string_wrapper.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/sjis_text.h"
#include "parts/drawing/sprite_engine_wrapper.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_parts_view.h"
#include "parts/widgets/sjis_chars.h"
#include "system_libraries/inputstring/app.h"

namespace partsengine {

namespace {

constexpr int kKeyLeftButton = 1;
constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;
constexpr int kKeyShift = 16;
constexpr int kKeyCtrl = 17;
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;
constexpr int kKeyDelete = 46;
constexpr int kKeyA = 65;
constexpr int kKeyC = 67;
constexpr int kKeyV = 86;
constexpr int kKeyX = 88;

// The number of leading bytes two texts share. An idle focused box measures
// the same text every frame, so the whole text is compared at once first.
std::size_t SharedPrefixLength(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    if (std::memcmp(a.data(), b.data(), n) == 0)
        return n;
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
    : CGUICompositeView(kViewTextBox, part, list, controller, m_textBoxModel) {
    m_singleWidths.fill(-1);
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
    return part ? dynamic_cast<CGUITextBoxView*>(part->MakeTextBoxView()) : nullptr;
}

int CGUITextBoxView::GetCaretPos() const {
    return CountSJISChars(m_before);
}

bool CGUITextBoxView::EditEquals(const std::string& text) const {
    return text.size() == m_before.size() + m_after.size() &&
           text.compare(0, m_before.size(), m_before) == 0 &&
           text.compare(m_before.size(), m_after.size(), m_after) == 0;
}

bool CGUITextBoxView::EditMatches(const std::string& text, std::uint64_t textCount, SMatch& last) const {
    if (last.m_edit == m_editRevision && last.m_text == textCount)
        return true;
    if (!EditEquals(text))
        return false;
    last = {m_editRevision, textCount};
    return true;
}

bool CGUITextBoxView::EditMatchesModel() {
    return EditMatches(m_textBoxModel.GetText(), m_textBoxModel.GetTextRevision(), m_modelMatch);
}

bool CGUITextBoxView::EditMatchesSprite(const CTextSprite& sprite) {
    return EditMatches(sprite.GetText(), sprite.GetTextStamp(), m_spriteMatch);
}

// ---- Measuring -----------------------------------------------------------------

void CGUITextBoxView::CheckWidthCache() {
    chipmunk::CTrelEngine* engine = chipmunk::GetEngine();
    // The style stamp seen last: the style is the one the widths were measured in.
    const std::uint64_t stamp = m_textBoxModel.GetTextPropertyStamp();
    if (engine == m_widthEngine && stamp == m_widthStyleStamp)
        return;
    m_widthStyleStamp = stamp;
    const CCharSpriteProperty& style = m_textBoxModel.GetTextProperty();
    if (engine == m_widthEngine && style.Equals(m_widthStyle))
        return;
    m_widthEngine = engine;
    m_widthStyle = style;
    ++m_widthGeneration;
    m_singleWidths.fill(-1);
    m_doubleWidths.clear();
    m_measured.clear();
    m_prefixWidths.assign(1, 0);
    m_prefixEnds.assign(1, 0);
}

int CGUITextBoxView::CharWidth(std::string_view character) {
    if (!m_widthEngine || character.empty())
        return 0;
    const auto first = static_cast<unsigned char>(character[0]);
    int* slot = nullptr;
    if (character.size() == 1) {
        slot = &m_singleWidths[first];
    } else {
        const int code = first * 256 + static_cast<unsigned char>(character[1]);
        slot = &m_doubleWidths.try_emplace(code, -1).first->second;
    }
    if (*slot < 0) {
        // The engine measures in its current text property: the box's style.
        m_widthStyle.ApplyToSpriteEngine();
        *slot = std::max(0, CSpriteEngineWrapper().GetTextWidth(std::string(character)));
    }
    return *slot;
}

int CGUITextBoxView::MeasureText(const std::string& text) {
    CheckWidthCache();
    if (!m_widthEngine)
        return 0;
    // Reuse the widths of the longest whole-character prefix shared with the
    // text measured last: the caret moves and typing change only the end.
    const std::size_t shared = SharedPrefixLength(text, m_measured);
    // The text measured last, whole: its width is kept.
    if (shared == text.size() && shared == m_measured.size() && !m_prefixEnds.empty() &&
        m_prefixEnds.back() == shared)
        return m_prefixWidths.back();
    const std::size_t k = static_cast<std::size_t>(
        std::upper_bound(m_prefixEnds.begin(), m_prefixEnds.end(), shared) - m_prefixEnds.begin() - 1);
    m_prefixEnds.resize(k + 1);
    m_prefixWidths.resize(k + 1);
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
    CheckWidthCache();
    if (m_caretRevision != m_editRevision || m_caretGeneration != m_widthGeneration) {
        m_caretX = MeasureText(m_before);
        m_caretRevision = m_editRevision;
        m_caretGeneration = m_widthGeneration;
    }
    return m_caretX;
}

int CGUITextBoxView::MouseX() const {
    int x = 0;
    int y = 0;
    if (!GetHostInput().GetCursorPos(x, y))
        x = 0;
    return x;
}

void CGUITextBoxView::PlaceCaretAtX(const std::string& text, int mouseX) {
    CheckWidthCache();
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

void CGUITextBoxView::ClampScroll(int caretX) {
    const std::int64_t inset = m_textBoxModel.GetInset();
    std::int64_t scroll = m_scroll;
    if (scroll + caretX < 0)
        scroll = inset / 2 - caretX;
    if (m_textBoxModel.GetWidth() - inset < caretX + scroll + 1)
        scroll = m_textBoxModel.GetWidth() - inset - caretX - 1;
    if (scroll > 0)
        scroll = 0;
    m_scroll = ClampToInt(scroll);
}

// ---- Editing -------------------------------------------------------------------

void CGUITextBoxView::StoreEdit() {
    if (!EditMatchesModel()) {
        std::string text = Edited();
        TruncateSJISText(m_textBoxModel.GetMaxLength(), text);
        m_textBoxModel.SetText(text);
    }
    m_anchor = -1;
    m_highlightedCaret = -1;
}

void CGUITextBoxView::DeleteRange(int a, int b) {
    const std::string full = Edited();
    const int n = CountSJISChars(full);
    // Both ends inside the text: a position before the start (Backspace at
    // the start asks for -1) deletes nothing.
    if (a != b && a >= 0 && b >= 0 && a <= n && b <= n) {
        const int lo = std::min(a, b);
        const int hi = std::max(a, b);
        const std::size_t from = SJISCharOffset(full, lo);
        const std::size_t to = SJISCharOffset(full, hi);
        EditBefore() = full.substr(0, from);
        EditAfter() = full.substr(to);
        m_scroll = ClampToInt(std::int64_t{m_scroll} + MeasureText(full.substr(from, to - from)));
    }
    StoreEdit();
}

void CGUITextBoxView::InsertText(const std::string& text) {
    if (m_anchor != -1) {
        const int caret = GetCaretPos();
        DeleteRange(std::min(m_anchor, caret), std::max(m_anchor, caret));
    }
    std::string piece = text;
    const std::int64_t have = CountSJISChars(Edited());
    const int limit = m_textBoxModel.GetMaxLength();
    if (CountSJISChars(m_before + piece + m_after) > limit)
        TruncateSJISText(ClampToInt(limit - have), piece);
    EditBefore() += piece;
    StoreEdit();
}

std::string CGUITextBoxView::GetRangeText(int a, int b) const {
    const std::string full = Edited();
    const int n = CountSJISChars(full);
    if (a == b || a < 0 || b < 0 || a > n || b > n)
        return {};
    const std::size_t from = SJISCharOffset(full, std::min(a, b));
    const std::size_t to = SJISCharOffset(full, std::max(a, b));
    return full.substr(from, to - from);
}

void CGUITextBoxView::Copy() {
    if (m_anchor == -1)
        return;
    const int caret = GetCaretPos();
    CClipboardWrapper().SetText(GetRangeText(std::min(m_anchor, caret), std::max(m_anchor, caret)));
}

void CGUITextBoxView::Cut() {
    if (m_anchor == -1)
        return;
    Copy();
    const int caret = GetCaretPos();
    DeleteRange(std::min(m_anchor, caret), std::max(m_anchor, caret));
}

void CGUITextBoxView::Paste() {
    InsertText(CleanPastedText(CClipboardWrapper().GetText()));
}

void CGUITextBoxView::SendTextChanged() {
    GetSubject().NotifyTextChanged();
}

void CGUITextBoxView::ReportEditChange() {
    if (m_reportedMatch != m_editRevision && !EditEquals(m_reported)) {
        m_reported = Edited();
        SendTextChanged();
    }
    m_reportedMatch = m_editRevision;
}

// ---- Input method --------------------------------------------------------------

bool CGUITextBoxView::IMEBusy() const {
    return inputstring::HasCandidates() || inputstring::GetInputState();
}

void CGUITextBoxView::SetIMEFont() {
    const CCharSpriteProperty& style = m_textBoxModel.GetTextProperty();
    const char* face = "ＭＳ ゴシック";
    if (style.m_fontType == 1)
        face = "ＭＳ 明朝";
    else if (style.m_fontType == 256)
        face = "外部フォント";
    CInputStringWrapper().SetFont(style.GetCellSize(), common::SJ(face));
}

void CGUITextBoxView::UpdateIME(int caretX, int caretY) {
    if (!inputstring::GetInputString())
        return;
    inputstring::SetPos(caretX, caretY);
    SetIMEFont();
    TakeTypedText();
}

void CGUITextBoxView::TakeTypedText() {
    if (!m_textBoxModel.IsReadOnly()) {
        const std::string typed = CInputStringWrapper().GetText();
        if (!typed.empty())
            InsertText(typed);
    }
    inputstring::ClearResultText();
}

// ---- The frame -----------------------------------------------------------------

CTextSprite* CGUITextBoxView::GetTextSprite() {
    CGUIComponent* sub = m_inner[kText];
    CGUIView* view = sub ? sub->GetView() : nullptr;
    CLLParts* slots = view ? view->GetLLParts() : nullptr;
    return slots ? slots->GetTextSprite(1) : nullptr;
}

void CGUITextBoxView::CopyAttributes(int index, const SAttributes* attributes, const SCaretPlace* caret) {
    CGUIComponent* sub = m_inner[index];
    if (!sub)
        return;
    CGUIModel& from = m_part->GetModel();
    CGUIModel& to = sub->GetModel();
    auto store = [&to](auto& field, auto value) {
        if (field != value) {
            field = value;
            to.m_changed = true;
        }
    };
    store(to.m_show, caret ? caret->m_shown : attributes != nullptr);
    if (!attributes)
        return;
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
    // Kept below a billion: only the time within the second counts, and an
    // elapsed time from the script may be anything.
    m_blinkTime = static_cast<int>((std::int64_t{m_blinkTime} + elapsed) % 1000000000);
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
    if (!attributes.m_shown) {
        for (int index : {kBackground, kCaret, kText})
            CopyAttributes(index, nullptr);
        ReportEditChange();
        return;
    }
    // A text the script set: the caret goes to the start.
    if (!EditMatchesModel()) {
        EditBefore().clear();
        EditAfter() = m_textBoxModel.GetText();
    }
    // The caret's place and blink before the inner parts take the
    // attributes, so that each of its values is stored once a frame.
    const bool focused = HasFocus();
    SCaretPlace caret{attributes.m_left, attributes.m_top, false};
    int pointX = 0;
    int pointY = 0;
    if (focused) {
        const int caretX = CaretX();
        ClampScroll(caretX);
        // The edges ReadAttributes placed, whole while the float holds them exactly.
        auto edge = [](float placed, auto measure) {
            return std::fabs(placed) < 16777216.0f ? static_cast<int>(placed) : measure();
        };
        const int left = edge(attributes.m_left, [this] { return GetLeft(1); });
        const int top = edge(attributes.m_top, [this] { return GetTop(1); });
        pointX = ClampToInt(std::int64_t{left} + 3 + m_scroll + caretX);
        pointY = ClampToInt(std::int64_t{top} + 3);
        caret = {static_cast<float>(pointX), static_cast<float>(pointY), m_blinkTime % 1000 < 500};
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
        m_givenSpriteStamp = sprite->GetTextStamp();
    }
    if (focused)
        UpdateIME(pointX, pointY);

    if (sprite) {
        if (!EditMatchesSprite(*sprite))
            sprite->SetText(Edited());
        UpdateHighlight(sprite, focused);
        const int inset = m_textBoxModel.GetInset();
        const std::int64_t clipWidth = std::int64_t{m_textBoxModel.GetWidth()} - inset;
        const std::int64_t clipHeight = std::int64_t{m_textBoxModel.GetHeight()} - inset;
        if (m_scroll <= 0 && clipWidth >= 0 && clipHeight >= 0 && m_scroll != INT_MIN)
            sprite->SetClipRect(-m_scroll, 0, static_cast<int>(clipWidth), static_cast<int>(clipHeight));
    }

    if (!EditMatchesModel()) {
        std::string text = Edited();
        TruncateSJISText(m_textBoxModel.GetMaxLength(), text);
        m_textBoxModel.SetText(text);
    }
    ReportEditChange();
}

void CGUITextBoxView::UpdateHighlight(CTextSprite* sprite, bool focused) {
    if (m_anchor == -1 || !focused) {
        if (m_highlightSet) {
            sprite->ClearHighlights();
            m_highlightSet = false;
        }
        return;
    }
    const int caret = GetCaretPos();
    if (caret == m_highlightedCaret)
        return;
    const int lo = std::min(m_anchor, caret);
    const int hi = std::max(m_anchor, caret);
    if (lo != hi) {
        sprite->SetHighlight(lo, hi - lo, m_textBoxModel.GetSelectionR(), m_textBoxModel.GetSelectionG(),
                             m_textBoxModel.GetSelectionB());
        m_highlightSet = true;
    } else {
        sprite->ClearHighlights();
        m_highlightSet = false;
    }
    m_highlightedCaret = caret;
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
    if (width <= 0 || height <= 0)
        return;
    auto construction = [this](int index) -> CConstructionSprite* {
        CGUIComponent* sub = GetSubPart(index);
        CGUIView* view = sub ? sub->MakePartsView() : nullptr;
        CLLParts* slots = view ? view->GetLLParts() : nullptr;
        return slots ? slots->GetConstructionSprite(1) : nullptr;
    };
    if (CConstructionSprite* field = construction(kBackground)) {
        field->ClearSteps();
        const std::string& name = m_textBoxModel.GetBackgroundCGName();
        if (name.empty()) {
            const int fill = m_textBoxModel.IsReadOnly() ? 150 : 255;
            field->AddCreatePixelOnlyStep(width, height);
            field->AddFillStep(0, 0, width, height, fill, fill, fill);
            field->AddRectangleStep(1, 1, width - 2, height - 2, 150, 150, 150);
            field->AddRectangleStep(0, 0, width, height, 100, 100, 100);
        } else {
            CSpriteEngineWrapper engine;
            const int cgWidth = engine.GetCGWidth(name);
            const int cgHeight = engine.GetCGHeight(name);
            field->AddCreateStep(std::max(width, cgWidth), std::max(height, cgHeight));
            // The field stays transparent when the CG cannot be loaded.
            if (cgWidth > 0 && cgHeight > 0)
                field->AddCGPartCopyStep(name, 0, 0, cgWidth, cgHeight, 0, 0, cgWidth, cgHeight, 1);
        }
        field->Build();
    }
    if (CConstructionSprite* bar = construction(kCaret)) {
        bar->ClearSteps();
        const int barHeight = height - m_textBoxModel.GetInset();
        bar->AddCreatePixelOnlyStep(1, barHeight);
        bar->AddFillStep(0, 0, 1, barHeight, 0, 0, 0);
        bar->Build();
    }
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
    for (int index : {kBackground, kText, kCaret}) {
        CGUIComponent* sub = GetSubPart(index);
        if (sub && sub->GetView() && sub->GetModel().m_show && sub->GetModel().m_alpha != 0)
            sub->GetView()->CollectControllers(out);
    }
}

void CGUITextBoxView::AssignZ(std::int32_t& depth) {
    for (int index : {kBackground, kText, kCaret}) {
        CGUIComponent* sub = GetSubPart(index);
        if (sub && sub->GetView() && sub->GetModel().m_show && sub->GetModel().m_alpha != 0)
            sub->GetView()->AssignZ(depth);
    }
}

bool CGUITextBoxView::HitTest(int x, int y, int state) {
    CGUIComponent* sub = GetSubPart(kBackground);
    return sub && sub->GetView() && sub->GetView()->HitTest(x, y, state);
}

// ---- Events --------------------------------------------------------------------

void CGUITextBoxView::OnMouseLeave(IEventSender* sender, int x, int y) {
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
    switch (key) {
        case kKeyLeftButton:
            PlaceCaretAtX(Edited(), MouseX());
            m_blinkTime = 0;
            break;
        case kKeyShift:
            if (m_anchor == -1)
                m_anchor = GetCaretPos();
            m_shiftHeld = true;
            break;
        case kKeyCtrl:
            m_ctrlHeld = true;
            break;
        case kKeyBackspace:
        case kKeyEnter:
        case kKeyLeft:
        case kKeyRight:
        case kKeyDelete:
            // The caret stays on while these are held.
            m_blinkTime = 0;
            break;
        default:
            break;
    }
}

void CGUITextBoxView::OnKeyRepeat(IEventSender* sender, int key) {
    CGUICompositeView::OnKeyRepeat(sender, key);
    if (IMEBusy())
        return;
    const bool readOnly = m_textBoxModel.IsReadOnly();
    switch (key) {
        case kKeyLeft:
            if (!m_before.empty()) {
                const std::string moved = PopLastSJISChar(EditBefore());
                // A lone lead byte before the caret does not move.
                if (moved.empty())
                    break;
                EditAfter().insert(0, moved);
                if (!m_shiftHeld)
                    m_anchor = m_highlightedCaret = -1;
            }
            break;
        case kKeyRight:
            if (!m_after.empty()) {
                EditBefore() += PopFirstSJISChar(EditAfter());
                if (!m_shiftHeld)
                    m_anchor = m_highlightedCaret = -1;
            }
            break;
        case kKeyBackspace:
            if (readOnly)
                break;
            if (m_anchor != -1) {
                DeleteRange(m_anchor, GetCaretPos());
            } else if (!EndsInLoneSJISLead(m_before)) {
                const int caret = GetCaretPos();
                DeleteRange(caret, caret - 1);
            }
            break;
        case kKeyDelete:
            if (readOnly)
                break;
            if (m_anchor != -1) {
                DeleteRange(m_anchor, GetCaretPos());
            } else {
                const int caret = GetCaretPos();
                DeleteRange(caret, caret + 1);
            }
            break;
        case kKeyC:
            if (m_ctrlHeld)
                Copy();
            break;
        case kKeyX:
            if (m_ctrlHeld && !readOnly)
                Cut();
            break;
        case kKeyV:
            if (m_ctrlHeld && !readOnly)
                Paste();
            break;
        case kKeyA:
            if (m_ctrlHeld) {
                m_anchor = 0;
                EditBefore() += m_after;
                EditAfter().clear();
                // Drawn anew even when the caret was already at the end.
                m_highlightedCaret = -1;
                m_textBoxModel.SetText(m_before);
            }
            break;
        default:
            break;
    }
}

void CGUITextBoxView::OnKeyUp(IEventSender* sender, int key) {
    CGUICompositeView::OnKeyUp(sender, key);
    if (IMEBusy()) {
        if (key == kKeyShift)
            m_shiftHeld = false;
        return;
    }
    switch (key) {
        case kKeyLeftButton:
            if (GetCaretPos() == m_anchor)
                m_anchor = m_highlightedCaret = -1;
            break;
        case kKeyShift:
            if (GetCaretPos() == m_anchor)
                m_anchor = m_highlightedCaret = -1;
            m_shiftHeld = false;
            break;
        case kKeyCtrl:
            m_ctrlHeld = false;
            break;
        default:
            break;
    }
}

void CGUITextBoxView::OnFocusIn(IEventSender* sender) {
    CGUICompositeView::OnFocusIn(sender);
    m_blinkTime = 0;
    inputstring::Begin();
    inputstring::OpenIME();
}

void CGUITextBoxView::OnFocusOut(IEventSender* sender) {
    CGUICompositeView::OnFocusOut(sender);
    SendTextChanged();
    inputstring::CloseIME();
    inputstring::End();
    m_anchor = m_highlightedCaret = -1;
    m_shiftHeld = m_ctrlHeld = false;
}

}  // namespace partsengine
