#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "parts/sprites/change_count.h"
#include "parts/part_tree/event_observer_base.h"
#include "parts/part_tree/event_subject.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_view.h"
#include "parts/widgets/gui_widget_model.h"
#include "parts/widgets/update_event.h"

namespace partsengine {

class CGUIComponentList;
class CGUIController;

// What every widget view (kinds 0 to 9) shares. The widget draws through
// inner parts of its own, numbered 1, 2, ... inside it, that no part list
// holds: it copies its part's display attributes onto them each frame, lays
// them out, updates them and hears their input. Its model tells it about
// each change; between BeginUpdate and EndUpdate the rebuild waits and runs
// once at the end.
class CGUICompositeView : public CGUIView, public CEventObserverBase, public IUpdateEvent {
public:
    CGUICompositeView(const CGUICompositeView&) = delete;
    CGUICompositeView& operator=(const CGUICompositeView&) = delete;

    CGUIComponent* GetSubPart(int index) const {
        return index >= 0 && index < GetSubPartCount() ? m_subParts[index] : nullptr;
    }
    int GetSubPartCount() const { return static_cast<int>(m_subParts.size()); }
    int GetRefreshCount() const { return m_refreshes; }

    // CGUIView.
    void AddRef() override { ++m_refs; }
    void Release() override;
    int GetStateKind(int) override { return m_kind; }
    int GetViewKind() override { return m_kind; }
    void Update(int elapsed, bool fast, bool conditionSwitch) override;
    // The inner parts are in no list, so the widget clears their changed
    // marks after the frame, as the list does for its own parts.
    void ClearChanged() override;
    bool HasFocus() override;
    void SetFocus() override;
    void BeginUpdate() override;
    void EndUpdate() override;
    int GetWidth(int) override { return m_width; }
    int GetHeight(int) override { return m_height; }
    // The part's total position moved by its origin mode over the size
    // measured at the last rebuild.
    // Final: the update reads the same places from the part's totals.
    int GetLeft(int state) final;
    int GetTop(int state) final;
    void SetState(int) override {}
    int GetState() override { return 1; }
    void AddObserver(IEventObserver* observer) override { m_subject.AddObserver(observer); }
    void RemoveObserver(IEventObserver* observer) override { m_subject.RemoveObserver(observer); }
    void CollectControllers(std::vector<CPartsController*>& out) override;
    void AssignZ(std::int32_t& depth) override;
    bool HitTest(int x, int y, int state) override;
    bool IsRotatable(int) override { return false; }
    bool IsScalable(int) override { return false; }
    bool Save(fileimage::CFileImageMaker& writer) override { return SaveModel(writer); }
    // The model is detached while it reads and attached again afterwards,
    // also after a short read (which still answers false), so the widget
    // keeps answering its setters.
    bool Load(fileimage::CFileImageAnalyser& reader, bool fresh) override;
    CGUIComponent* GetComponent() override { return m_part; }

    // IUpdateEvent: the rebuild, or a note that one is due while deferred.
    // Either way the next frame updates the widget.
    void OnUpdate() override;

    // Input of the inner parts goes on to the widget's observers unless a
    // widget turns it into its own.
    void OnMouseEnter(IEventSender*, int x, int y) override;
    void OnMouseMove(IEventSender*, int x, int y) override;
    void OnMouseLeave(IEventSender*, int x, int y) override;
    void OnWheel(IEventSender*, int forward, int backward) override;
    void OnClick(IEventSender*, int x, int y, int button) override;
    void OnMouseOver(IEventSender*, int x, int y, int hoverTime) override;
    void OnDragBegin(IEventSender*) override;
    void OnDrag(IEventSender*, int startX, int startY, int x, int y) override;
    void OnDragEnd(IEventSender*) override;
    void OnDragEnter(IEventSender*, int part) override;
    void OnDragOver(IEventSender*, int part, int x, int y) override;
    void OnDrop(IEventSender*, int part, int x, int y) override;
    void OnDragLeave(IEventSender*, int part) override;
    void OnKeyDown(IEventSender*, int key) override;
    void OnKeyPressing(IEventSender*, int key) override;
    void OnKeyRepeat(IEventSender*, int key) override;
    void OnKeyUp(IEventSender*, int key) override;
    void OnFocusIn(IEventSender*) override;
    void OnFocusOut(IEventSender*) override;

protected:
    CGUICompositeView(int kind, CGUIComponent* part, CGUIComponentList* list, CGUIController* controller,
                      CGUIWidgetModel& model);
    ~CGUICompositeView() override;

    // The derived constructor's last step: makes the inner parts, observes
    // them and attaches the model, which builds the widget once.
    void Construct(int subPartCount);

    // Builds the inner parts' pictures from the model and measures the
    // widget (m_width, m_height).
    virtual void Rebuild() = 0;
    // Place of an inner part inside the widget (default: its top-left).
    virtual void GetSubPartOffset(int, float& x, float& y) { x = y = 0; }
    // Inner part that takes the focus and answers hit tests (-1: all).
    virtual int GetFocusSubPart() { return 0; }
    // Whether an inner part is shown while the widget is (default: all).
    virtual bool IsSubPartShown(int) { return true; }
    virtual bool SaveModel(fileimage::CFileImageMaker& writer) = 0;
    virtual bool LoadModel(fileimage::CFileImageAnalyser& reader) = 0;
    // The inner part that sent an event, or -1.
    int FindSubPart(IEventSender* sender) const {
        for (int i = 0; i < GetSubPartCount(); ++i)
            if (m_subParts[i]->GetSender() == sender)
                return i;
        return -1;
    }
    // What a widget whose Update reads only its model, its part (and the
    // parts above it) and its inner parts answers for IsSettled: it has had
    // its first update, its model has not changed since its last update and
    // every inner part is as the last frame left it.
    bool IsIdle();
    // With the idle shortcuts: no change noted since the last Update, which
    // copied the part's values to the inner parts and left them settled, and
    // the part and the parts above it hold the values it read (placing code
    // writes them without a mark): another Update under the same condition
    // switch would copy nothing.
    bool CopiesNothing();
    // Something the next Update reads changed outside the model (input,
    // focus): the widget is updated again.
    void MarkStale();
    // For widgets whose Update is this base's, whose inner parts change only
    // in Update and rebuilds and whose size is the one their rebuild
    // measures (m_width, m_height): a frame that leaves the widget alone then
    // gives no depths again and clears no marks that are clear already, and
    // an update that would hand the inner parts what they hold already (a
    // hovered widget that reports its hover, nothing else changed) leaves
    // them alone.
    void UseIdleShortcuts() { m_idleShortcuts = true; }
    // With the idle shortcuts: no change has been noted anywhere since the
    // last Update ended. A state slot that changes notes one, and the inner
    // parts' pictures are drawn by rebuilds alone, which note one too: those
    // are as that update left them. (Not so the part's own attributes:
    // placing code writes them without the changed mark.)
    bool IsUnchangedSinceUpdate() const {
        return m_idleShortcuts && m_copiedKept && GetChangeCount() == m_changesAfterUpdate;
    }
    CEventSubject& GetSubject() { return m_subject; }

    // The widget part's display attributes, taken once a frame for all its
    // inner parts (each total walks the part's ancestors).
    struct SAttributes {
        bool m_shown = false;
        float m_left = 0;
        float m_top = 0;
        std::int32_t m_clipper = 0;
        std::int32_t m_alpha = 255;
        std::int32_t m_add[3] = {0, 0, 0};
        std::int32_t m_multiply[3] = {255, 255, 255};
        bool operator==(const SAttributes&) const = default;
    };
    void ReadAttributes(SAttributes& out, bool conditionSwitch);

    CGUIComponent* m_part;
    CGUIComponentList* m_list;
    CGUIController* m_controller;
    int m_width = 0;
    int m_height = 0;

private:
    // Everything CopyAttributes reads from the widget part besides the inner
    // parts' places (which change only with a rebuild).
    struct SCopied {
        SAttributes m_attributes;
        bool m_conditionSwitch = false;
        bool m_conditionalShow = false;
        std::int32_t m_drawFilter = 0;
        std::int32_t m_smoothing = 0;
        bool m_textureFlag = false;
        std::int32_t m_speedFactor = 0;
        bool operator==(const SCopied&) const = default;
    };
    // What ReadAttributes reads of one part of the chain from the widget
    // part up to its root (floats by their bits), but for the scroll
    // offsets, which change only with the changed mark.
    struct SChainLink {
        const CGUIComponent* m_part = nullptr;
        std::uint32_t m_x = 0;
        std::uint32_t m_y = 0;
        std::int32_t m_shakeX = 0;
        std::int32_t m_shakeY = 0;
        std::int32_t m_alpha = 0;
        std::uint32_t m_fadeFactor = 0;
        std::int32_t m_add[3] = {0, 0, 0};
        std::int32_t m_multiply[3] = {0, 0, 0};
        std::int32_t m_alphaClipper = 0;
        std::uint32_t m_flags = 0;
        static constexpr std::uint32_t kShown = 1;
        static constexpr std::uint32_t kConditional = 2;
        // A check or alpha link: the totals read another part.
        static constexpr std::uint32_t kLinked = 4;
    };
    // Compared as bytes: no padding.
    static_assert(std::has_unique_object_representations_v<SChainLink>);
    static SChainLink MakeChainLink(const CGUIComponent* part);
    // Keeps the chain's values as ReadAttributes reads them now; none kept
    // when a part's parent would have to be looked up or a link to another
    // part (whose values the totals read) lies on the way.
    void KeepChain();
    // With no change noted since the last update: whether ReadAttributes
    // and the part's own copied values would give what they gave then,
    // because everything they read is as it was.
    bool ChainStands(bool conditionSwitch);
    // Whether every inner part is as the last frame left it, so that its
    // update would change nothing as long as it is given the same values.
    [[gnu::noinline]] bool SubPartsSettled();
    // SubPartsSettled, answered from the last time it was asked while no
    // change has been noted since and the inner parts were not updated:
    // what unsettles an inner part (its changed mark, a state slot, a
    // rebuild of its pictures) notes a change, and a picture that changes
    // with time never settles.
    bool SubPartsStillSettled();
    // No change noted since the last Update, which left the inner parts
    // settled with the values it copied (the part's own may have moved).
    bool IsIdleSinceUpdate();
    // The update past the shortcut: reads the part's attributes and hands
    // them on unless the inner parts hold them (`unchanged`: no change
    // noted since the last update).
    [[gnu::noinline]] void CopyToSubParts(int elapsed, bool fast, bool conditionSwitch, bool unchanged);
    // AssignZ past its shortcut.
    [[gnu::noinline]] void GiveDepths(std::int32_t& depth);
    // Copies them onto one inner part.
    void CopyAttributes(CGUIComponent* sub, int index, const SAttributes& from);
    // Keeps what IsUnchangedSinceUpdate compares with.
    void NoteUpdateEnd();
    static bool TakesPart(CGUIComponent* sub);

    int m_refs = 1;
    int m_kind;
    CGUIWidgetModel& m_model;
    std::vector<CGUIComponent*> m_subParts;
    bool m_firstUpdateSent = false;
    bool m_deferred = false;
    bool m_pending = false;
    bool m_stale = true;
    bool m_idleShortcuts = false;
    // Whether an Update or a rebuild ran since the inner parts' changed marks
    // were last cleared, and the depths AssignZ gave (valid until either runs).
    bool m_touched = true;
    bool m_depthsKept = false;
    // What the last update copied onto the inner parts (valid until a
    // rebuild or a load).
    SCopied m_copied;
    bool m_copiedKept = false;
    std::int32_t m_depthStart = 0;
    std::int32_t m_depthEnd = 0;
    // The change count as the last update ended (valid while m_copiedKept).
    std::uint64_t m_changesAfterUpdate = 0;
    // SubPartsSettled answered true under this change count, and no update
    // of the inner parts came since.
    bool m_subPartsSettledKept = false;
    std::uint64_t m_subPartsSettledChanges = 0;
    int m_refreshes = 0;
    // The chain's values as the last update's ReadAttributes read them,
    // with the origin mode and size it placed the edges by (kept only by an
    // update that followed no change).
    std::vector<SChainLink> m_chain;
    bool m_chainKept = false;
    std::int32_t m_chainOriginMode = 0;
    int m_chainWidth = 0;
    int m_chainHeight = 0;
    // The edges ReadAttributes last placed and what it placed them from.
    bool m_placedKept = false;
    float m_placedX = 0;
    float m_placedY = 0;
    std::int32_t m_placedMode = 0;
    int m_placedWidth = 0;
    int m_placedHeight = 0;
    int m_placedLeft = 0;
    int m_placedTop = 0;
    CEventSubject m_subject;
};

}  // namespace partsengine
