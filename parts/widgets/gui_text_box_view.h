#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "parts/widgets/gui_composite_view.h"
#include "parts/widgets/gui_text_box_model.h"
#include "parts/widgets/gui_text_editor.h"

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
// The edit buffer (CGUITextEditor) is the text before and after the caret;
// positions count characters. Each frame the edited text goes back to the model and, when it
// differs from what was last announced, `OnTextChanged` goes to the script.
class CGUITextBoxView : public CGUITextBoxModelHolder, public CGUICompositeView, public CGUITextEditor {
public:
    enum SubPart : int { kBackground = 0, kCaret = 1, kText = 2 };

    CGUITextBoxView(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller);

    // Puts the view kind into the view factory.
    static void Register();

    CGUITextBoxModel& GetModel() { return m_textBoxModel; }

    // The edit state besides the editor's: the text's scroll in pixels.
    int GetScroll() const { return m_scroll; }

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

    // CGUITextEditor.
    void SendTextChanged() override;
    bool IsReadOnly() const override { return m_textBoxModel.IsReadOnly(); }
    // The text scrolls right by the width deleted.
    void OnRangeDeleted(const std::string& removed) override;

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
    CTextSprite* GetTextSprite() { return TextSpriteOf(m_inner[kText]); }
    void ClampScroll(int caretX);
    void UpdateIME(int caretX, int caretY) { FeedIME(caretX, caretY); }
    bool IMEBusy() const { return IMEComposing(); }
    int MouseX() const;
    void CheckWidthCache();

    // The inner parts by index, fixed from construction on.
    std::array<CGUIComponent*, 3> m_inner{};

    // The width of the text before the caret, measured at edit count
    // m_caretRevision in width tables m_widthGeneration.
    int CaretX();
    int m_caretX = 0;
    std::uint64_t m_caretRevision = 0;
    std::uint64_t m_caretGeneration = 0;
    std::uint64_t m_widthGeneration = 0;
    int m_scroll = 0;
    bool m_hovered = false;
    // The model's style stamp and the text sprite's text stamp after the
    // style was last given to the sprite.
    std::uint64_t m_givenStyleStamp = 0;
    std::uint64_t m_givenSpriteStamp = 0;
    bool m_firstUpdateDone = false;

    // The widths of the prefixes of the text measured last (widths[k]: first
    // k characters, ending at byte ends[k]), in the editor's widths.
    std::string m_measured;
    std::vector<int> m_prefixWidths;
    std::vector<std::size_t> m_prefixEnds;
};

// The part's view made a text box (another kind is replaced by a new text
// box); null without a part or when kind 4 cannot be made.
CGUITextBoxView* GetTextBoxView(CGUIComponent* part);

}  // namespace partsengine
