#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "parts/widgets/gui_composite_view.h"
#include "parts/widgets/gui_text_box_model.h"

namespace chipmunk {
class CTrelEngine;
}

namespace partsengine {

class CTextSprite;

// Holds the model ahead of the view base, so the model outlives the base's
// destructor (which detaches it).
struct CGUITextBoxModelHolder {
    CGUITextBoxModel m_textBoxModel;
};

// View kind 4: a one-line Shift-JIS text field with a caret, a selection
// made with the mouse or Shift, the editing and clipboard keys and typing
// through the input method. Inner parts: 1 the field (frame or background
// CG; it takes the focus, the keys and the mouse), 2 the caret, 3 the text.
// The edit buffer is the text before and after the caret; positions count
// characters. Each frame the edited text goes back to the model and, when it
// differs from what was last announced, `OnTextChanged` goes to the script.
class CGUITextBoxView : public CGUITextBoxModelHolder, public CGUICompositeView {
public:
    enum SubPart : int { kBackground = 0, kCaret = 1, kText = 2 };

    CGUITextBoxView(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller);

    // Puts the view kind into the view factory.
    static void Register();

    CGUITextBoxModel& GetModel() { return m_textBoxModel; }

    // The edit state.
    const std::string& GetTextBeforeCaret() const { return m_before; }
    const std::string& GetTextAfterCaret() const { return m_after; }
    int GetCaretPos() const;
    int GetAnchor() const { return m_anchor; }
    int GetScroll() const { return m_scroll; }
    int GetBlinkTime() const { return m_blinkTime; }
    bool IsShiftHeld() const { return m_shiftHeld; }
    bool IsCtrlHeld() const { return m_ctrlHeld; }

    // Editing (also what the keys do).
    void DeleteRange(int a, int b);
    void InsertText(const std::string& text);
    std::string GetRangeText(int a, int b) const;
    void Copy();
    void Cut();
    void Paste();
    // Pixels of the text in the box's style, summed character by character.
    int MeasureText(const std::string& text);
    // Caret from a mouse x in game-screen pixels.
    void PlaceCaretAtX(const std::string& text, int mouseX);

    // CGUIView.
    void Update(int elapsed, bool fast, bool conditionSwitch) override;
    int GetWidth(int) override { return m_textBoxModel.GetWidth(); }
    int GetHeight(int) override { return m_textBoxModel.GetHeight(); }
    int GetState() override { return m_hovered ? 2 : 1; }
    void CollectControllers(std::vector<CPartsController*>& out) override;
    void AssignZ(std::int32_t& depth) override;
    bool HitTest(int x, int y, int state) override;

    // Events of the inner parts.
    void OnMouseLeave(IEventSender* sender, int x, int y) override;
    void OnMouseOver(IEventSender* sender, int x, int y, int hoverTime) override;
    void OnKeyDown(IEventSender* sender, int key) override;
    void OnKeyPressing(IEventSender* sender, int key) override;
    void OnKeyRepeat(IEventSender* sender, int key) override;
    void OnKeyUp(IEventSender* sender, int key) override;
    void OnFocusIn(IEventSender* sender) override;
    void OnFocusOut(IEventSender* sender) override;

protected:
    void Rebuild() override;
    int GetFocusSubPart() override { return kBackground; }
    bool SaveModel(fileimage::CFileImageMaker& writer) override;
    bool LoadModel(fileimage::CFileImageAnalyser& reader) override;

private:
    // Steps of the frame between the blink clock and the inner parts' update.
    void Sync(bool conditionSwitch);
    // Where the caret goes and whether it shows (blinking while focused).
    struct SCaretPlace {
        float m_x;
        float m_y;
        bool m_shown;
    };
    // Hands the widget part's attributes to an inner part; null hides it.
    // The caret takes its own place and show flag when given.
    void CopyAttributes(int index, const SAttributes* attributes, const SCaretPlace* caret = nullptr);
    CTextSprite* GetTextSprite();
    void ClampScroll(int caretX);
    void UpdateIME(int caretX, int caretY);
    void SetIMEFont();
    void TakeTypedText();
    void UpdateHighlight(CTextSprite* sprite, bool focused);
    // The edited text back into the model, kept to its limit; the selection ends.
    void StoreEdit();
    void SendTextChanged();
    // Tells of the edit when it differs from the text told last.
    void ReportEditChange();
    bool IMEBusy() const;
    // Text before + after the caret equals `text` (without joining them).
    bool EditEquals(const std::string& text) const;
    std::string Edited() const { return m_before + m_after; }
    int MouseX() const;
    // Width of one character, cached per style.
    int CharWidth(std::string_view character);
    void CheckWidthCache();

    // The inner parts by index, fixed from construction on.
    std::array<CGUIComponent*, 3> m_inner{};

    // The edit buffer: read through m_before and m_after, written only
    // through EditBefore and EditAfter, which count the change. An idle frame
    // then tells from counts alone that the model, the text sprite and the
    // text last reported still hold the edited text, and where the caret is.
    std::string m_beforeText;
    std::string m_afterText;
    const std::string& m_before = m_beforeText;
    const std::string& m_after = m_afterText;
    std::uint64_t m_editRevision = 1;
    std::string& EditBefore() {
        ++m_editRevision;
        return m_beforeText;
    }
    std::string& EditAfter() {
        ++m_editRevision;
        return m_afterText;
    }
    // Whether the edited text equals the model's, and the text sprite's;
    // compared only when a count changed since they last matched.
    bool EditMatchesModel();
    bool EditMatchesSprite(const CTextSprite& sprite);
    // The counts at which the edit last matched a text: the edit's and the
    // text's (the model's revision, the text sprite's stamp).
    struct SMatch {
        std::uint64_t m_edit = 0;
        std::uint64_t m_text = 0;
    };
    bool EditMatches(const std::string& text, std::uint64_t textCount, SMatch& last) const;
    SMatch m_modelMatch;
    SMatch m_spriteMatch;
    // The edit count at which m_reported matched.
    std::uint64_t m_reportedMatch = 0;
    std::string m_reported;
    // The width of the text before the caret, measured at edit count
    // m_caretRevision in width tables m_widthGeneration.
    int CaretX();
    int m_caretX = 0;
    std::uint64_t m_caretRevision = 0;
    std::uint64_t m_caretGeneration = 0;
    std::uint64_t m_widthGeneration = 0;
    int m_anchor = -1;
    int m_highlightedCaret = -1;
    int m_scroll = 0;
    int m_blinkTime = 0;
    bool m_shiftHeld = false;
    bool m_ctrlHeld = false;
    bool m_hovered = false;
    // The model's style stamp and the text sprite's text stamp after the
    // style was last given to the sprite.
    std::uint64_t m_givenStyleStamp = 0;
    std::uint64_t m_givenSpriteStamp = 0;
    // The text sprite may hold a highlight (cleared once, then only after one was set).
    bool m_highlightSet = true;
    bool m_firstUpdateDone = false;

    // Character widths in the style they were measured in, and the widths of
    // the prefixes of the text measured last (widths[k]: first k characters,
    // ending at byte ends[k]).
    CCharSpriteProperty m_widthStyle;
    std::uint64_t m_widthStyleStamp = 0;
    chipmunk::CTrelEngine* m_widthEngine = nullptr;
    std::array<int, 256> m_singleWidths{};
    std::unordered_map<int, int> m_doubleWidths;
    std::string m_measured;
    std::vector<int> m_prefixWidths;
    std::vector<std::size_t> m_prefixEnds;
};

// The part's view made a text box (another kind is replaced by a new text
// box); null without a part or when kind 4 cannot be made.
CGUITextBoxView* GetTextBoxView(CGUIComponent* part);

}  // namespace partsengine
