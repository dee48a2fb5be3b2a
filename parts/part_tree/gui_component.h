#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/part_tree/component_state.h"
#include "parts/part_tree/event_subject.h"
#include "parts/part_tree/gui_component_list.h"
#include "parts/part_tree/gui_model.h"
#include "parts/part_tree/gui_view.h"

namespace partsengine {

class CAlphaClipperManager;
class CGUIComponentList;
class CGUIController;
class CGUIComponent;

// The sender identity of a part: what its events carry, and what the
// message list turns back into the part.
class CGUIComponentSender : public IEventSender {
public:
    explicit CGUIComponentSender(CGUIComponent* part) : m_part(part) {}
    CGUIComponent* GetComponent() const { return m_part; }

private:
    CGUIComponent* m_part;
};

// What the state slots read of a part: its totals through the tree.
class CGUIComponentState final : public IComponentState {
public:
    explicit CGUIComponentState(CGUIComponent* part) : m_part(part) {}

    float GetTotalX() const override;
    float GetTotalY() const override;
    int GetOriginPosMode() const override;
    float GetTotalScaleX() const override;
    float GetTotalScaleY() const override;
    float GetTotalRotationX() const override;
    float GetTotalRotationY() const override;
    float GetTotalRotationZ() const override;
    const CPartCamera& GetProjection() const override;
    int GetTotalAlpha() const override;
    int GetDrawFilter() const override;
    void GetAddColor(int rgb[3]) const override;
    void GetParentTotalAddColor(int rgb[3]) const override;
    void GetMultiplyColor(int rgb[3]) const override;
    void GetParentTotalMultiplyColor(int rgb[3]) const override;
    int GetLinearFilter() const override;
    bool GetMipmap() const override;
    bool IsTotalShown(bool showFlag) const override;
    bool IsChangedInTree() const override;
    void GetTotals(CTotals& totals) const override;
    void GetSpriteValues(CSpriteValues& values) const override;

private:
    CGUIComponent* m_part;
};

// One numbered part: its model, its view, its place in the parent/child tree
// of its list, and the totals along the parent chain that the sprites read
// every frame. It relays every event of its view to its own observers as
// its own. Reference-counted; made with one reference. Aligned to a cache
// line, so that its frame fields take whole lines.
class alignas(64) CGUIComponent : public IEventObserver {
public:
    CGUIComponent(std::int32_t number, CGUIComponentList* list, CGUIController* controller,
                  CGUIComponent* owner);
    CGUIComponent(const CGUIComponent&) = delete;
    CGUIComponent& operator=(const CGUIComponent&) = delete;

    void AddRef() { ++m_refCount; }
    // The list's whole-step walk holding this part (see CGUIComponentList).
    // `index`: the part's place in the draw list the walk copied.
    void SetWalkStamp(std::uint64_t stamp, std::uint32_t index = 0) {
        m_walkStamp = stamp;
        m_walkIndex = index;
    }
    std::uint64_t GetWalkStamp() const { return m_walkStamp; }
    std::uint32_t GetWalkIndex() const { return m_walkIndex; }
    std::int32_t GetRefCount() const { return m_refCount; }
    void Release();

    std::int32_t GetNumber() const { return m_number; }
    CGUIModel& GetModel() { return m_model; }
    const CGUIModel& GetModel() const { return m_model; }
    // Null while no view of the wanted kind could be made.
    CGUIView* GetView() const { return m_view; }
    CGUIComponentList* GetList() const { return m_list; }
    CGUIController* GetController() const { return m_controller; }
    IEventSender* GetSender() { return &m_sender; }
    // The read-only view the state slots read the part through.
    const IComponentState& GetComponentState() const { return m_state; }
    void AddObserver(IEventObserver* observer) { m_subject.AddObserver(observer); }
    void RemoveObserver(IEventObserver* observer) { m_subject.RemoveObserver(observer); }

    // Relations.
    CGUIComponent* GetParent() {
        // No parent number and none cached: what the lookup would answer.
        if (m_model.m_parent < 1 && !m_cachedParent)
            return nullptr;
        // The frame's many total walks ask again and again: while the list
        // has added or removed no part since the parent was found under
        // the model's parent number, the lookup would find it again.
        if (m_cachedParent && m_list && m_cachedGeneration == m_list->GetGeneration() &&
            m_cachedParentNumber == m_model.m_parent)
            return m_cachedParent;
        return FindParent();
    }
    // False when the new parent would close a cycle: the chain is shown in
    // the error box and the part is left without a parent.
    bool SetParent(std::int32_t number);
    void ReleaseChildren();
    void RebuildChildren();
    // After a parent number was read from an image: when the chain of parent
    // numbers comes back to this part, its parent is dropped as SetParent
    // drops one (with the error box). A cycle would make the totals recurse
    // without end.
    void BreakParentCycle();
    CGUIComponent* GetRootOwner();

    // Links to other parts of the list by number (0: none).
    void SetAlphaClipper(std::int32_t number);
    std::int32_t GetAlphaClipper() const { return m_model.m_alphaClipper; }
    void SetFadeLink(std::int32_t number);
    std::int32_t GetFadeLink() const { return m_model.m_fadeLink; }
    void SetHScrollLink(std::int32_t number);
    std::int32_t GetHScrollLink() const { return m_model.m_hScrollLink; }
    void SetVScrollLink(std::int32_t number);
    std::int32_t GetVScrollLink() const { return m_model.m_vScrollLink; }
    void SetAlphaLink(std::int32_t number);
    std::int32_t GetAlphaLink() const { return m_model.m_alphaLink; }
    void SetCheckLink(std::int32_t number);
    std::int32_t GetCheckLink() const { return m_model.m_checkLink; }
    void SetAlpha(int alpha);

    // Asks the memory for the fields a frame reads of the part (a hint only):
    // the lines from the start of the part to the model's last frame field.
    void Prefetch() const {
        const char* end = reinterpret_cast<const char*>(&m_model.m_children + 1);
        for (const char* line = reinterpret_cast<const char*>(this); line < end; line += 64)
            __builtin_prefetch(line);
    }
    // Only what GetParent reads of the part (a hint only).
    void PrefetchParent() const {
        __builtin_prefetch(&m_cachedParent);
        __builtin_prefetch(&m_model.m_parent);
    }
    // The next steps down, once the step before has arrived (hints only):
    // the view, the view's slots, their sprites, the sprites' engine records.
    void PrefetchView() const {
        if (m_view)
            m_view->Prefetch();
    }
    void PrefetchSlots() const;
    void PrefetchSlotSprites() const;
    void PrefetchSlotRecords() const;

    // Totals along the parent chain.
    float GetTotalX();
    float GetTotalY();
    std::int32_t GetTotalZ();
    std::int32_t GetMaxTreeZ();
    bool IsTotalShown(bool conditionSwitch);
    std::int32_t GetTotalAlpha();
    std::int32_t GetTotalAddR();
    std::int32_t GetTotalAddG();
    std::int32_t GetTotalAddB();
    std::int32_t GetTotalMultiplyR();
    std::int32_t GetTotalMultiplyG();
    std::int32_t GetTotalMultiplyB();
    float GetTotalScaleX();
    float GetTotalScaleY();
    float GetTotalRotateX();
    float GetTotalRotateY();
    float GetTotalRotateZ();
    std::int32_t GetTotalAlphaClipper();
    std::int32_t GetInheritedState();
    bool IsChangedInTree();
    bool IsAlphaClipperInTree();
    // Total X, Y, scales, rotations and alpha and the parent's total colours
    // in one walk up the tree, each the value its getter gives.
    void GetTotals(IComponentState::CTotals& totals);
    // GetTotals, and the part's own total add and multiply colours, in the
    // same one walk (each the value its getter gives: GetTotalAddR, ...).
    void GetTotalsAndTints(IComponentState::CTotals& totals, std::int32_t add[3], std::int32_t multiply[3]);
    // What a widget hands its inner parts: whether the part is shown
    // through its tree (IsTotalShown) and, when it is, GetTotalsAndTints and
    // GetTotalAlphaClipper, in one walk up the tree unless a check link on
    // the way asks another part.
    struct CShownTotals {
        bool m_shown = false;
        IComponentState::CTotals m_totals{};
        std::int32_t m_add[3] = {0, 0, 0};
        std::int32_t m_multiply[3] = {255, 255, 255};
        std::int32_t m_alphaClipper = 0;
    };
    void GetShownTotals(bool conditionSwitch, CShownTotals& out);
    // The totals the draw order sorts by, each part's taken once a sort
    // (`stamp` names the sort): the parent's total Z (0 without one) and the
    // part's own total Z, Y and X, the values GetTotalZ, GetTotalY and
    // GetTotalX give; the parent's are reused rather than walked again.
    struct CSortTotals {
        std::int32_t m_parentZ = 0;
        std::int32_t m_z = 0;
        float m_y = 0;
        float m_x = 0;
    };
    const CSortTotals& GetSortTotals(std::uint64_t stamp);
    std::int32_t GetScrollbarOffset(std::int32_t link);
    float GetScrollbarRate(std::int32_t link);
    // Corners of the state's picture on the screen: left-top, right-top,
    // left-bottom, right-bottom, as (x, y) pairs.
    void GetScreenCorners(int state, float corners[8]);

    // Views: the current one when it is of the kind, else a new one (null
    // when the kind cannot be made; the part then has no view).
    CGUIView* MakeView(int kind);
    CGUIView* MakeButtonView() { return MakeView(kViewButton); }
    CGUIView* MakeCheckBoxView() { return MakeView(kViewCheckBox); }
    CGUIView* MakeVScrollbarView() { return MakeView(kViewVScrollbar); }
    CGUIView* MakeHScrollbarView() { return MakeView(kViewHScrollbar); }
    CGUIView* MakeTextBoxView() { return MakeView(kViewTextBox); }
    CGUIView* MakeListBoxView() { return MakeView(kViewListBox); }
    CGUIView* MakeComboBoxView() { return MakeView(kViewComboBox); }
    CGUIView* MakeMultiTextBoxView() { return MakeView(kViewMultiTextBox); }
    CGUIView* MakeLayoutBoxView() { return MakeView(kViewLayoutBox); }
    CGUIView* MakeRadioButtonBoxView() { return MakeView(kViewRadioButtonBox); }
    CGUIView* MakePartsView() { return MakeView(kViewParts); }
    // Kinds 0 to 9 make that view; 10 and above the parts view with the
    // state's slot made of that sprite kind.
    CGUIView* GetViewOrSprite(int kind, int state);
    // The engine sprite numbers of a state's sprite (parts view, states 0
    // to 3), or of states 1 to 3 of every input source of a widget.
    void GetSpriteNumbers(int state, std::vector<int>& numbers);

    // Motion and the frame.
    bool AddMotionCG(const std::string& pattern, std::int32_t first, std::int32_t count, std::int32_t start,
                     std::int32_t end, const std::string& curve);
    void UpdateMotion(std::int32_t step, bool fast);
    void Update(std::int32_t elapsed, bool fast, bool conditionSwitch);

    // ---- Frames that change nothing ----
    // True when updating the part and every part below it now would change
    // nothing: none changed since its image was kept (model flag, the values
    // an update reads, the view itself), no part of the tree has a link or
    // an alpha clipper or serves as a clipper, and every view is settled.
    // Given `reporters`, a view that only reports counts as settled too, and
    // its part is appended there, in the order the tree's update would
    // reach it (on a false answer, some may have been appended).
    bool IsTreeSettled(const CAlphaClipperManager* clippers, std::vector<CGUIComponent*>* reporters = nullptr);
    // Keeps the values its update read, once the frame's update is over
    // (not for a part changed in this update and the one before: see the
    // definition).
    void KeepSettledImage() {
        // Moving: flagged in this update and the one before (see
        // KeepMovingOrSettledImage); the usual frame of a moving part.
        if (m_markedUpdate && m_markedBefore) {
            m_markedUpdate = false;
            m_settledKept = false;
            return;
        }
        KeepMovingOrSettledImage();
    }
    // The parent as GetParent answers it, when the cached one still holds
    // (nothing looked up, nothing appended to a child list); false when it
    // would have to be looked up.
    bool PeekParent(CGUIComponent*& parent) const {
        parent = nullptr;
        if (m_model.m_parent < 1 || !m_list)
            return true;
        if (m_cachedParent && m_cachedGeneration == m_list->GetGeneration() &&
            m_cachedParentNumber == m_model.m_parent) {
            parent = m_cachedParent;
            return true;
        }
        return PeekUncachedParent();
    }
    // Frame stamps of the list's settled-tree search: the tree of a root
    // marked under the frame's stamp is left alone by that frame's update.
    void MarkTreeSettled(std::uint64_t stamp) { m_settledStamp = stamp; }
    bool IsTreeSettledAt(std::uint64_t stamp) const { return m_settledStamp == stamp; }

    // Image: model, view kind, view image.
    bool Save(fileimage::CFileImageMaker& writer);
    // A view kind outside 0 to 10 (or one that cannot be made) is refused.
    bool Load(fileimage::CFileImageAnalyser& reader, bool fresh);

    // IEventObserver: every event of the view goes on to the part's
    // observers with the part as sender.
    void OnFirstUpdate(IEventSender*) override;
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
    void OnScroll(IEventSender*, int position, int maximum) override;
    void OnTextChanged(IEventSender*) override;
    void OnCheckChanged(IEventSender*, bool checked) override;
    void OnItemSelected(IEventSender*, int index) override;

private:
    ~CGUIComponent() override;

    // The part of the list under the number, when it is a child of this
    // part; `index` is the number's place in the child list, where the
    // lookup is cached.
    CGUIComponent* GetOwnChild(std::size_t index, std::int32_t number) {
        // The usual answer: the entry found under the list's generation.
        const CChildEntry* entry = nullptr;
        if (m_list && m_childGeneration == m_list->GetGeneration() && number >= 1 && number != m_number) {
            if (index == 0)
                entry = &m_firstChild;
            else if (index - 1 < m_moreChildren.size())
                entry = &m_moreChildren[index - 1];
        }
        if (!entry || entry->m_number != number)
            return FindOwnChild(index, number);
        CGUIComponent* child = entry->m_part;
        return child && child->m_model.m_parent == m_number ? child : nullptr;
    }
    // GetOwnChild past its cached entry: looks the number up and caches it.
    [[gnu::noinline]] CGUIComponent* FindOwnChild(std::size_t index, std::int32_t number);
    // PeekParent past the cached parent.
    bool PeekUncachedParent() const;
    // KeepSettledImage past the moving part's quick answer.
    void KeepMovingOrSettledImage();
    // GetParent past its cached answer: checks the cache against the list,
    // or looks the parent up and appends this part to its child list.
    CGUIComponent* FindParent();
    void CacheParent(CGUIComponent* parent);
    // The part's own term of GetTotalX / GetTotalY on top of the parent's total.
    float AddOwnX(float parentTotal) const {
        return parentTotal + (static_cast<float>(m_model.m_shakeX) + m_model.m_x) -
               static_cast<float>(m_hScrollOffset);
    }
    float AddOwnY(float parentTotal) const {
        return parentTotal + (static_cast<float>(m_model.m_shakeY) + m_model.m_y) -
               static_cast<float>(m_vScrollOffset);
    }
    void MarkChanged() { m_model.m_changed = true; }
    // Totals folded from the root down: position, scales, rotations, alpha
    // and colours, starting from a part without a parent.
    struct CTotalsRun {
        float m_x = 0.0f, m_y = 0.0f;
        float m_scaleX = 1.0f, m_scaleY = 1.0f;
        float m_rotateX = 0.0f, m_rotateY = 0.0f, m_rotateZ = 0.0f;
        std::int32_t m_alpha = 255;
        std::int32_t m_add[3] = {0, 0, 0};
        std::int32_t m_multiply[3] = {255, 255, 255};
    };
    // While its children update: the part's totals and alpha clipper, taken
    // once for them under the list's generation m_generation, and whether
    // the part is shown through its tree under the condition switch (when
    // m_shownKnown). Held on a stack, the innermost part's last, rather
    // than in each part: only the parts above the one updating hold any,
    // and the frame's lines of a part stay fewer.
    struct CHeld {
        CTotalsRun m_totals;
        std::uint64_t m_generation = 0;
        std::int32_t m_alphaClipper = 0;
        bool m_shownKnown = false;
        bool m_shown = false;
        bool m_switch = false;
    };
    // The held records, the innermost part's last: an array that grows and
    // never shrinks, whose records are written whole by the part that
    // pushes one (nothing is given them first).
    class CHeldStack {
    public:
        CHeldStack() : m_size(0), m_capacity(0) {}
        std::size_t size() const { return m_size; }
        CHeld& operator[](std::size_t index) { return m_records[index]; }
        // The record on top, to be written whole; moves the others when
        // the array grows.
        CHeld& Push() {
            if (m_size == m_capacity)
                Grow();
            return m_records[m_size++];
        }
        void PopTo(std::size_t size) { m_size = size; }

    private:
        void Grow();
        std::unique_ptr<CHeld[]> m_records;
        std::size_t m_size;
        std::size_t m_capacity;
    };
    // The parts engine runs on one thread; updates nest as the tree does.
    static inline CHeldStack s_held;
    const CHeld& Held() const { return s_held[m_heldIndex]; }
    // The held totals stand (the children are updating, and no part came
    // or went since they were taken).
    bool HoldsTotals() const { return m_totalsHeld && Held().m_generation == m_list->GetGeneration(); }
    // The held totals stand, and with them whether the part is shown
    // through its tree under the condition switch.
    bool HoldsShown(bool conditionSwitch) const {
        return HoldsTotals() && Held().m_shownKnown && Held().m_switch == conditionSwitch;
    }
    // The parent's held record, when GetParent would answer its cached
    // parent without a lookup and that parent holds its totals (see
    // HoldsTotals); null otherwise: no parent, or one only GetParent can
    // tell. Reads nothing but the cache and the parent's hold.
    const CHeld* HeldAbove() const {
        const CGUIComponent* parent = m_cachedParent;
        if (!parent || !m_list || m_cachedGeneration != m_list->GetGeneration() ||
            m_cachedParentNumber != m_model.m_parent || !parent->m_totalsHeld)
            return nullptr;
        const CHeld& held = s_held[parent->m_heldIndex];
        return held.m_generation == parent->m_list->GetGeneration() ? &held : nullptr;
    }
    // GetParent answers null without a lookup.
    bool SurelyParentless() const { return m_model.m_parent < 1 && !m_cachedParent; }
    // Folds the part's own terms into the totals of the parts above it.
    void FoldOwnTotals(CTotalsRun& run);
    // FoldOwnTotals but for the colours: position, scales, turns and alpha.
    void FoldOwnPlacement(CTotalsRun& run);
    // Those of the run's totals that a slot's sprite is given as they stand.
    static void CopyPlacement(const CTotalsRun& run, IComponentState::CTotals& totals);
    // The part's own alpha folded into the total alpha above it, as
    // FoldOwnTotals folds it; CombineOwnAlpha past full alpha without fade.
    std::int32_t FoldOwnAlpha(std::int32_t above);
    [[gnu::noinline]] std::int32_t CombineOwnAlpha(std::int32_t above);
    // GetTotals past the quick answers: the walk up the tree.
    [[gnu::noinline]] void GetTotalsByWalk(IComponentState::CTotals& totals);
    // The totals of `parent` (the part's parent as GetParent answers it;
    // none: left as they are).
    void FoldParentTotals(CGUIComponent* parent, CTotalsRun& run);
    // IsTotalShown past the quick answers: asks the parent GetParent
    // answers (if any), then IsOwnShown.
    [[gnu::noinline]] bool IsShownUnderParent(bool conditionSwitch);
    // The part's own terms of IsTotalShown: its show flag, the condition
    // switch and a check link.
    bool IsOwnShown(bool conditionSwitch) {
        if (!m_model.m_show)
            return false;
        if (m_model.m_conditionalShow && !conditionSwitch)
            return false;
        return m_model.m_checkLink == 0 || IsCheckLinkOn();
    }
    // GetTotalAlphaClipper of the parent GetParent answers (0 without one).
    [[gnu::noinline]] std::int32_t GetParentAlphaClipper();
    // Whether a check link lets the part show: false only while it names a
    // check box that is not checked.
    bool IsCheckLinkOn();
    // Given the totals of the parts above: the part's totals, and its
    // parent's colours, as GetTotals answers them (`run` goes on to the
    // part's own).
    void FoldOwnInto(CTotalsRun& run, IComponentState::CTotals& totals);
    // After FoldOwnInto: the part's total add and multiply colours.
    static void CopyTints(const CTotalsRun& run, std::int32_t add[3], std::int32_t multiply[3]);
    void SetLink(std::int32_t& field, std::int32_t number);
    void UpdateLinkedFade(std::int32_t elapsed, bool fast);
    void UpdateLinkedCheck();
    // Takes the part's totals, alpha clipper and (unless a check link
    // decides it) whether it is shown, onto the held stack for its children.
    void HoldTotals(bool conditionSwitch);
    // HoldTotals past the quick answers: pushes the record the getters give.
    [[gnu::noinline]] void HoldWalkedTotals(bool conditionSwitch);
    // The children's updates, the part's totals held for them meanwhile.
    void UpdateChildren(std::int32_t elapsed, bool fast, bool conditionSwitch, bool reentered);
    // The linked part's view when the link names a part of the list.
    CGUIView* GetLinkedView(std::int32_t link);
    void ReleaseView();

    // The fields a frame reads and writes come first, then the model, whose
    // frame fields lead it: the frame of a moving part touches the first
    // five cache lines of it (past them, only the lookups of further
    // children and a fade link's time). What the passes over every part
    // read besides the update itself (the parent, the sort, the settled
    // search, the walk's stamps, the depth numbering) takes the second and
    // third lines, the model's part of it included; what only the update
    // reads, the others.
    CGUIComponentState m_state;
    // The list's part under each child number (null: none), by place in the
    // child list, found under the list's generation m_childGeneration: the
    // first here, the others in m_moreChildren (an entry numbered 0 holds
    // nothing).
    struct CChildEntry {
        std::int32_t m_number = 0;
        CGUIComponent* m_part = nullptr;
    };
    std::uint64_t m_childGeneration = 0;
    CChildEntry m_firstChild;
    std::uint64_t m_settledStamp = 0;
    std::int32_t m_number;
    float m_alphaRate = 0;
    // The part's place on the held stack, while m_totalsHeld.
    std::uint32_t m_heldIndex = 0;
    bool m_checkState = false;
    bool m_lastConditionSwitch = false;
    // From here on, what the passes over every part read.
    CGUIComponent* m_cachedParent = nullptr;
    // The list's generation when m_cachedParent was last found in it.
    std::uint64_t m_cachedGeneration = 0;
    CGUIComponentList* m_list;
    std::uint64_t m_sortStamp = 0;
    CSortTotals m_sortTotals;
    std::uint64_t m_walkStamp = 0;
    CGUIView* m_view = nullptr;
    std::int32_t m_cachedParentNumber = 0;
    std::int32_t m_hScrollOffset = 0;
    std::int32_t m_vScrollOffset = 0;
    std::int32_t m_refCount = 1;
    std::uint32_t m_walkIndex = 0;
    bool m_settledKept = false;
    // The part's update since the last KeepSettledImage found the changed
    // flag set, and so did the update before it (see KeepSettledImage).
    bool m_markedUpdate = false;
    bool m_markedBefore = false;
    bool m_totalsHeld = false;
    CGUIModel m_model;
    // Past the frame's lines.
    std::vector<CChildEntry> m_moreChildren;
    std::int32_t m_fadeTime = 100;
    // The values an update reads of the model, as 32-bit words (floats by
    // their bits), and the view, kept by KeepSettledImage. Two cache lines.
    struct alignas(64) CSettledImage {
        static constexpr int kWords = 28;
        std::uint32_t m_words[kWords];
        const CGUIView* m_view;
        bool operator==(const CSettledImage& other) const;
    };
    void MakeSettledImage(CSettledImage& image) const;
    CSettledImage m_settledImage;
    CGUIComponentSender m_sender;
    CEventSubject m_subject;
    CGUIComponent* m_owner;
    CGUIController* m_controller;
};

}  // namespace partsengine
