#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "parts/sprites/char_sprite_property.h"
#include "parts/widgets/gui_text_edit_model.h"

namespace chipmunk {
class CTrelEngine;
}

namespace partsengine {

class CConstructionSprite;
class CGUIComponent;
class CTextSprite;

// Character widths in one text style, measured by the sprite engine once
// each and kept until the engine or the style changes.
class CTextWidths {
public:
    CTextWidths() { m_single.fill(-1); }

    // Drops the widths when the engine or the style (told by its stamp
    // first) changed; true when it did.
    bool Check(const CCharSpriteProperty& style, std::uint64_t styleStamp);
    // Width of one character (one or two bytes); 0 without an engine.
    int CharWidth(std::string_view character);
    bool HasEngine() const { return m_engine != nullptr; }

private:
    bool m_checked = false;
    chipmunk::CTrelEngine* m_engine = nullptr;
    std::uint64_t m_styleStamp = 0;
    CCharSpriteProperty m_style;
    std::array<int, 256> m_single{};
    std::unordered_map<int, int> m_double;
};

// The edit state and the editing both text boxes share: the Shift-JIS text
// before and after the caret, the selection anchor, the held modifier keys,
// the caret's blink clock, the clipboard, the input method and the text
// going back and forth between the model, the text sprite and the script.
// Positions count characters. A box view derives from it besides its view
// base and answers the hooks; where the boxes differ, `SRules` says how.
class CGUITextEditor {
public:
    struct SRules {
        // A text of lines: Up and Down are editing keys, copies carry CR LF
        // and pastes keep their line feeds.
        bool m_lines = false;
        // Right over a lone lead byte at the end steps past it; else it is
        // dropped.
        bool m_rightKeepsLoneLead = false;
        // The room left for inserted text is counted on the sides of the
        // caret one by one; else on the text joined with the insertion.
        bool m_countSidesApart = false;
        // Copying an empty or out-of-range selection empties the clipboard.
        bool m_copyEmptySelection = false;
        // The blink clock is kept at 0 or above.
        bool m_blinkNonNegative = false;
        // Surfaces have an alpha channel and are made only in sizes a
        // surface can have; else they are plain pixels of any positive size.
        bool m_checkedSurfaces = false;
    };

    CGUITextEditor(CGUITextEditModel& model, const SRules& rules) : m_model(model), m_rules(rules) {}
    virtual ~CGUITextEditor() = default;
    CGUITextEditor(const CGUITextEditor&) = delete;
    CGUITextEditor& operator=(const CGUITextEditor&) = delete;

    // The edit state.
    const std::string& GetTextBeforeCaret() const { return m_before; }
    const std::string& GetTextAfterCaret() const { return m_after; }
    int GetCaretPos() const;
    int GetAnchor() const { return m_anchor; }
    int GetBlinkTime() const { return m_blinkTime; }
    bool IsShiftHeld() const { return m_shiftHeld; }
    bool IsCtrlHeld() const { return m_ctrlHeld; }

    // Editing (also what the keys do). A range runs between two caret
    // positions in either order; one with an end outside the text is empty.
    void DeleteRange(int a, int b);
    void InsertText(const std::string& text);
    std::string GetRangeText(int a, int b) const;
    void Copy();
    void Cut();
    void Paste();

protected:
    // The keys the boxes read (virtual key codes; 1 the left button).
    static constexpr int kKeyLeftButton = 1;
    static constexpr int kKeyBackspace = 8;
    static constexpr int kKeyEnter = 13;
    static constexpr int kKeyShift = 16;
    static constexpr int kKeyCtrl = 17;
    static constexpr int kKeyLeft = 37;
    static constexpr int kKeyUp = 38;
    static constexpr int kKeyRight = 39;
    static constexpr int kKeyDown = 40;
    static constexpr int kKeyDelete = 46;
    static constexpr int kKeyA = 65;
    static constexpr int kKeyC = 67;
    static constexpr int kKeyV = 86;
    static constexpr int kKeyX = 88;

    // ---- Hooks ----
    // Tells the script that the text changed.
    virtual void SendTextChanged() = 0;
    // Typed text, Backspace, Delete, Cut and Paste are refused.
    virtual bool IsReadOnly() const { return false; }
    // A range was deleted from the text (already out of the buffer).
    virtual void OnRangeDeleted(const std::string& removed) { (void)removed; }
    // The clipboard forms of a copied text and of a pasted one.
    virtual std::string ToClipboard(std::string_view text) const;
    virtual std::string FromClipboard(std::string_view text) const;

    // ---- The buffer ----
    std::string Edited() const { return m_before + m_after; }
    // Text before + after the caret equals `text` (without joining them).
    bool EditEquals(const std::string& text) const;
    // The only writers of the buffer; each counts a change.
    std::string& EditBefore() {
        ++m_editRevision;
        return m_beforeText;
    }
    std::string& EditAfter() {
        ++m_editRevision;
        return m_afterText;
    }
    std::uint64_t GetEditRevision() const { return m_editRevision; }
    // Whether the edit equals the model's text, and the text sprite's;
    // compared only when a count changed since they last matched.
    bool EditMatchesModel();
    bool EditMatchesSprite(const CTextSprite& sprite);
    // The caret to the start of the text, when the script set another text.
    void TakeModelText();
    // The edited text into the model, kept to its limit.
    void StoreToModel();
    // StoreToModel, and the selection ends.
    void StoreEdit();
    // Tells the script of the edit when it differs from the text told last.
    void ReportEditChange();
    // Moves the whole text before the caret and selects it.
    void SelectAll();

    // ---- The frame ----
    // The blink clock forward; only the time within the second counts, and
    // an elapsed time from the script may be anything.
    void AdvanceBlink(int elapsed);
    bool CaretBlinkOn() const { return m_blinkTime % 1000 < 500; }
    // The selection drawn on the text sprite, once per change.
    void UpdateHighlight(CTextSprite* sprite, bool focused);
    // The text sprite of an inner part, or null.
    static CTextSprite* TextSpriteOf(CGUIComponent* sub);
    // The cursor in game-screen pixels; (0, 0) when unknown.
    static void CursorPos(int& x, int& y);

    // ---- Pictures ----
    // The field: a background CG at its corner on a surface as large as both
    // (transparent when the CG cannot be loaded), or grey frames on `fill`.
    void DrawField(CConstructionSprite& sprite, const std::string& cgName, int width, int height,
                   int fill) const;
    // The caret bar, black.
    void DrawCaretBar(CConstructionSprite& sprite, int width, int height) const;

    // ---- Input method ----
    static bool IMEComposing();
    // Focus in: the caret shows at once and the input method opens.
    void StartInput();
    // Focus out: the input method closes, the selection and the keys end.
    void EndInput();
    // While the input method takes text: its window at the point, in the
    // box's font, and its results typed in.
    void FeedIME(int x, int y);

    // ---- Keys ----
    // Shift (the selection starts at the caret), Ctrl and the editing keys
    // pressed or held; true for an editing key (the caret stays on).
    bool HoldKey(int key);
    // A key pressed or repeated: caret moves, deletions, clipboard, Ctrl+A.
    void RepeatEditKey(int key);
    // A key let go; a left button let go counts only over the text
    // (`overText`). While the input method composes, only Shift is let go.
    void ReleaseKey(int key, bool composing, bool overText);

    // ---- Measuring ----
    // True when the widths were dropped.
    bool CheckWidths() { return m_widths.Check(m_model.GetTextProperty(), m_model.GetTextPropertyStamp()); }
    int CharWidth(std::string_view character) { return m_widths.CharWidth(character); }
    bool HasWidthEngine() const { return m_widths.HasEngine(); }

    const std::string& m_before = m_beforeText;
    const std::string& m_after = m_afterText;
    int m_anchor = -1;
    int m_highlightedCaret = -1;
    int m_blinkTime = 0;
    bool m_shiftHeld = false;
    bool m_ctrlHeld = false;

private:
    // The counts at which the edit last matched a text: the edit's and the
    // text's (the model's revision, the text sprite's stamp).
    struct SMatch {
        std::uint64_t m_edit = 0;
        std::uint64_t m_text = 0;
    };
    bool EditMatches(const std::string& text, std::uint64_t textCount, SMatch& last) const;
    void SetIMEFont();
    void TakeTypedText();
    // A surface of the size filled with one grey; false where none is made.
    bool AddFilledSurface(CConstructionSprite& sprite, int width, int height, int grey) const;

    CGUITextEditModel& m_model;
    const SRules m_rules;
    std::string m_beforeText;
    std::string m_afterText;
    std::uint64_t m_editRevision = 1;
    SMatch m_modelMatch;
    SMatch m_spriteMatch;
    // The edit count at which m_reported matched.
    std::uint64_t m_reportedMatch = 0;
    std::string m_reported;
    // The text sprite may hold a highlight (cleared once, then only after one was set).
    bool m_highlightSet = true;
    CTextWidths m_widths;
};

}  // namespace partsengine
