/*
 * Runs a widget as a set of inner parts that follow its part and its model. Construct makes them
 * and attaches the model, whose changes arrive in OnUpdate and lead to the derived Rebuild. Each
 * frame Update reads the part's totals, copies them to the inner parts and updates those; AssignZ
 * and ClearChanged then work on the result. Widgets that opt into the idle shortcuts skip these
 * steps while the change count, the kept copy of the attributes and the kept chain of ancestors
 * show that nothing moved. Events from the inner parts are passed on to the widget's own
 * observers.
 */
#include "parts/widgets/gui_composite_view.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "parts/sprites/change_count.h"
#include "parts/part_tree/gui_component.h"
#include "parts/drawing/origin_pos_mode.h"
#include "parts/widgets/gui_parts_view.h"

namespace partsengine {

// Does not touch the model or make inner parts yet: Rebuild is pure virtual here, so that waits
// for Construct in the derived constructor.
CGUICompositeView::CGUICompositeView(int kind, CGUIComponent* part, CGUIComponentList* list,
                                     CGUIController* controller, CGUIWidgetModel& model)
    : m_part(part), m_list(list), m_controller(controller), m_kind(kind), m_model(model) {}

// The model is detached first, so that no change can call into a view being torn down; it must
// therefore still exist here. Each inner part loses its observer before its release, since another
// holder could keep it alive.
CGUICompositeView::~CGUICompositeView() {
    m_model.SetUpdateObserver(nullptr);
    for (CGUIComponent* sub : m_subParts) {
        sub->RemoveObserver(this);
        sub->Release();
    }
    m_subParts.clear();
    m_subject.Clear();
}

// Inner parts are numbered from 1 but indexed from 0: a count of 3 gives numbers 1 to 3 at indices
// 0 to 2. The reference from new is held by m_subParts until the destructor.
void CGUICompositeView::Construct(int subPartCount) {
    for (int i = 0; i < subPartCount; ++i) {
        auto* sub = new CGUIComponent(i + 1, m_list, m_controller, m_part);
        sub->AddObserver(this);
        m_subParts.push_back(sub);
    }
    // After the loop, since the rebuild this brings works on the finished list.
    m_model.SetUpdateObserver(this);
}

// The count starts at 1 for the creator. The last release deletes the view, so nothing may use it
// afterwards.
void CGUICompositeView::Release() {
    if (--m_refs == 0)
        delete this;
}

// Two signals: m_stale makes IsIdle answer false until the next Update, and the noted change
// closes the shortcuts that compare the change count.
void CGUICompositeView::MarkStale() {
    m_stale = true;
    NoteChange();
}

// An inner part without a view does not hinder idling here, whereas SubPartsSettled counts it as
// unsettled.
bool CGUICompositeView::IsIdle() {
    if (m_stale || !m_firstUpdateSent)
        return false;
    // No script reaches the inner parts: what changes them (this view, the
    // controller's drag) marks their models, and their views say the rest.
    for (CGUIComponent* sub : m_subParts) {
        CGUIView* view = sub->GetView();
        if (sub->GetModel().m_changed || (view && !view->IsSettled()))
            return false;
    }
    return true;
}

// An alpha clipper rules the shortcut out, because it is another part's sprite and may change on
// its own. The count comparison comes first, as it is the cheapest test.
bool CGUICompositeView::IsIdleSinceUpdate() {
    return IsUnchangedSinceUpdate() && m_firstUpdateSent && m_copied.m_attributes.m_clipper == 0 &&
           SubPartsStillSettled();
}

// Passes the switch of the last update, so the answer holds for another update under that same
// switch.
bool CGUICompositeView::CopiesNothing() {
    return IsIdleSinceUpdate() && ChainStands(m_copied.m_conditionSwitch);
}

// Drops what was kept from earlier frames even while deferred, so the next Update and AssignZ do
// their full work whether or not the rebuild has run.
void CGUICompositeView::OnUpdate() {
    MarkStale();
    m_touched = true;
    m_depthsKept = false;
    m_copiedKept = false;
    // Set before the deferral test, as this is how EndUpdate learns that a rebuild is due.
    m_pending = true;
    if (m_deferred)
        return;
    for (CGUIComponent* sub : m_subParts) {
        // The widget reports clicks for its inner parts.
        if (auto* view = dynamic_cast<CGUIPartsView*>(sub->MakePartsView()))
            view->GetModel().SetClickReport(false);
    }
    Rebuild();
    ++m_refreshes;
    m_pending = false;
}

// A flag and not a count: after two calls the first EndUpdate already ends the deferral.
void CGUICompositeView::BeginUpdate() {
    m_deferred = true;
    m_pending = false;
}

// The flag is cleared before OnUpdate, which would otherwise return early again. Ten changes since
// BeginUpdate give one rebuild, none give none, and a detached model gets none.
void CGUICompositeView::EndUpdate() {
    m_deferred = false;
    if (m_pending && m_model.GetUpdateObserver())
        OnUpdate();
}

// Must place the edge just as ReadAttributes does, since callers may use either. Without a part it
// answers 0.
int CGUICompositeView::GetLeft(int) {
    if (!m_part)
        return 0;
    const float x = m_part->GetTotalX();
    return PlacedEdge(x, COriginPosMode(m_part->GetModel().m_originMode).GetXOffset(GetWidth(1)));
}

int CGUICompositeView::GetTop(int) {
    if (!m_part)
        return 0;
    const float y = m_part->GetTotalY();
    return PlacedEdge(y, COriginPosMode(m_part->GetModel().m_originMode).GetYOffset(GetHeight(1)));
}

// Needs a part. For a hidden one the other fields stay as the caller passed them, so two hidden
// reads into fresh structures compare equal even if the part moved in between.
void CGUICompositeView::ReadAttributes(SAttributes& out, bool conditionSwitch) {
    // One walk up the tree for what the total getters would each walk it for.
    CGUIComponent::CShownTotals totals;
    m_part->GetShownTotals(conditionSwitch, totals);
    out.m_shown = totals.m_shown;
    if (!out.m_shown)
        return;
    for (int c = 0; c < 3; ++c) {
        out.m_add[c] = totals.m_add[c];
        out.m_multiply[c] = totals.m_multiply[c];
    }
    out.m_clipper = totals.m_alphaClipper;
    const float x = totals.m_totals.m_x;
    const float y = totals.m_totals.m_y;
    // The total may lie outside the byte range: 300 becomes 255 and -20 becomes 0.
    out.m_alpha = std::clamp<std::int32_t>(totals.m_totals.m_alpha, 0, 255);
    // The edges are placed again only when what places them changed.
    const std::int32_t mode = m_part->GetModel().m_originMode;
    const int width = GetWidth(1);
    const int height = GetHeight(1);
    // Compares all the inputs of the two edges. m_placedKept is needed for the first call, when
    // the zeros the members start with could match a real position.
    if (!m_placedKept || x != m_placedX || y != m_placedY || mode != m_placedMode || width != m_placedWidth ||
        height != m_placedHeight) {
        const COriginPosMode origin(mode);
        m_placedLeft = PlacedEdge(x, origin.GetXOffset(width));
        m_placedTop = PlacedEdge(y, origin.GetYOffset(height));
        m_placedX = x;
        m_placedY = y;
        m_placedMode = mode;
        m_placedWidth = width;
        m_placedHeight = height;
        m_placedKept = true;
    }
    out.m_left = static_cast<float>(m_placedLeft);
    out.m_top = static_cast<float>(m_placedTop);
}

// Writes the widget's values onto one inner part, marking it changed where a stored value differs.
void CGUICompositeView::CopyAttributes(CGUIComponent* sub, int index, const SAttributes& attributes) {
    CGUIModel& from = m_part->GetModel();
    CGUIModel& to = sub->GetModel();
    // Writing without the comparison would mark the inner part in every frame, and it would then
    // not count as settled.
    auto store = [&to](auto& field, auto value) {
        if (field != value) {
            field = value;
            to.m_changed = true;
        }
    };
    // A part being hidden gets no more than its show flag; its other values may grow old and are
    // copied in full once it is shown again.
    const bool shown = attributes.m_shown && IsSubPartShown(index);
    store(to.m_show, shown);
    if (!shown)
        return;
    float dx = 0, dy = 0;
    GetSubPartOffset(index, dx, dy);
    // The edge already includes the ancestors' positions and the origin mode, so the offset is
    // simply added: left 100 and offset 5 give 105.
    store(to.m_x, attributes.m_left + dx);
    store(to.m_y, attributes.m_top + dy);
    store(to.m_conditionalShow, from.m_conditionalShow);
    sub->SetAlphaClipper(attributes.m_clipper);
    sub->SetAlpha(attributes.m_alpha);
    to.SetAddColor(attributes.m_add[0], attributes.m_add[1], attributes.m_add[2]);
    to.SetMultiplyColor(attributes.m_multiply[0], attributes.m_multiply[1], attributes.m_multiply[2]);
    store(to.m_drawFilter, from.m_drawFilter);
    store(to.m_smoothing, from.m_smoothing);
    store(to.m_textureFlag, from.m_textureFlag);
    store(to.m_speedFactor, from.m_speedFactor);
    // Uses GetView, so no view is made here; an inner part with another kind of view is passed
    // over.
    if (auto* view = dynamic_cast<CGUIPartsView*>(sub->GetView()))
        view->GetModel().SetInputOn(true);
}

bool CGUICompositeView::SubPartsSettled() {
    for (CGUIComponent* sub : m_subParts) {
        CGUIView* view = sub->GetView();
        if (!view || sub->GetModel().m_changed || !view->IsSettled())
            return false;
    }
    return true;
}

// Keeps a positive answer alone: an unsettled result is worked out again on the next call. The
// count is read before the check, so a change noted during it would make the kept answer void.
bool CGUICompositeView::SubPartsStillSettled() {
    const std::uint64_t changes = GetChangeCount();
    if (m_subPartsSettledKept && changes == m_subPartsSettledChanges)
        return true;
    m_subPartsSettledKept = SubPartsSettled();
    m_subPartsSettledChanges = changes;
    return m_subPartsSettledKept;
}

// The floats are taken by their bits so that ChainStands can compare whole links as bytes. This is
// stricter than ==: 0.0 and -0.0 count as different.
CGUICompositeView::SChainLink CGUICompositeView::MakeChainLink(const CGUIComponent* part) {
    const CGUIModel& m = part->GetModel();
    SChainLink link;
    link.m_part = part;
    link.m_x = std::bit_cast<std::uint32_t>(m.m_x);
    link.m_y = std::bit_cast<std::uint32_t>(m.m_y);
    link.m_shakeX = m.m_shakeX;
    link.m_shakeY = m.m_shakeY;
    link.m_alpha = m.m_alpha;
    link.m_fadeFactor = std::bit_cast<std::uint32_t>(m.m_fadeFactor);
    for (int c = 0; c < 3; ++c) {
        link.m_add[c] = m.m_addColor[c];
        link.m_multiply[c] = m.m_multiplyColor[c];
    }
    link.m_alphaClipper = m.m_alphaClipper;
    // One bit each, so a part that is shown and conditional without links gives 1 | 2 = 3.
    link.m_flags = (m.m_show ? SChainLink::kShown : 0) |
                   (m.m_conditionalShow ? SChainLink::kConditional : 0) |
                   (m.m_checkLink != 0 || m.m_alphaLink != 0 ? SChainLink::kLinked : 0);
    return link;
}

// Walks from the widget part to the root and sets m_chainKept at the very end. An early return may
// leave some links in m_chain, which that flag keeps from being used.
void CGUICompositeView::KeepChain() {
    // Deeper chains than this are walked every frame.
    constexpr std::size_t kMostKept = 16;
    m_chainKept = false;
    m_chain.clear();
    CGUIComponent* part = m_part;
    while (part) {
        // Tested while a part is still to be added: a chain of 16 parts is kept, the 17th gives it
        // up.
        if (m_chain.size() == kMostKept)
            return;
        const SChainLink link = MakeChainLink(part);
        // PeekParent moves part on to its parent, so the link has to be taken before this call.
        if ((link.m_flags & SChainLink::kLinked) != 0 || !part->PeekParent(part))
            return;
        m_chain.push_back(link);
    }
    m_chainOriginMode = m_part->GetModel().m_originMode;
    m_chainWidth = m_width;
    m_chainHeight = m_height;
    m_chainKept = true;
}

// Tests the cheap values of the widget's own part before walking. Its conditional show flag needs
// no test here, as the first link carries it in its flags.
bool CGUICompositeView::ChainStands(bool conditionSwitch) {
    const CGUIModel& own = m_part->GetModel();
    // The size is the one the rebuild measured (widgets with the idle
    // shortcuts take it from there).
    if (!m_chainKept || conditionSwitch != m_copied.m_conditionSwitch ||
        own.m_originMode != m_chainOriginMode || own.m_drawFilter != m_copied.m_drawFilter ||
        own.m_smoothing != m_copied.m_smoothing || own.m_textureFlag != m_copied.m_textureFlag ||
        own.m_speedFactor != m_copied.m_speedFactor || m_width != m_chainWidth || m_height != m_chainHeight)
        return false;
    CGUIComponent* part = m_part;
    for (const SChainLink& kept : m_chain) {
        // A part gone from the chain or new in it, a value changed, a link
        // set since.
        if (!part)
            return false;
        const SChainLink now = MakeChainLink(part);
        // The part's address is among the compared bytes, so a different parent with equal values
        // is noticed too.
        if (std::memcmp(&now, &kept, sizeof now) != 0)
            return false;
        // Without a parent number: no parent, as the lookup answers.
        if (part->GetModel().m_parent < 1)
            part = nullptr;
        else if (!part->PeekParent(part))
            return false;
    }
    // The root is where it was.
    return part == nullptr;
}

void CGUICompositeView::Update(int elapsed, bool fast, bool conditionSwitch) {
    if (!m_part)
        return;
    // Cleared before the work, so that a MarkStale made during this update still holds for the
    // next frame.
    m_stale = false;
    // Nothing noted since the last update and nothing it read moved: it
    // would read the values it copied then, which the inner parts hold.
    if (IsIdleSinceUpdate() && ChainStands(conditionSwitch))
        return;
    // Whether anything changed is asked here, before the copying notes changes of its own and
    // NoteUpdateEnd moves the mark.
    CopyToSubParts(elapsed, fast, conditionSwitch, IsUnchangedSinceUpdate() && m_firstUpdateSent);
}

// For a widget left alone with settled inner parts, the first update copies, the second finds
// equal values and keeps the chain, and from the third on Update returns before coming here.
void CGUICompositeView::CopyToSubParts(int elapsed, bool fast, bool conditionSwitch, bool unchanged) {
    SCopied copied;
    ReadAttributes(copied.m_attributes, conditionSwitch);
    // Kept from the second of two updates with no change between them, so
    // that a widget that keeps changing pays no more than the walk.
    if (unchanged)
        KeepChain();
    else
        m_chainKept = false;
    const CGUIModel& from = m_part->GetModel();
    copied.m_conditionSwitch = conditionSwitch;
    copied.m_conditionalShow = from.m_conditionalShow;
    copied.m_drawFilter = from.m_drawFilter;
    copied.m_smoothing = from.m_smoothing;
    copied.m_textureFlag = from.m_textureFlag;
    copied.m_speedFactor = from.m_speedFactor;
    // The same values for inner parts that hold them already: their update
    // would change nothing, and their depths and marks stand. An alpha
    // clipper is another part's sprite, which may have changed.
    if (m_idleShortcuts && m_copiedKept && m_firstUpdateSent && copied == m_copied &&
        copied.m_attributes.m_clipper == 0 && SubPartsStillSettled()) {
        // The count may have moved because of some other part. Taking it anew lets the next Update
        // use its shortcut again.
        NoteUpdateEnd();
        return;
    }
    // The inner parts are about to be updated, so an earlier settled answer no longer holds, even
    // under the same change count.
    m_subPartsSettledKept = false;
    m_touched = true;
    // Copying can show or hide an inner part and so change which ones take a depth.
    m_depthsKept = false;
    // All inner parts get their values before the first is updated, so none is updated beside a
    // sibling that still holds the last frame's.
    for (int i = 0; i < GetSubPartCount(); ++i)
        CopyAttributes(m_subParts[i], i, copied.m_attributes);
    for (CGUIComponent* sub : m_subParts)
        sub->Update(elapsed, fast, conditionSwitch);
    m_copied = copied;
    m_copiedKept = true;
    // Sent once in the view's life, after the inner parts had their update. The flag is set before
    // the notice, so an update started by an observer does not send it again.
    if (!m_firstUpdateSent) {
        m_firstUpdateSent = true;
        m_subject.Notify(&IEventObserver::OnFirstUpdate);
    }
    // Last, so that changes noted by this update itself do not pass for changes since it.
    NoteUpdateEnd();
}

void CGUICompositeView::NoteUpdateEnd() {
    m_changesAfterUpdate = GetChangeCount();
}

// Clears the marks of the inner models and of their views. m_touched is set by OnUpdate and
// CopyToSubParts, the two places after which there may be marks to clear; without the shortcuts
// the loop runs at each call.
void CGUICompositeView::ClearChanged() {
    // Left alone since the last clear: the marks are clear already.
    if (m_idleShortcuts && !m_touched)
        return;
    m_touched = false;
    for (CGUIComponent* sub : m_subParts) {
        sub->GetModel().m_changed = false;
        if (CGUIView* view = sub->GetView())
            view->ClearChanged();
    }
}

// Judges by the values now on the inner part. With an alpha of 0 it takes no depth and offers no
// controllers, just as when hidden.
bool CGUICompositeView::TakesPart(CGUIComponent* sub) {
    return sub->GetView() && sub->GetModel().m_show && sub->GetModel().m_alpha != 0;
}

bool CGUICompositeView::HasFocus() {
    for (CGUIComponent* sub : m_subParts)
        if (sub->GetView() && sub->GetView()->HasFocus())
            return true;
    return false;
}

// An index of -1 finds no inner part, and the focus is then left where it is.
void CGUICompositeView::SetFocus() {
    CGUIComponent* sub = GetSubPart(GetFocusSubPart());
    if (sub && sub->GetView())
        sub->GetView()->SetFocus();
}

void CGUICompositeView::CollectControllers(std::vector<CPartsController*>& out) {
    for (CGUIComponent* sub : m_subParts)
        if (TakesPart(sub))
            sub->GetView()->CollectControllers(out);
}

void CGUICompositeView::AssignZ(std::int32_t& depth) {
    // Left alone since the depths were given from the same start: the
    // sprites hold them still.
    if (m_idleShortcuts && m_depthsKept && depth == m_depthStart) {
        // The caller goes on counting from depth, so it must get the same end as from a full pass:
        // kept values 10 and 13 turn a 10 into 13.
        depth = m_depthEnd;
        return;
    }
    GiveDepths(depth);
}

// Hidden inner parts use up no depth. Start and end are both kept, since the end is valid just for
// that start.
void CGUICompositeView::GiveDepths(std::int32_t& depth) {
    m_depthStart = depth;
    for (CGUIComponent* sub : m_subParts)
        if (TakesPart(sub))
            sub->GetView()->AssignZ(depth);
    m_depthEnd = depth;
    m_depthsKept = true;
}

// Has no TakesPart filter: hidden inner parts are asked as well, and their views decide.
bool CGUICompositeView::HitTest(int x, int y, int state) {
    for (CGUIComponent* sub : m_subParts)
        if (sub->GetView() && sub->GetView()->HitTest(x, y, state))
            return true;
    return false;
}

bool CGUICompositeView::Load(fileimage::CFileImageAnalyser& reader, bool) {
    // The next Update must copy everything again, even if the part's own attributes stayed the
    // same.
    m_copiedKept = false;
    // While detached, the values read one by one do not each cause a rebuild of a half-loaded
    // model.
    m_model.SetUpdateObserver(nullptr);
    const bool loaded = LoadModel(reader);
    m_model.SetUpdateObserver(this);
    return loaded;
}

// ---- Input of the inner parts --------------------------------------------------

void CGUICompositeView::OnMouseEnter(IEventSender*, int x, int y) {
    // The sending inner part is dropped here, as in the handlers below. A widget that must tell
    // its inner parts apart overrides the handler and asks FindSubPart.
    m_subject.Notify(&IEventObserver::OnMouseEnter, x, y);
}
void CGUICompositeView::OnMouseMove(IEventSender*, int x, int y) {
    m_subject.Notify(&IEventObserver::OnMouseMove, x, y);
}
void CGUICompositeView::OnMouseLeave(IEventSender*, int x, int y) {
    m_subject.Notify(&IEventObserver::OnMouseLeave, x, y);
}
void CGUICompositeView::OnWheel(IEventSender*, int forward, int backward) {
    m_subject.Notify(&IEventObserver::OnWheel, forward, backward);
}
void CGUICompositeView::OnClick(IEventSender*, int x, int y, int button) {
    m_subject.Notify(&IEventObserver::OnClick, x, y, button);
}
void CGUICompositeView::OnMouseOver(IEventSender*, int x, int y, int hoverTime) {
    m_subject.Notify(&IEventObserver::OnMouseOver, x, y, hoverTime);
}
void CGUICompositeView::OnDragBegin(IEventSender*) {
    m_subject.Notify(&IEventObserver::OnDragBegin);
}
void CGUICompositeView::OnDrag(IEventSender*, int startX, int startY, int x, int y) {
    m_subject.Notify(&IEventObserver::OnDrag, startX, startY, x, y);
}
void CGUICompositeView::OnDragEnd(IEventSender*) {
    m_subject.Notify(&IEventObserver::OnDragEnd);
}
void CGUICompositeView::OnDragEnter(IEventSender*, int part) {
    // The part number goes on as received; it is not turned into an inner part index.
    m_subject.Notify(&IEventObserver::OnDragEnter, part);
}
void CGUICompositeView::OnDragOver(IEventSender*, int part, int x, int y) {
    m_subject.Notify(&IEventObserver::OnDragOver, part, x, y);
}
void CGUICompositeView::OnDrop(IEventSender*, int part, int x, int y) {
    m_subject.Notify(&IEventObserver::OnDrop, part, x, y);
}
void CGUICompositeView::OnDragLeave(IEventSender*, int part) {
    m_subject.Notify(&IEventObserver::OnDragLeave, part);
}
void CGUICompositeView::OnKeyDown(IEventSender*, int key) {
    m_subject.Notify(&IEventObserver::OnKeyDown, key);
}
void CGUICompositeView::OnKeyPressing(IEventSender*, int key) {
    m_subject.Notify(&IEventObserver::OnKeyPressing, key);
}
void CGUICompositeView::OnKeyRepeat(IEventSender*, int key) {
    m_subject.Notify(&IEventObserver::OnKeyRepeat, key);
}
void CGUICompositeView::OnKeyUp(IEventSender*, int key) {
    m_subject.Notify(&IEventObserver::OnKeyUp, key);
}
void CGUICompositeView::OnFocusIn(IEventSender*) {
    // Passed on for each inner part, without asking whether another one already had the focus.
    // Observers may therefore hear of focus moving within the widget.
    m_subject.Notify(&IEventObserver::OnFocusIn);
}
void CGUICompositeView::OnFocusOut(IEventSender*) {
    m_subject.Notify(&IEventObserver::OnFocusOut);
}

}  // namespace partsengine
