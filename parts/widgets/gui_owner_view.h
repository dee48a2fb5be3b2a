#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parts/widgets/gui_composite_view.h"

namespace partsengine {

class CGUIPartsView;

// The frame of the widgets whose inner parts may be widgets themselves (the
// scroll bars' arrow buttons, the list box's scroll bar, the combo box's
// button): the rebuild never turns an inner part into a parts view, the
// widget lays out and updates its inner parts itself, chooses per inner
// part whether its input is switched on, and sums the hover times its
// inner parts report into one enter, over and leave of its own.
class CGUIOwnerView : public CGUICompositeView {
public:
    void BeginUpdate() override;
    void EndUpdate() override;
    void OnUpdate() override;
    // 2 while any inner part reported a hover time of 1 or more.
    int GetState() override;
    // Rebuilds run so far (a setter given the value it holds runs none).
    int GetRebuildCount() const { return m_rebuilds; }

    // Enter comes from the frame instead; over and leave are summed.
    void OnMouseEnter(IEventSender*, int, int) override {}
    void OnMouseOver(IEventSender* sender, int x, int y, int hoverTime) override;
    void OnMouseLeave(IEventSender* sender, int x, int y) override;
    void OnFocusIn(IEventSender*) override {}
    void OnFocusOut(IEventSender*) override {}

protected:
    CGUIOwnerView(int kind, CGUIComponent* part, CGUIComponentList* list, CGUIController* controller,
                  CGUIWidgetModel& model)
        : CGUICompositeView(kind, part, list, controller, model) {}

    // The display attributes of the widget's part, read once a frame.
    struct SAttributes {
        bool m_shown = false;
        std::int32_t m_clipper = 0;
        std::int32_t m_alpha = 255;
        std::int32_t m_add[3] = {0, 0, 0};
        std::int32_t m_multiply[3] = {255, 255, 255};
    };
    void ReadAttributes(SAttributes& out, bool conditionSwitch);
    // Shows or hides an inner part; a shown one is placed at (x, y) and gets
    // the attributes. Input: 1 on, 0 off, -1 left as it is (also for inner
    // parts that are widgets).
    void PlaceSubPart(CGUIComponent* sub, bool shown, float x, float y, const SAttributes& attributes,
                      int input);
    static void HideSubPart(CGUIComponent* sub);
    static bool TakesPart(CGUIComponent* sub);
    // Gives an inner parts view its field picture: the CG `cgName` when it
    // exists, else width x height filled with grey `shade` (no steps for a side
    // outside 1..CGUIPlainCG::kMaxSide). `built` holds what was built last, so
    // an unchanged field builds nothing again.
    static void BuildFieldPicture(CGUIPartsView& view, const std::string& cgName, std::int64_t width,
                                  std::int64_t height, int shade, std::string& built);

    // Hover slot of an event's sender (-1: none); the inner parts by default.
    virtual int FindHoverSlot(IEventSender* sender) const { return FindSubPart(sender); }
    void ResizeHoverSlots(std::size_t count) { m_hover.resize(count, -1); }
    // Steps of the frame: enter, over and leave from the stored hover times
    // (true while the cursor is over an inner part); the focus change.
    bool UpdateHover();
    void UpdateFocus(bool focused);
    void SendFirstUpdate();

    std::vector<std::int32_t> m_hover;

private:
    bool m_deferredRefresh = false;
    bool m_pendingRefresh = false;
    bool m_focused = false;
    bool m_firstSent = false;
    int m_rebuilds = 0;
    std::int64_t m_accumulated = -1;
};

}  // namespace partsengine
