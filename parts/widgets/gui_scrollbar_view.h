#pragma once

#include <array>
#include <string>

#include "parts/widgets/gui_owner_view.h"
#include "parts/widgets/gui_plain_cg.h"
#include "parts/widgets/gui_scrollbar_model.h"

namespace partsengine {

class CGUIButtonView;
class CGUIPartsView;

// Holds the model ahead of the view base, so the model outlives the base's
// destructor.
struct CGUIScrollbarModelHolder {
    explicit CGUIScrollbarModelHolder(bool vertical) : m_scrollbarModel(vertical) {}
    CGUIScrollbarModel m_scrollbarModel;
};

// A scroll bar (view kind 2 vertical, 3 horizontal): two arrow buttons, a
// bar to drag and the track under it (inner parts 1 to 4). Everything is
// said along the bar: x, width and left for the horizontal one, y, height
// and top for the vertical one. Linked parts read its position (x and y
// links) and rate (alpha links); its observers hear OnScroll (position,
// range) once a frame when either changed.
class CGUIScrollbarView : public CGUIScrollbarModelHolder, public CGUIOwnerView {
public:
    enum SubPart : int { kFirstButton = 0, kSecondButton = 1, kBar = 2, kBackground = 3 };
    // The bar's length when it has no picture of its own.
    static constexpr int kMinimumBarLength = 16;

    static void RegisterBoth();

    CGUIScrollbarModel& GetModel() { return m_scrollbarModel; }
    // The bar length measured at the last refresh (0 when nothing scrolls).
    int GetBarLength() const { return m_barLength; }

    // CGUIView.
    void Update(int elapsed, bool fast, bool conditionSwitch) override;
    bool HasFocus() override;
    void SetFocus() override;
    int GetWidth(int) override;
    int GetHeight(int) override;
    void CollectControllers(std::vector<CPartsController*>& out) override;
    void AssignZ(std::int32_t& depth) override;
    bool HitTest(int x, int y, int state) override;
    std::int32_t GetScrollOffset() override { return m_scrollbarModel.GetPos(); }
    float GetScrollRate() override { return m_scrollbarModel.GetRate(); }

    // Events of the inner parts.
    void OnDragBegin(IEventSender*) override {}
    void OnDrag(IEventSender*, int, int, int, int) override {}
    void OnDragEnd(IEventSender*) override {}
    void OnKeyDown(IEventSender* sender, int key) override;
    void OnKeyPressing(IEventSender* sender, int key) override;
    void OnKeyRepeat(IEventSender* sender, int key) override;
    void OnKeyUp(IEventSender* sender, int key) override;

protected:
    CGUIScrollbarView(bool vertical, CGUIComponent* part, CGUIComponentList* list, CGUIController* controller);

    void Rebuild() override;
    bool SaveModel(fileimage::CFileImageMaker& writer) override;
    bool LoadModel(fileimage::CFileImageAnalyser& reader) override;

private:
    // Length along the bar.
    int Length() const;
    // Widens (heightens) the model to the arrows plus the bar.
    void KeepMinimumSize();
    // Length of the track: the length less both arrows, never below 0.
    std::int64_t TrackLength() const;
    void BuildArrow(int index, int length, const std::string& name, int firstLook);
    void BuildBar(CGUIPartsView& view);
    void BuildBackground(CGUIPartsView& view);
    int CursorAlong() const;
    bool IsBarOrBackground(int index) const { return index == kBar || index == kBackground; }

    bool m_vertical;
    int m_barLength = 0;
    int m_pressCoordinate = 0;
    float m_pressRate = 0.0f;
    int m_reportedPos = 0;
    float m_reportedRate = 0.0f;
    // What the bar and track pictures were last built from, so an unchanged
    // refresh (a scroll) builds nothing.
    std::string m_builtBar;
    std::string m_builtBackground;
    // Normal, on, down and disabled looks of the first arrow, then of the second.
    std::array<CGUIPlainCG, 8> m_looks;
};

class CGUIHScrollbarView : public CGUIScrollbarView {
public:
    CGUIHScrollbarView(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller)
        : CGUIScrollbarView(false, part, list, controller) {}
    static void Register();
};

class CGUIVScrollbarView : public CGUIScrollbarView {
public:
    CGUIVScrollbarView(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller)
        : CGUIScrollbarView(true, part, list, controller) {}
    static void Register();
};

// The part's view made a scroll bar of that direction (another view is
// replaced by a new bar); null without a part.
CGUIScrollbarView* GetVScrollbarView(CGUIComponent* part);
CGUIScrollbarView* GetHScrollbarView(CGUIComponent* part);

}  // namespace partsengine
