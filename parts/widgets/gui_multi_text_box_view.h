#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "parts/widgets/gui_multi_text_box_model.h"
#include "parts/widgets/gui_owner_view.h"
#include "parts/widgets/gui_text_editor.h"

namespace partsengine {

class CGUIScrollbarView;
class CTextSprite;

// Holds the model ahead of the view base, so the model outlives the base's
// destructor (which detaches it).
struct CGUIMultiTextBoxModelHolder {
    CGUIMultiTextBoxModel m_multiTextBoxModel;
};

// View kind 7: a Shift-JIS text of several lines (a line ends at a line
// feed; nothing wraps) with a caret, a selection, the editing and clipboard
// keys, Up and Down, the wheel and two scroll bars. Inner parts: 1 the field
// (frame or background CG; it takes the focus, the keys and the mouse), 2
// the caret, 3 the text, 4 the vertical and 5 the horizontal scroll bar.
// The edit buffer (CGUITextEditor) is the text before and after the caret;
// positions count characters, the Up and Down keys keep the column in bytes. The focus is
// polled every frame; each frame the edited text goes back to the model and
// a change is told once with OnTextChanged.
class CGUIMultiTextBoxView : public CGUIMultiTextBoxModelHolder, public CGUIOwnerView, public CGUITextEditor {
public:
    enum SubPart : int { kBackground = 0, kCaret = 1, kText = 2, kVScrollbar = 3, kHScrollbar = 4 };
    static constexpr int kInset = 3;
    static constexpr int kDefaultBarThickness = 16;

    CGUIMultiTextBoxView(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller);

    static void Register();

    CGUIMultiTextBoxModel& GetModel() { return m_multiTextBoxModel; }
    CGUIScrollbarView* GetVScrollbar();
    CGUIScrollbarView* GetHScrollbar();

    // The edit state besides the editor's.
    bool IsFocused() const { return m_focused; }

    // Text functions: the caret's point from the start of the text, and the
    // size of a whole text (lines one cell apart).
    void MeasureCaret(const std::string& before, std::int64_t& x, std::int64_t& y);
    void MeasureTextExtent(const std::string& text, std::int64_t& width, std::int64_t& height);
    // The clipboard forms: CR before every bare line feed; control bytes
    // dropped from a pasted text but the line feed (and the tab, made a space).
    static std::string ToClipboardText(std::string_view text);
    static std::string FromClipboardText(std::string_view text);

    // Editing besides the editor's (also what the keys do).
    void MoveCaretUp();
    void MoveCaretDown();
    // Caret from a mouse point in game-screen pixels.
    void PlaceCaretAtXY(const std::string& text, int mouseX, int mouseY);
    void ScrollToCaret();

    // CGUIView.
    void Update(int elapsed, bool fast, bool conditionSwitch) override;
    bool HasFocus() override;
    void SetFocus() override;
    int GetWidth(int) override { return m_multiTextBoxModel.GetWidth(); }
    int GetHeight(int) override { return m_multiTextBoxModel.GetHeight(); }
    void CollectControllers(std::vector<CPartsController*>& out) override;
    void AssignZ(std::int32_t& depth) override;
    bool HitTest(int x, int y, int state) override;
    // After the read the view refreshes and the bars go to the saved positions.
    bool Load(fileimage::CFileImageAnalyser& reader, bool fresh) override;

    // Events of the inner parts.
    void OnWheel(IEventSender* sender, int forward, int backward) override;
    void OnKeyDown(IEventSender* sender, int key) override;
    void OnKeyPressing(IEventSender* sender, int key) override;
    void OnKeyRepeat(IEventSender* sender, int key) override;
    void OnKeyUp(IEventSender* sender, int key) override;

protected:
    void Rebuild() override;
    bool SaveModel(fileimage::CFileImageMaker& writer) override;
    bool LoadModel(fileimage::CFileImageAnalyser& reader) override;

    // CGUITextEditor.
    void SendTextChanged() override;
    std::string ToClipboard(std::string_view text) const override { return ToClipboardText(text); }
    std::string FromClipboard(std::string_view text) const override { return FromClipboardText(text); }

private:
    void Sync(bool conditionSwitch);
    void PlaceInnerParts(const SAttributes& attributes);
    CTextSprite* GetTextSprite() { return TextSpriteOf(GetSubPart(kText)); }
    void UpdateFocusState();
    bool IMEBusy() const { return m_focused && IMEComposing(); }
    bool FromScrollbar(IEventSender* sender) const;
    int Cell() const { return m_multiTextBoxModel.GetTextProperty().GetCellSize(); }
    int BarWidth();
    int BarHeight();
    // The text area's edges: the field less the inset and the bars.
    void TextArea(std::int64_t& left, std::int64_t& top, std::int64_t& right, std::int64_t& bottom);
    // Moves the caret to byte `to` of the whole text.
    void SetCaretByte(std::size_t to);
    void CheckWidthCache();

    bool m_scrollRequest = false;
    bool m_focused = false;
    // The caret point measured last: the text before the caret, the bytes
    // walked (whole characters) and the point there. A frame whose text
    // before the caret is unchanged, or only longer, walks no further back.
    std::string m_caretText;
    std::size_t m_caretEnd = 0;
    std::int64_t m_caretX = 0;
    std::int64_t m_caretY = 0;
    bool m_caretValid = false;
};

// The part's view made a multi-line text box (another kind is replaced by a
// new box); null without a part.
CGUIMultiTextBoxView* GetMultiTextBoxView(CGUIComponent* part);

}  // namespace partsengine
