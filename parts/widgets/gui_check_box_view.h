#pragma once

#include "parts/part_tree/event_subject.h"
#include "parts/widgets/gui_check_box_model.h"
#include "parts/widgets/gui_composite_view.h"

namespace partsengine {

class CGUIPartsView;

struct CGUICheckBoxModelHolder {
    CGUICheckBoxModel m_checkBoxModel;
};

// The check box (view kind 1): a box (inner part 1) and a label (inner
// part 2) right of it, one hover area together. A left release over either
// toggles the check state; every change goes to the check listeners (which
// may undo it) and then to the part. In the button look the caption sits on
// the box, the label is hidden and the checked box shows the pressed face.
class CGUICheckBoxView : public CGUICheckBoxModelHolder, public CGUICompositeView {
public:
    static constexpr int kLabelGap = 10;

    CGUICheckBoxView(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller);

    static void Register();

    CGUICheckBoxModel& GetModel() { return m_checkBoxModel; }

    // Stores a different state, rebuilds, tells the check listeners (with
    // this box's check sender) and then, unless a listener has set the state
    // back, the view's observers.
    void SetCheck(bool checked);
    void AddCheckListener(IEventObserver* listener) { m_checkListeners.AddObserver(listener); }
    void RemoveCheckListener(IEventObserver* listener) { m_checkListeners.RemoveObserver(listener); }
    bool HasCheckListener(IEventObserver* listener) const { return m_checkListeners.HasObserver(listener); }
    // How a listener recognises which check box spoke.
    IEventSender* GetCheckSender() { return &m_checkSender; }
    // The box size as drawn: the unchecked normal CG's, else the model's.
    int GetBoxWidth() const { return m_boxWidth; }
    int GetBoxHeight() const { return m_boxHeight; }

    bool GetCheckState() override { return m_checkBoxModel.IsChecked(); }
    void Update(int elapsed, bool fast, bool conditionSwitch) override;
    // Under the cursor the update reports the hover every frame, and a
    // focus change is reported by the next one; otherwise an idle box is
    // left alone.
    bool IsSettled() override;
    // Hovered, with nothing changed since its last update: the update would
    // send OnMouseOver alone, which Report does.
    bool OnlyReports() override;
    void Report() override;
    int GetState() override { return std::max(m_boxHover, m_labelHover) > 0 ? 2 : 1; }

    void OnMouseEnter(IEventSender*, int, int) override {}
    void OnClick(IEventSender*, int, int, int) override {}
    void OnFocusIn(IEventSender*) override { NoteFocusEvent(); }
    void OnFocusOut(IEventSender*) override { NoteFocusEvent(); }
    void OnMouseOver(IEventSender* sender, int x, int y, int hoverTime) override;
    void OnMouseLeave(IEventSender* sender, int x, int y) override;
    void OnDragBegin(IEventSender* sender) override;
    void OnDrag(IEventSender* sender, int startX, int startY, int x, int y) override;
    void OnDragEnd(IEventSender* sender) override;
    void OnKeyPressing(IEventSender* sender, int key) override;
    void OnKeyUp(IEventSender* sender, int key) override;

protected:
    void Rebuild() override;
    void GetSubPartOffset(int index, float& x, float& y) override;
    bool IsSubPartShown(int index) override { return index == 0 || LabelInUse(); }
    bool SaveModel(fileimage::CFileImageMaker& writer) override;
    bool LoadModel(fileimage::CFileImageAnalyser& reader) override;

private:
    class CCheckSender : public IEventSender {};

    bool LabelInUse() const { return !m_checkBoxModel.GetCaption().empty() && !m_checkBoxModel.IsButtonLook(); }
    bool UnderCursor() const { return m_boxHover != -1 || m_labelHover != -1; }
    // The time OnMouseOver reports: the widget's and each hovered inner part's.
    int HoverTotal() const {
        return m_hoverTime + (m_boxHover != -1 ? m_boxHover : 0) + (m_labelHover != -1 ? m_labelHover : 0);
    }
    // The inner parts hold the model's sounds.
    bool SoundsHanded() const {
        return m_soundsHanded && m_checkBoxModel.GetCursorSound() == m_handedCursorSound &&
               m_checkBoxModel.GetClickSound() == m_handedClickSound;
    }
    // Also notes the state as the one the inner parts were last given.
    void SetSubStates(int state);
    void DrawDefaultBox(CGUIPartsView& view, int state, int textWidth, int textHeight);
    // `unchanged`: nothing changed since the last update (taken before this
    // one changed anything).
    void UpdateHover(bool unchanged);
    // Reads the focus and reports a change.
    void UpdateFocus();
    // Gives the inner parts the model's sounds.
    [[gnu::noinline]] void HandSounds();
    void NoteFocusEvent() {
        ++m_focusEvents;
        MarkStale();
    }

    int m_boxWidth = 0;
    int m_boxHeight = 0;
    int m_labelWidth = 0;
    int m_labelHeight = 0;
    int m_hoverTime = -1;
    int m_boxHover = -1;
    int m_labelHover = -1;
    bool m_pressed = false;
    bool m_focus = false;
    // The inner parts' focus events so far, and their count when the focus
    // was last read (-1: not read since the inner views were made).
    int m_focusEvents = 0;
    int m_focusEventsRead = -1;
    // The state last given to the inner parts (0: none since the rebuild).
    int m_subState = 0;
    // The sounds the last update handed to the inner parts.
    std::int32_t m_handedCursorSound = 0;
    std::int32_t m_handedClickSound = 0;
    bool m_soundsHanded = false;
    CCheckSender m_checkSender;
    CEventSubject m_checkListeners;
};

}  // namespace partsengine
