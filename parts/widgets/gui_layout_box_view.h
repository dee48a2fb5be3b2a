#pragma once

#include <cstdint>
#include <vector>

#include "parts/part_tree/event_observer_base.h"
#include "parts/part_tree/event_subject.h"
#include "parts/part_tree/gui_view.h"
#include "parts/widgets/gui_layout_box_model.h"
#include "parts/widgets/update_event.h"

namespace partsengine {

class CGUIComponentList;
class CGUIController;

struct CGUILayoutBoxModelHolder {
    CGUILayoutBoxModel m_layoutModel;
};

// View kind 8: draws nothing and takes no input. Every frame it places the
// parts whose parent it is (in child-list order) in columns (mode 1) or
// rows (mode 2), wrapping at the wrap length when asked, anchored at one of
// nine points; each child gets the anchor as its origin mode and its offset
// from the box. Its width and height are what the children occupy (mode 0:
// their bounding box), measured again at every call.
class CGUILayoutBoxView : public CGUILayoutBoxModelHolder,
                          public CGUIView,
                          public CEventObserverBase,
                          public IUpdateEvent {
public:
    CGUILayoutBoxView(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller);
    CGUILayoutBoxView(const CGUILayoutBoxView&) = delete;
    CGUILayoutBoxView& operator=(const CGUILayoutBoxView&) = delete;

    static void Register();

    CGUILayoutBoxModel& GetModel() { return m_layoutModel; }

    // CGUIView.
    void AddRef() override { ++m_refs; }
    void Release() override;
    int GetStateKind(int) override { return kViewLayoutBox; }
    int GetViewKind() override { return kViewLayoutBox; }
    void Update(int elapsed, bool fast, bool conditionSwitch) override;
    void ClearChanged() override {}
    bool HasFocus() override { return false; }
    void SetFocus() override {}
    void BeginUpdate() override;
    void EndUpdate() override;
    int GetWidth(int) override;
    int GetHeight(int) override;
    // The part's total position moved by its origin mode over the measured size.
    int GetLeft(int) override;
    int GetTop(int) override;
    void SetState(int) override {}
    int GetState() override { return 1; }
    void AddObserver(IEventObserver* observer) override { m_subject.AddObserver(observer); }
    void RemoveObserver(IEventObserver* observer) override { m_subject.RemoveObserver(observer); }
    void CollectControllers(std::vector<CPartsController*>&) override {}
    void AssignZ(std::int32_t&) override {}
    bool HitTest(int, int, int) override { return false; }
    bool IsRotatable(int) override { return false; }
    bool IsScalable(int) override { return false; }
    bool Save(fileimage::CFileImageMaker& writer) override;
    // The model is attached again (and the view refreshed), also after a
    // short read, which answers false.
    bool Load(fileimage::CFileImageAnalyser& reader, bool fresh) override;
    CGUIComponent* GetComponent() override { return m_part; }

    // IUpdateEvent: nothing to rebuild; the arrangement is made every frame.
    void OnUpdate() override;

private:
    ~CGUILayoutBoxView() override;

    struct SChild {
        CGUIComponent* m_part;
        std::int64_t m_width;   // outer width: margins and the view's width
        std::int64_t m_height;  // outer height
    };
    // The box's children with their outer sizes (only the sides asked for
    // are measured). False while the box is measured already further up
    // the call chain.
    bool CollectChildren(bool widths, bool heights);
    double Measure(bool width);
    // The width (height) of the box over the children collected last.
    double MeasureCollected(bool width) const;
    void Arrange(int mode);

    int m_refs = 1;
    bool m_firstUpdateSent = false;
    CGUIComponent* m_part;
    CEventSubject m_subject;
    CGUIComponentList* m_list;
    bool m_deferred = false;
    bool m_pending = false;
    bool m_measuring = false;
    // Kept between frames so that measuring allocates nothing; only used
    // while m_measuring guards them, or right after a collection.
    std::vector<std::int32_t> m_childNumbers;
    std::vector<SChild> m_children;
};

// The part's view made a layout box (another kind is replaced by a new
// layout box); null without a part.
CGUILayoutBoxView* GetLayoutBoxView(CGUIComponent* part);

}  // namespace partsengine
