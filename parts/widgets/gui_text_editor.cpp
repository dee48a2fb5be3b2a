/*
 * Edits text held as two strings, the part before the caret and the part after it, so moving the
 * caret means moving characters from one to the other. Keys, clipboard and input method change
 * this buffer, and most changes end in StoreEdit, which writes the joined text to the model and
 * drops the selection. A selection runs from m_anchor to the caret, with -1 for none. Edit and
 * text counts let the comparisons with model, sprite and last announced text be skipped while
 * nothing has changed. The remaining code measures characters, draws the field and caret pictures
 * and feeds the input method.
 */
#include "parts/widgets/gui_text_editor.h"
#include "parts/part_tree/int_range.h"

#include <algorithm>

#include "foundation/text/sjis_literal.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "main_system/input/input_string.h"
#include "parts/part_tree/clipboard_wrapper.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/host_input.h"
#include "parts/part_tree/input_string_wrapper.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/drawing/sprite_engine_wrapper.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_plain_cg.h"
#include "parts/widgets/sjis_chars.h"
#include "system_libraries/inputstring/app.h"

namespace partsengine {

namespace {

// Each side must lie between 1 and kMaxSide, so zero and negative sizes are refused too.
bool SurfaceFits(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= CGUIPlainCG::kMaxSide && height <= CGUIPlainCG::kMaxSide;
}

}  // namespace

// ---- Widths --------------------------------------------------------------------

bool CTextWidths::Check(const CCharSpriteProperty& style, std::uint64_t styleStamp) {
    chipmunk::CTrelEngine* engine = chipmunk::GetEngine();
    // Cheapest test first: an equal stamp means an equal style. The engine is compared as well,
    // because the widths were measured with it.
    if (m_checked && engine == m_engine && styleStamp == m_styleStamp)
        return false;
    m_styleStamp = styleStamp;
    // A new stamp may still carry an equal style. The widths then stay valid, and the stamp stored
    // above makes the next check quick.
    if (m_checked && engine == m_engine && style.Equals(m_style))
        return false;
    m_checked = true;
    m_engine = engine;
    m_style = style;
    // -1 marks a width not yet measured; CharWidth fills it on first use.
    m_single.fill(-1);
    m_double.clear();
    return true;
}

// Takes one character of one or two bytes and measures it at most once per style and engine.
// Before the first Check there is no engine, and the width is 0.
int CTextWidths::CharWidth(std::string_view character) {
    if (!m_engine || character.empty())
        return 0;
    const auto first = static_cast<unsigned char>(character[0]);
    int* slot = nullptr;
    if (character.size() == 1) {
        slot = &m_single[first];
    } else {
        // The two bytes form the key: 0x82 0xA0 gives 130 * 256 + 160 = 33440. try_emplace leaves
        // a width already stored untouched.
        const int code = first * 256 + static_cast<unsigned char>(character[1]);
        slot = &m_double.try_emplace(code, -1).first->second;
    }
    if (*slot < 0) {
        // The engine measures in its current text property: the box's style.
        m_style.ApplyToSpriteEngine();
        *slot = std::max(0, CSpriteEngineWrapper().GetTextWidth(std::string(character)));
    }
    return *slot;
}

// ---- The buffer ----------------------------------------------------------------

int CGUITextEditor::GetCaretPos() const {
    return CountSJISChars(m_before);
}

bool CGUITextEditor::EditEquals(const std::string& text) const {
    // Compares both halves in place without joining them. The size test must come first: it
    // ensures that m_before.size() is a valid offset into text.
    return text.size() == m_before.size() + m_after.size() &&
           text.compare(0, m_before.size(), m_before) == 0 &&
           text.compare(m_before.size(), m_after.size(), m_after) == 0;
}

bool CGUITextEditor::EditMatches(const std::string& text, std::uint64_t textCount, SMatch& last) const {
    // A pair of counts that matched once still matches, as neither side has changed since.
    // Mismatches are not remembered, so they are compared again.
    if (last.m_edit == m_editRevision && last.m_text == textCount)
        return true;
    if (!EditEquals(text))
        return false;
    last = {m_editRevision, textCount};
    return true;
}

bool CGUITextEditor::EditMatchesModel() {
    return EditMatches(m_model.GetText(), m_model.GetTextRevision(), m_modelMatch);
}

bool CGUITextEditor::EditMatchesSprite(const CTextSprite& sprite) {
    return EditMatches(sprite.GetText(), sprite.GetTextStamp(), m_spriteMatch);
}

void CGUITextEditor::TakeModelText() {
    if (!EditMatchesModel()) {
        // A different model text puts the caret at the start, with everything after it. While the
        // texts agree, the buffer and its caret are left alone.
        EditBefore().clear();
        EditAfter() = m_model.GetText();
    }
}

void CGUITextEditor::StoreToModel() {
    if (!EditMatchesModel()) {
        std::string text = Edited();
        // The cut is made on the joined copy; the two halves of the buffer are not changed here.
        TruncateSJISText(m_model.GetMaxLength(), text);
        m_model.SetText(text);
    }
}

void CGUITextEditor::StoreEdit() {
    StoreToModel();
    m_anchor = -1;
    // Forgets the caret last highlighted, so that a later selection ending at the same position is
    // drawn again.
    m_highlightedCaret = -1;
}

void CGUITextEditor::ReportEditChange() {
    // Announces by content, not by edit: typing "a" and deleting it again before this call raises
    // the edit count but sends nothing.
    if (m_reportedMatch != m_editRevision && !EditEquals(m_reported)) {
        // Stored before sending, so m_reported already holds the new text while SendTextChanged
        // runs.
        m_reported = Edited();
        SendTextChanged();
    }
    m_reportedMatch = m_editRevision;
}

void CGUITextEditor::SelectAll() {
    m_anchor = 0;
    // The tail must be appended before it is cleared. The caret thus lands at the end and the
    // selection covers the whole text from 0.
    EditBefore() += m_after;
    EditAfter().clear();
    // Drawn anew even when the caret was already at the end.
    m_highlightedCaret = -1;
    m_model.SetText(m_before);
}

// ---- Editing -------------------------------------------------------------------

void CGUITextEditor::DeleteRange(int a, int b) {
    // Takes character positions in either order and leaves the caret at the lower one. With
    // "abcd", the range 2 to 1 leaves "a" before the caret and "cd" after it. The joined copy is
    // needed because both halves are overwritten below.
    const std::string full = Edited();
    const int n = CountSJISChars(full);
    // Both ends inside the text: a position before the start (Backspace at
    // the start asks for -1) deletes nothing.
    if (a != b && a >= 0 && b >= 0 && a <= n && b <= n) {
        const std::size_t from = SJISCharOffset(full, std::min(a, b));
        const std::size_t to = SJISCharOffset(full, std::max(a, b));
        EditBefore() = full.substr(0, from);
        EditAfter() = full.substr(to);
        OnRangeDeleted(full.substr(from, to - from));
    }
    // Runs even when nothing was deleted, so the selection ends in that case too.
    StoreEdit();
}

void CGUITextEditor::InsertText(const std::string& text) {
    // The selection is replaced by the new text, and it goes first so that its characters do not
    // count against the limit. This happens for an empty text as well.
    if (m_anchor != -1) {
        const int caret = GetCaretPos();
        DeleteRange(std::min(m_anchor, caret), std::max(m_anchor, caret));
    }
    std::string piece = text;
    const std::int64_t limit = m_model.GetMaxLength();
    std::int64_t have = 0;
    bool over = false;
    // The two ways of counting can differ when m_before ends in a lone lead byte, which pairs with
    // the next byte once the parts are joined.
    if (m_rules.m_countSidesApart) {
        have = CountSJISChars(m_before) + std::int64_t{CountSJISChars(m_after)};
        over = have + CountSJISChars(piece) > limit;
    } else {
        have = CountSJISChars(Edited());
        over = CountSJISChars(m_before + piece + m_after) > limit;
    }
    if (over)
        TruncateSJISText(ClampToInt(limit - have), piece);
    EditBefore() += piece;
    StoreEdit();
}

std::string CGUITextEditor::GetRangeText(int a, int b) const {
    const std::string full = Edited();
    const int n = CountSJISChars(full);
    // Same bounds as DeleteRange, so a range that would delete nothing also yields no text.
    if (a == b || a < 0 || b < 0 || a > n || b > n)
        return {};
    const std::size_t from = SJISCharOffset(full, std::min(a, b));
    const std::size_t to = SJISCharOffset(full, std::max(a, b));
    return full.substr(from, to - from);
}

std::string CGUITextEditor::ToClipboard(std::string_view text) const {
    return std::string(text);
}

std::string CGUITextEditor::FromClipboard(std::string_view text) const {
    return CleanPastedText(text);
}

void CGUITextEditor::Copy() {
    if (m_anchor == -1)
        return;
    // A range that is not empty has at least one byte.
    const std::string range = GetRangeText(m_anchor, GetCaretPos());
    if (range.empty() && !m_rules.m_copyEmptySelection)
        return;
    CClipboardWrapper().SetText(ToClipboard(range));
}

void CGUITextEditor::Cut() {
    if (m_anchor == -1)
        return;
    // Copying must come first, because DeleteRange removes the text and resets m_anchor.
    Copy();
    DeleteRange(m_anchor, GetCaretPos());
}

void CGUITextEditor::Paste() {
    InsertText(FromClipboard(CClipboardWrapper().GetText()));
}

// ---- The frame -----------------------------------------------------------------

void CGUITextEditor::AdvanceBlink(int elapsed) {
    // Added in 64 bits so that the sum cannot overflow, then wrapped: 999999990 + 20 becomes 10.
    m_blinkTime = static_cast<int>((std::int64_t{m_blinkTime} + elapsed) % 1000000000);
    // The remainder keeps the sign of a negative sum; under this rule -5 becomes 999999995.
    if (m_rules.m_blinkNonNegative && m_blinkTime < 0)
        m_blinkTime += 1000000000;
}

void CGUITextEditor::UpdateHighlight(CTextSprite* sprite, bool focused) {
    if (m_anchor == -1 || !focused) {
        // Clears once, when the selection or the focus goes, and not again on later calls.
        if (m_highlightSet) {
            sprite->ClearHighlights();
            m_highlightSet = false;
        }
        return;
    }
    const int caret = GetCaretPos();
    // Skips work while the caret stands where it was last drawn. A change of anchor alone
    // therefore shows only once m_highlightedCaret is back at -1.
    if (caret == m_highlightedCaret)
        return;
    const int lo = std::min(m_anchor, caret);
    const int hi = std::max(m_anchor, caret);
    if (lo != hi) {
        // The sprite takes a start and a length: anchor 5 and caret 2 give start 2, length 3.
        sprite->SetHighlight(lo, hi - lo, m_model.GetSelectionR(), m_model.GetSelectionG(),
                             m_model.GetSelectionB());
        m_highlightSet = true;
    } else {
        sprite->ClearHighlights();
        m_highlightSet = false;
    }
    m_highlightedCaret = caret;
}

CTextSprite* CGUITextEditor::TextSpriteOf(CGUIComponent* sub) {
    CGUIView* view = sub ? sub->GetView() : nullptr;
    CLLParts* slots = view ? view->GetLLParts() : nullptr;
    return slots ? slots->GetTextSprite(1) : nullptr;
}

void CGUITextEditor::CursorPos(int& x, int& y) {
    // Without a cursor position both coordinates become 0, so callers do not read unset values.
    if (!GetHostInput().GetCursorPos(x, y))
        x = y = 0;
}

// ---- Pictures ------------------------------------------------------------------

bool CGUITextEditor::AddFilledSurface(CConstructionSprite& sprite, int width, int height, int grey) const {
    // Without the check, the steps are added for whatever size is given. With it, a size that does
    // not fit adds no step and returns false.
    if (!m_rules.m_checkedSurfaces) {
        sprite.AddCreatePixelOnlyStep(width, height);
        sprite.AddFillStep(0, 0, width, height, grey, grey, grey);
        return true;
    }
    if (!SurfaceFits(width, height))
        return false;
    sprite.AddCreateStep(width, height);
    sprite.AddFillWithAlphaStep(0, 0, width, height, grey, grey, grey, 255);
    return true;
}

void CGUITextEditor::DrawField(CConstructionSprite& sprite, const std::string& cgName, int width, int height,
                               int fill) const {
    sprite.ClearSteps();
    if (cgName.empty()) {
        if (AddFilledSurface(sprite, width, height, fill)) {
            // The lighter inner frame lies one pixel inside the darker outer one: a field of 100
            // by 20 gets an inner frame of 98 by 18 at (1, 1).
            sprite.AddRectangleStep(1, 1, width - 2, height - 2, 150, 150, 150);
            sprite.AddRectangleStep(0, 0, width, height, 100, 100, 100);
        }
    } else {
        CSpriteEngineWrapper engine;
        const int cgWidth = engine.GetCGWidth(cgName);
        const int cgHeight = engine.GetCGHeight(cgName);
        // The surface covers both field and CG, so neither is cut off: a 200 by 20 field with a
        // 180 by 30 CG gives 200 by 30.
        const int surfaceWidth = std::max(width, cgWidth);
        const int surfaceHeight = std::max(height, cgHeight);
        if (!m_rules.m_checkedSurfaces || SurfaceFits(surfaceWidth, surfaceHeight)) {
            sprite.AddCreateStep(surfaceWidth, surfaceHeight);
            // The field stays transparent when the CG cannot be loaded.
            if (cgWidth > 0 && cgHeight > 0)
                sprite.AddCGPartCopyStep(cgName, 0, 0, cgWidth, cgHeight, 0, 0, cgWidth, cgHeight, 1);
        }
    }
    sprite.Build();
}

void CGUITextEditor::DrawCaretBar(CConstructionSprite& sprite, int width, int height) const {
    sprite.ClearSteps();
    AddFilledSurface(sprite, width, height, 0);
    sprite.Build();
}

// ---- Input method --------------------------------------------------------------

bool CGUITextEditor::IMEComposing() {
    return inputstring::HasCandidates() || inputstring::GetInputState();
}

void CGUITextEditor::StartInput() {
    // Restarts the blink clock, so that each input session begins at the same blink phase.
    m_blinkTime = 0;
    inputstring::Begin();
    inputstring::OpenIME();
}

void CGUITextEditor::EndInput() {
    // Undoes StartInput in reverse order: the input method is closed before the input string is
    // ended.
    inputstring::CloseIME();
    inputstring::End();
    m_anchor = m_highlightedCaret = -1;
    // The held flags are dropped with the session; if a release did not reach this editor
    // afterwards, the key would still count as held.
    m_shiftHeld = m_ctrlHeld = false;
}

void CGUITextEditor::SetIMEFont() {
    const CCharSpriteProperty& style = m_model.GetTextProperty();
    const char* face = "ＭＳ ゴシック";
    if (style.m_fontType == 1)
        face = "ＭＳ 明朝";
    else if (style.m_fontType == 256)
        face = "外部フォント";
    CInputStringWrapper().SetFont(style.GetCellSize(), common::SJ(face));
}

void CGUITextEditor::TakeTypedText() {
    if (!IsReadOnly()) {
        const std::string typed = CInputStringWrapper().GetText();
        // InsertText deletes the selection even for an empty text, so without this test a call
        // with nothing typed would erase it.
        if (!typed.empty())
            InsertText(typed);
    }
    // Cleared for a read-only box too; otherwise the ignored text could still be inserted after
    // the box became writable.
    inputstring::ClearResultText();
}

void CGUITextEditor::FeedIME(int x, int y) {
    if (!inputstring::GetInputString())
        return;
    // Position and font are given anew on each call, so the input method follows the caret and any
    // change of style.
    inputstring::SetPos(x, y);
    SetIMEFont();
    TakeTypedText();
}

// ---- Keys ----------------------------------------------------------------------

bool CGUITextEditor::HoldKey(int key) {
    switch (key) {
        case kKeyShift:
            // Shift starts a selection at the caret, but an existing anchor is kept so that the
            // selection is extended.
            if (m_anchor == -1)
                m_anchor = GetCaretPos();
            m_shiftHeld = true;
            return false;
        case kKeyCtrl:
            m_ctrlHeld = true;
            return false;
        case kKeyUp:
        case kKeyDown:
            // Up and Down count as editing keys only where the rules allow several lines.
            if (!m_rules.m_lines)
                return false;
            [[fallthrough]];
        case kKeyBackspace:
        case kKeyEnter:
        case kKeyLeft:
        case kKeyRight:
        case kKeyDelete:
            // The caret stays on while these are held.
            m_blinkTime = 0;
            return true;
        default:
            return false;
    }
}

void CGUITextEditor::RepeatEditKey(int key) {
    const bool readOnly = IsReadOnly();
    switch (key) {
        case kKeyLeft:
            if (!m_before.empty()) {
                const std::string moved = PopLastSJISChar(EditBefore());
                // A lone lead byte before the caret does not move.
                if (moved.empty())
                    break;
                EditAfter().insert(0, moved);
                // Without Shift a move ends the selection. With Shift the anchor stays: from caret
                // 2 with anchor 2, Left gives caret 1 and selects the character between them.
                if (!m_shiftHeld)
                    m_anchor = m_highlightedCaret = -1;
            }
            break;
        case kKeyRight:
            if (!m_after.empty()) {
                // Under this rule the length from SJISCharLength is moved as it stands, so a lone
                // lead byte can cross the caret; otherwise PopFirstSJISChar decides what moves.
                if (m_rules.m_rightKeepsLoneLead) {
                    const std::size_t length = SJISCharLength(m_after, 0);
                    EditBefore().append(m_after, 0, length);
                    EditAfter().erase(0, length);
                } else {
                    EditBefore() += PopFirstSJISChar(EditAfter());
                }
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
                // Deletes the character before the caret: at caret 3 the range is 2 to 3.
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
                // At the end of the text, caret + 1 lies past the last position, so DeleteRange
                // removes nothing.
                DeleteRange(caret, caret + 1);
            }
            break;
        case kKeyC:
            // The letter keys act only with Ctrl; typed letters arrive through TakeTypedText.
            // Copying and selecting all also work in a read-only box, while cutting and pasting do
            // not.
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
            if (m_ctrlHeld)
                SelectAll();
            break;
        default:
            break;
    }
}

void CGUITextEditor::ReleaseKey(int key, bool composing, bool overText) {
    // While text is being composed, only the release of Shift is noted; the selection is left as
    // it is.
    if (composing) {
        if (key == kKeyShift)
            m_shiftHeld = false;
        return;
    }
    switch (key) {
        case kKeyLeftButton:
            // A button released with the caret still at the anchor selected nothing, so the empty
            // selection is dropped.
            if (overText && GetCaretPos() == m_anchor)
                m_anchor = m_highlightedCaret = -1;
            break;
        case kKeyShift:
            // Drops the anchor that HoldKey set if the caret ends up where it began. Left in
            // place, it would make the next Backspace act on an empty range and delete nothing.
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

}  // namespace partsengine
