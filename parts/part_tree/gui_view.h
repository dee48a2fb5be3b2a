#pragma once

#include <cstdint>
#include <vector>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/part_tree/event_observer.h"

namespace partsengine {

class CGUIComponent;
class CLLParts;
class CPartsController;

// View kinds: the widgets 0 to 9 and the parts view 10.
enum GUIViewKind : int {
    kViewButton = 0,
    kViewCheckBox = 1,
    kViewVScrollbar = 2,
    kViewHScrollbar = 3,
    kViewTextBox = 4,
    kViewListBox = 5,
    kViewComboBox = 6,
    kViewMultiTextBox = 7,
    kViewLayoutBox = 8,
    kViewRadioButtonBox = 9,
    kViewParts = 10,
};
inline constexpr int kViewKindCount = 11;

// The look and behaviour of one part: a widget or the parts view. Made by
// the view factory for a part, its list and its controller; reference-counted
// (made with one reference, deleted by the Release that reaches 0). Every
// view observes its input sources and relays their events to its observers.
class CGUIView {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    // Widgets answer their view kind; the parts view the sprite kind of that
    // state's sprite (0 above state 3).
    virtual int GetStateKind(int state) = 0;
    virtual int GetViewKind() = 0;
    virtual void Update(int elapsed, bool fast, bool conditionSwitch) = 0;
    virtual void ClearChanged() = 0;
    virtual bool HasFocus() = 0;
    virtual void SetFocus() = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual int GetWidth(int state) = 0;
    virtual int GetHeight(int state) = 0;
    virtual int GetLeft(int state) = 0;
    virtual int GetTop(int state) = 0;
    // 0 to 3; the input sources set 1 normal, 2 hover, 3 pressed.
    virtual void SetState(int state) = 0;
    virtual int GetState() = 0;
    virtual void AddObserver(IEventObserver* observer) = 0;
    virtual void RemoveObserver(IEventObserver* observer) = 0;
    // Appends the view's input sources.
    virtual void CollectControllers(std::vector<CPartsController*>& out) = 0;
    // Gives the view's sprites consecutive depths from `depth` on and
    // advances it.
    virtual void AssignZ(std::int32_t& depth) = 0;
    virtual bool HitTest(int x, int y, int state) = 0;
    virtual bool IsRotatable(int state) = 0;
    virtual bool IsScalable(int state) = 0;
    virtual bool Save(fileimage::CFileImageMaker& writer) = 0;
    // Reads what Save wrote (each kind its own image); `fresh` is for the
    // radio-button box, which then drops its stored member numbers. False on
    // short data.
    virtual bool Load(fileimage::CFileImageAnalyser& reader, bool fresh) = 0;
    // True when an Update now would change nothing, given that the part,
    // the parts above it and the frame's inputs are as at the view's last
    // Update. Kinds that cannot tell answer false and are updated every frame.
    virtual bool IsSettled() { return false; }
    // True when an Update now would do nothing but send the report the
    // view sends every frame (a hovered widget with nothing else changed
    // since its last Update), given that the part and the parts above it
    // are as then. The frame then calls Report in the Update's place, and
    // the part's tree counts as settled.
    virtual bool OnlyReports() { return false; }
    virtual void Report() {}

    // What the parts core reads of particular kinds; the views of those
    // kinds answer, the rest keep these answers.
    // Check box (kind 1): its check state.
    virtual bool GetCheckState() { return false; }
    // Scroll bars (kinds 2, 3): the offset in pixels and the rate 0 to 1.
    virtual std::int32_t GetScrollOffset() { return 0; }
    virtual float GetScrollRate() { return 1.0f; }
    // Parts view (kind 10): the part served, its input source and its flags
    // (click: a left press shows the pressed state and a release over it
    // clicks; drag: the part can be dragged).
    virtual CGUIComponent* GetComponent() { return nullptr; }
    virtual CPartsController* GetPartsController() { return nullptr; }
    // Its four state slots.
    virtual CLLParts* GetLLParts() { return nullptr; }
    // Asks the memory for the view object's first lines (a hint only).
    void Prefetch() const {
        for (int line = 0; line < 3; ++line)
            __builtin_prefetch(reinterpret_cast<const char*>(this) + 64 * line);
    }
    virtual bool IsClickEnabled() { return false; }
    virtual bool IsDragEnabled() { return false; }
    virtual void SetClickEnabled(bool) {}
    // Click report: a left click on the part makes it the controller's
    // clicked part for that frame. Pass-through: the search for the part
    // under the mouse goes on below the part.
    virtual bool IsClickReport() { return false; }
    virtual void SetClickReport(bool) {}
    virtual bool IsPassThrough() { return false; }

protected:
    virtual ~CGUIView() = default;
};

}  // namespace partsengine
