#include "parts/part_tree/gui_component.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <type_traits>

#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "foundation/maths/vector_math.h"
#include "graphics/cgmanager/cg_manager.h"
#include "parts/part_tree/alpha_clipper_manager.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/format_int_pattern.h"
#include "parts/part_tree/gui_component_list.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/sprites/h_gauge_sprite.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/drawing/matrix_rotation.h"
#include "parts/sprites/numeral_sprite.h"
#include "parts/drawing/origin_pos_mode.h"
#include "parts/part_tree/parts_controller.h"
#include "parts/drawing/sprite_geometry.h"
#include "parts/sprites/v_gauge_sprite.h"

namespace partsengine {

namespace {

// A link to another part or an alpha clipper: the part's update reads more
// than its own image holds, so it is never taken for settled.
bool HasLinkOrClipper(const CGUIModel& m) {
    return m.m_alphaClipper != 0 || m.m_fadeLink != 0 || m.m_hScrollLink != 0 || m.m_vScrollLink != 0 ||
           m.m_alphaLink != 0 || m.m_checkLink != 0;
}

std::string FormatNumber(const std::string& pattern, std::int32_t number) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern.c_str(), number);
    return buffer;
}

// Colour and alpha totals combine a part's own value with its parent's. The
// values can come from save images unchecked, so the sums and products are
// taken in 64 bits and kept in range.
std::int32_t CombineAdd(std::int32_t own, std::int32_t parentTotal) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{own} + parentTotal, INT32_MIN, 255));
}

std::int32_t CombineRate(std::int32_t parentTotal, std::int32_t own) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{parentTotal} * own / 255, INT32_MIN, INT32_MAX));
}

// A part's child numbers as a walk down the tree began: what the walk calls
// may change the list it walks. The usual few are held without a heap copy
// (few: the walk recurses once a tree level).
class CChildNumbers {
public:
    explicit CChildNumbers(const std::vector<std::int32_t>& numbers) : m_size(numbers.size()) {
        if (m_size <= kLocal) {
            // A plain loop: a call to memmove for a few numbers cost more
            // than the copy on every part of every frame.
            for (std::size_t i = 0; i < m_size; ++i)
                m_local[i] = numbers[i];
            m_data = m_local;
        } else {
            m_heap = std::make_unique_for_overwrite<std::int32_t[]>(m_size);
            std::copy(numbers.begin(), numbers.end(), m_heap.get());
            m_data = m_heap.get();
        }
    }
    CChildNumbers(const CChildNumbers&) = delete;
    CChildNumbers& operator=(const CChildNumbers&) = delete;

    std::size_t size() const { return m_size; }
    std::int32_t operator[](std::size_t index) const { return m_data[index]; }

private:
    static constexpr std::size_t kLocal = 4;
    std::size_t m_size;
    std::int32_t m_local[kLocal];
    std::unique_ptr<std::int32_t[]> m_heap;
    const std::int32_t* m_data;
};

}  // namespace

CGUIComponent::CGUIComponent(std::int32_t number, CGUIComponentList* list, CGUIController* controller,
                             CGUIComponent* owner)
    : m_state(this),
      m_number(number),
      m_list(list),
      m_sender(this),
      m_owner(owner),
      m_controller(controller) {
    m_subject.SetSender(&m_sender);
    MakePartsView();
}

CGUIComponent::~CGUIComponent() {
    if (m_list) {
        CAlphaClipperManager* clippers = m_list->GetClipperManager();
        if (m_model.m_alphaClipper > 0 && clippers && clippers->Has(m_model.m_alphaClipper))
            clippers->RemoveUse(m_model.m_alphaClipper);
        if (CGUIComponent* parent = GetParent()) {
            parent->m_model.RemoveChild(m_number);
            if (m_list->Exists(m_number)) {
                CGUIComponent* same = m_list->Find(m_number);
                if (same && same->GetParent() == parent)
                    same->SetParent(0);
            }
        }
        ReleaseChildren();
    }
    ReleaseView();
}

void CGUIComponent::Release() {
    if (--m_refCount <= 0)
        delete this;
}

void CGUIComponent::ReleaseView() {
    if (!m_view)
        return;
    m_view->RemoveObserver(this);
    CGUIView* view = m_view;
    m_view = nullptr;
    view->Release();
}

// ---- Hints -------------------------------------------------------------------

void CGUIComponent::PrefetchSlots() const {
    if (const CLLParts* slots = m_view ? m_view->GetLLParts() : nullptr)
        slots->Prefetch();
}

void CGUIComponent::PrefetchSlotSprites() const {
    if (const CLLParts* slots = m_view ? m_view->GetLLParts() : nullptr)
        slots->PrefetchSprites();
}

void CGUIComponent::PrefetchSlotRecords() const {
    if (const CLLParts* slots = m_view ? m_view->GetLLParts() : nullptr)
        slots->PrefetchRecords();
}

// ---- Relations ---------------------------------------------------------------

CGUIComponent* CGUIComponent::FindParent() {
    // The cache is trusted only while the list still holds that part under
    // the model's parent number (a part image may change the number, and a
    // parent may be gone). The cached part's number is kept beside it (a
    // part's number never changes), so the check reads only this part.
    if (m_cachedParent && m_list && m_cachedGeneration == m_list->GetGeneration() &&
        m_cachedParentNumber == m_model.m_parent)
        return m_cachedParent;
    if (m_cachedParent && m_list && m_cachedParentNumber == m_model.m_parent &&
        m_list->Find(m_model.m_parent) == m_cachedParent) {
        m_cachedGeneration = m_list->GetGeneration();
        return m_cachedParent;
    }
    m_cachedParent = nullptr;
    if (m_model.m_parent < 1 || !m_list)
        return nullptr;
    CGUIComponent* parent = m_list->FindListed(m_model.m_parent);
    if (!parent)
        return nullptr;
    CacheParent(parent);
    parent->m_model.RemoveChild(m_number);
    parent->m_model.m_children.push_back(m_number);
    parent->MarkChanged();
    return parent;
}

bool CGUIComponent::SetParent(std::int32_t number) {
    if (CGUIComponent* old = GetParent())
        old->m_model.RemoveChild(m_number);
    if (m_model.m_parent != number) {
        m_model.m_parent = number;
        MarkChanged();
    }
    m_cachedParent = nullptr;
    CGUIComponent* parent = number < 1 || !m_list ? nullptr : m_list->FindListed(number);
    if (!parent)
        return true;
    std::set<CGUIComponent*> visited{this};
    std::string chain = FormatNumber(common::SJ("子 %d"), m_number);
    for (CGUIComponent* part = parent; part; part = part->GetParent()) {
        chain += FormatNumber(" -> %d", part->m_number);
        if (visited.count(part)) {
            chain += common::SJ(" 親");
            usernotice::ErrorBox(common::SJ("パーツの親子関係に循環が発生しました。\n%s").c_str(),
                                 chain.c_str());
            m_model.m_parent = 0;
            MarkChanged();
            return false;
        }
        visited.insert(part);
    }
    CacheParent(parent);
    parent->m_model.RemoveChild(m_number);
    parent->m_model.m_children.push_back(m_number);
    parent->MarkChanged();
    return true;
}

void CGUIComponent::ReleaseChildren() {
    const std::vector<std::int32_t> children = m_model.m_children;
    for (std::int32_t number : children) {
        auto it = std::find(m_model.m_children.begin(), m_model.m_children.end(), number);
        if (it != m_model.m_children.end()) {
            m_model.m_children.erase(it);
            MarkChanged();
        }
        CGUIComponent* child = m_list ? m_list->FindListed(number) : nullptr;
        if (child && child != this && child->GetParent() == this)
            child->SetParent(0);
    }
}

void CGUIComponent::RebuildChildren() {
    const std::vector<std::int32_t> children = m_model.m_children;
    m_model.m_children.clear();
    for (std::int32_t number : children) {
        CGUIComponent* child = m_list ? m_list->FindListed(number) : nullptr;
        if (child && child->SetParent(m_number)) {
            m_model.RemoveChild(number);
            m_model.m_children.push_back(number);
            MarkChanged();
        }
    }
}

void CGUIComponent::BreakParentCycle() {
    if (!m_list)
        return;
    // Parent numbers only: the walk must not reorder the child lists read
    // with the image.
    std::set<CGUIComponent*> visited{this};
    for (CGUIComponent* walk = this;;) {
        CGUIComponent* next = m_list->FindListed(walk->m_model.m_parent);
        if (!next)
            return;
        if (next == this) {
            SetParent(m_model.m_parent);
            return;
        }
        if (!visited.insert(next).second)
            return;  // a cycle further up, not through this part
        walk = next;
    }
}

void CGUIComponent::CacheParent(CGUIComponent* parent) {
    m_cachedParent = parent;
    m_cachedParentNumber = parent->m_number;
    m_cachedGeneration = m_list->GetGeneration();
}

CGUIComponent* CGUIComponent::GetRootOwner() {
    CGUIComponent* part = this;
    while (part->m_owner)
        part = part->m_owner;
    return part;
}

CGUIComponent* CGUIComponent::FindOwnChild(std::size_t index, std::int32_t number) {
    // Only a part whose parent is this one counts as a child: a damaged
    // image may list parts that belong elsewhere (or this part itself).
    if (number < 1 || number == m_number || !m_list)
        return nullptr;
    // What the list holds under a number holds until it adds or removes a
    // part: the entries found under the list's generation are reused, and
    // the first use under a new one starts them afresh. An entry answers
    // only for its own number, so a child list changed since (or during a
    // walk) looks the number up again.
    const std::uint64_t generation = m_list->GetGeneration();
    if (m_childGeneration != generation) {
        m_firstChild = {};
        m_moreChildren.clear();
        m_childGeneration = generation;
    }
    // The first entry is kept with the frame's fields, the others apart.
    CChildEntry* entry = nullptr;
    if (index == 0)
        entry = &m_firstChild;
    else if (index - 1 < m_moreChildren.size())
        entry = &m_moreChildren[index - 1];
    CGUIComponent* child = nullptr;
    if (entry && entry->m_number == number) {
        child = entry->m_part;
    } else {
        child = m_list->FindListed(number);
        if (index < m_model.m_children.size()) {
            if (!entry) {
                m_moreChildren.resize(index);
                entry = &m_moreChildren[index - 1];
            }
            *entry = {number, child};
        }
    }
    return child && child->m_model.m_parent == m_number ? child : nullptr;
}

// ---- Links -------------------------------------------------------------------

void CGUIComponent::SetLink(std::int32_t& field, std::int32_t number) {
    if (field != number) {
        field = number;
        MarkChanged();
    }
}

void CGUIComponent::SetAlphaClipper(std::int32_t number) {
    if (number == m_model.m_alphaClipper)
        return;
    if (CAlphaClipperManager* clippers = m_list ? m_list->GetClipperManager() : nullptr) {
        if (m_model.m_alphaClipper > 0 && clippers->Has(m_model.m_alphaClipper))
            clippers->RemoveUse(m_model.m_alphaClipper);
        if (number > 0)
            clippers->AddUse(number);
    }
    SetLink(m_model.m_alphaClipper, number);
}

void CGUIComponent::SetFadeLink(std::int32_t number) {
    SetLink(m_model.m_fadeLink, number);
    if (m_model.m_fadeFactor != 0) {
        m_model.m_fadeFactor = 0;
        MarkChanged();
    }
}

void CGUIComponent::SetHScrollLink(std::int32_t number) {
    SetLink(m_model.m_hScrollLink, number);
}
void CGUIComponent::SetVScrollLink(std::int32_t number) {
    SetLink(m_model.m_vScrollLink, number);
}
void CGUIComponent::SetAlphaLink(std::int32_t number) {
    SetLink(m_model.m_alphaLink, number);
}
void CGUIComponent::SetCheckLink(std::int32_t number) {
    SetLink(m_model.m_checkLink, number);
}

void CGUIComponent::SetAlpha(int alpha) {
    SetLink(m_model.m_alpha, std::clamp(alpha, 0, 255));
}

CGUIView* CGUIComponent::GetLinkedView(std::int32_t link) {
    CGUIComponent* linked = link == 0 || !m_list ? nullptr : m_list->FindListed(link);
    return linked ? linked->m_view : nullptr;
}

// ---- Totals ------------------------------------------------------------------

float CGUIComponent::GetTotalX() {
    CGUIComponent* parent = GetParent();
    return AddOwnX(parent ? parent->GetTotalX() : 0.0f);
}

float CGUIComponent::GetTotalY() {
    CGUIComponent* parent = GetParent();
    return AddOwnY(parent ? parent->GetTotalY() : 0.0f);
}

std::int32_t CGUIComponent::GetTotalZ() {
    CGUIComponent* parent = GetParent();
    return (parent ? parent->GetTotalZ() : 0) + m_model.m_z;
}

const CGUIComponent::CSortTotals& CGUIComponent::GetSortTotals(std::uint64_t stamp) {
    if (m_sortStamp == stamp)
        return m_sortTotals;
    // The parent is asked first and then its own chain, as the walks of
    // GetTotalZ do: a parent found afresh moves to the end of its parent's
    // child list, in the same order either way.
    CSortTotals totals;
    if (CGUIComponent* parent = GetParent()) {
        const CSortTotals& above = parent->GetSortTotals(stamp);
        totals.m_parentZ = above.m_z;
        totals.m_z = above.m_z + m_model.m_z;
        totals.m_y = AddOwnY(above.m_y);
        totals.m_x = AddOwnX(above.m_x);
    } else {
        totals.m_z = 0 + m_model.m_z;
        totals.m_y = AddOwnY(0.0f);
        totals.m_x = AddOwnX(0.0f);
    }
    m_sortTotals = totals;
    m_sortStamp = stamp;
    return m_sortTotals;
}

std::int32_t CGUIComponent::GetMaxTreeZ() {
    std::int32_t largest = GetTotalZ();
    const CChildNumbers children(m_model.m_children);
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (CGUIComponent* child = GetOwnChild(i, children[i]))
            largest = std::max(largest, child->GetMaxTreeZ());
    }
    return largest;
}

bool CGUIComponent::IsTotalShown(bool conditionSwitch) {
    // Under a parent that holds whether it is shown (the frame's usual
    // case) or without one, GetParent would look nothing up.
    const CHeld* above = HeldAbove();
    if (above && above->m_shownKnown && above->m_switch == conditionSwitch) {
        if (!above->m_shown)
            return false;
    } else if (!SurelyParentless()) {
        return IsShownUnderParent(conditionSwitch);
    }
    return IsOwnShown(conditionSwitch);
}

bool CGUIComponent::IsShownUnderParent(bool conditionSwitch) {
    CGUIComponent* parent = GetParent();
    if (parent && !(parent->HoldsShown(conditionSwitch) ? parent->Held().m_shown
                                                        : parent->IsTotalShown(conditionSwitch)))
        return false;
    return IsOwnShown(conditionSwitch);
}

bool CGUIComponent::IsCheckLinkOn() {
    const std::int32_t link = m_model.m_checkLink;
    CGUIComponent* linked = link == 0 || !m_list ? nullptr : m_list->FindListed(link);
    if (!linked || !linked->m_view || linked->m_view->GetViewKind() != kViewCheckBox)
        return true;
    CGUIView* checkBox = linked->MakeCheckBoxView();
    return checkBox && checkBox->GetCheckState();
}

std::int32_t CGUIComponent::GetTotalAlpha() {
    CGUIComponent* parent = GetParent();
    const std::int32_t parentAlpha = parent ? parent->GetTotalAlpha() : 255;
    const float rate = GetScrollbarRate(m_model.m_alphaLink);
    const float own = static_cast<float>(m_model.m_alpha) * (rate * m_model.m_fadeFactor);
    // Values restored from save images are not range-checked: keep the product in range.
    const auto ownAlpha =
        std::isfinite(own) ? static_cast<std::int32_t>(std::clamp(own, -2.0e9f, 2.0e9f)) : 0;
    return CombineRate(parentAlpha, ownAlpha);
}

std::int32_t CGUIComponent::GetTotalAddR() {
    CGUIComponent* parent = GetParent();
    return CombineAdd(m_model.m_addColor[0], parent ? parent->GetTotalAddR() : 0);
}
std::int32_t CGUIComponent::GetTotalAddG() {
    CGUIComponent* parent = GetParent();
    return CombineAdd(m_model.m_addColor[1], parent ? parent->GetTotalAddG() : 0);
}
std::int32_t CGUIComponent::GetTotalAddB() {
    CGUIComponent* parent = GetParent();
    return CombineAdd(m_model.m_addColor[2], parent ? parent->GetTotalAddB() : 0);
}
std::int32_t CGUIComponent::GetTotalMultiplyR() {
    CGUIComponent* parent = GetParent();
    return CombineRate(parent ? parent->GetTotalMultiplyR() : 255, m_model.m_multiplyColor[0]);
}
std::int32_t CGUIComponent::GetTotalMultiplyG() {
    CGUIComponent* parent = GetParent();
    return CombineRate(parent ? parent->GetTotalMultiplyG() : 255, m_model.m_multiplyColor[1]);
}
std::int32_t CGUIComponent::GetTotalMultiplyB() {
    CGUIComponent* parent = GetParent();
    return CombineRate(parent ? parent->GetTotalMultiplyB() : 255, m_model.m_multiplyColor[2]);
}
float CGUIComponent::GetTotalScaleX() {
    CGUIComponent* parent = GetParent();
    return m_model.m_scaleX * (parent ? parent->GetTotalScaleX() : 1.0f);
}
float CGUIComponent::GetTotalScaleY() {
    CGUIComponent* parent = GetParent();
    return m_model.m_scaleY * (parent ? parent->GetTotalScaleY() : 1.0f);
}
float CGUIComponent::GetTotalRotateX() {
    CGUIComponent* parent = GetParent();
    return m_model.m_rotationX + (parent ? parent->GetTotalRotateX() : 0.0f);
}
float CGUIComponent::GetTotalRotateY() {
    CGUIComponent* parent = GetParent();
    return m_model.m_rotationY + (parent ? parent->GetTotalRotateY() : 0.0f);
}
float CGUIComponent::GetTotalRotateZ() {
    CGUIComponent* parent = GetParent();
    return m_model.m_rotationZ + (parent ? parent->GetTotalRotateZ() : 0.0f);
}

std::int32_t CGUIComponent::GetTotalAlphaClipper() {
    if (m_model.m_alphaClipper != 0)
        return m_model.m_alphaClipper;
    if (const CHeld* above = HeldAbove())
        return above->m_alphaClipper;
    if (SurelyParentless())
        return 0;
    return GetParentAlphaClipper();
}

std::int32_t CGUIComponent::GetParentAlphaClipper() {
    CGUIComponent* parent = GetParent();
    if (parent && parent->HoldsTotals())
        return parent->Held().m_alphaClipper;
    return parent ? parent->GetTotalAlphaClipper() : 0;
}

std::int32_t CGUIComponent::GetInheritedState() {
    CGUIComponent* parent = GetParent();
    if (parent && parent->m_view && parent->m_view->GetViewKind() == kViewParts)
        return parent->m_view->GetState();
    return m_view ? m_view->GetState() : 0;
}

__attribute__((always_inline)) inline void CGUIComponent::FoldOwnPlacement(CTotalsRun& run) {
    const CGUIModel& m = m_model;
    run.m_x = AddOwnX(run.m_x);
    run.m_y = AddOwnY(run.m_y);
    run.m_scaleX = m.m_scaleX * run.m_scaleX;
    run.m_scaleY = m.m_scaleY * run.m_scaleY;
    run.m_rotateX = m.m_rotationX + run.m_rotateX;
    run.m_rotateY = m.m_rotationY + run.m_rotateY;
    run.m_rotateZ = m.m_rotationZ + run.m_rotateZ;
    run.m_alpha = FoldOwnAlpha(run.m_alpha);
}

__attribute__((always_inline)) inline void CGUIComponent::CopyPlacement(const CTotalsRun& run,
                                                                        IComponentState::CTotals& totals) {
    totals.m_x = run.m_x;
    totals.m_y = run.m_y;
    totals.m_scaleX = run.m_scaleX;
    totals.m_scaleY = run.m_scaleY;
    totals.m_rotationX = run.m_rotateX;
    totals.m_rotationY = run.m_rotateY;
    totals.m_rotationZ = run.m_rotateZ;
    totals.m_alpha = run.m_alpha;
}

__attribute__((always_inline)) inline void CGUIComponent::FoldOwnTotals(CTotalsRun& run) {
    const CGUIModel& m = m_model;
    FoldOwnPlacement(run);
    // No colours (the usual part) leaves the colour totals exactly as they
    // are: the totals so far are in range, 0 + x is x and x * 255 / 255 is x.
    if (m.m_addColor[0] == 0 && m.m_addColor[1] == 0 && m.m_addColor[2] == 0 && m.m_multiplyColor[0] == 255 &&
        m.m_multiplyColor[1] == 255 && m.m_multiplyColor[2] == 255)
        return;
    for (int c = 0; c < 3; ++c) {
        run.m_add[c] = CombineAdd(m.m_addColor[c], run.m_add[c]);
        run.m_multiply[c] = CombineRate(run.m_multiply[c], m.m_multiplyColor[c]);
    }
}

__attribute__((always_inline)) inline std::int32_t CGUIComponent::FoldOwnAlpha(std::int32_t above) {
    const CGUIModel& m = m_model;
    // Full alpha and no fade (the usual part) leaves the total alpha as it
    // is: x * 255 / 255 is x, in range.
    if (m.m_alpha == 255 && m.m_fadeFactor == 1.0f && m.m_alphaLink == 0)
        return above;
    return CombineOwnAlpha(above);
}

std::int32_t CGUIComponent::CombineOwnAlpha(std::int32_t above) {
    const CGUIModel& m = m_model;
    // No link: the rate GetScrollbarRate answers without a lookup.
    const float rate = m.m_alphaLink == 0 ? 1.0f : GetScrollbarRate(m.m_alphaLink);
    const float own = static_cast<float>(m.m_alpha) * (rate * m.m_fadeFactor);
    const auto ownAlpha =
        std::isfinite(own) ? static_cast<std::int32_t>(std::clamp(own, -2.0e9f, 2.0e9f)) : 0;
    return CombineRate(above, ownAlpha);
}

void CGUIComponent::FoldParentTotals(CGUIComponent* parent, CTotalsRun& run) {
    if (!parent)
        return;
    // The parent's totals held for its children's update are what the walk
    // below would fold.
    if (parent->HoldsTotals()) {
        run = parent->Held().m_totals;
        return;
    }
    // The parts from the parent up to the root, asked in the order the
    // getters' recursion asks them; then folded from the root down with the
    // getters' own expressions.
    constexpr std::size_t kLocal = 16;
    CGUIComponent* local[kLocal];
    std::vector<CGUIComponent*> more;
    std::size_t count = 0;
    for (CGUIComponent* part = parent; part; part = part->GetParent()) {
        if (count < kLocal) {
            local[count] = part;
        } else {
            if (more.empty())
                more.assign(local, local + kLocal);
            more.push_back(part);
        }
        ++count;
    }
    CGUIComponent* const* chain = more.empty() ? local : more.data();
    for (std::size_t i = count; i-- > 0;)
        chain[i]->FoldOwnTotals(run);
}

__attribute__((always_inline)) inline void CGUIComponent::FoldOwnInto(CTotalsRun& run,
                                                                      IComponentState::CTotals& totals) {
    for (int c = 0; c < 3; ++c) {
        totals.m_parentAdd[c] = run.m_add[c];
        totals.m_parentMultiply[c] = run.m_multiply[c];
    }
    FoldOwnTotals(run);
    CopyPlacement(run, totals);
}

void CGUIComponent::CopyTints(const CTotalsRun& run, std::int32_t add[3], std::int32_t multiply[3]) {
    // With the part's own colours folded in, the run's colours are the
    // part's total colours, as the colour getters combine them (a part
    // without colours leaves them as they were, which are in range).
    for (int c = 0; c < 3; ++c) {
        add[c] = run.m_add[c];
        multiply[c] = run.m_multiply[c];
    }
}

void CGUIComponent::GetTotals(IComponentState::CTotals& totals) {
    // The totals above the part: its parent's held ones or, without a
    // parent, none; else the walk.
    static constexpr CTotalsRun kNothingAbove{};
    const CTotalsRun* run = &kNothingAbove;
    if (const CHeld* held = HeldAbove())
        run = &held->m_totals;
    else if (!SurelyParentless())
        return GetTotalsByWalk(totals);
    // FoldOwnInto without the part's own colours, which the totals leave out.
    const CTotalsRun& above = *run;
    static_assert(sizeof totals.m_parentAdd == sizeof above.m_add &&
                  sizeof totals.m_parentMultiply == sizeof above.m_multiply);
    std::memcpy(totals.m_parentAdd, above.m_add, sizeof above.m_add);
    std::memcpy(totals.m_parentMultiply, above.m_multiply, sizeof above.m_multiply);
    CTotalsRun placed = above;
    FoldOwnPlacement(placed);
    CopyPlacement(placed, totals);
}

void CGUIComponent::GetTotalsByWalk(IComponentState::CTotals& totals) {
    CTotalsRun run;
    FoldParentTotals(GetParent(), run);
    FoldOwnInto(run, totals);
}

void CGUIComponent::GetTotalsAndTints(IComponentState::CTotals& totals, std::int32_t add[3],
                                      std::int32_t multiply[3]) {
    CTotalsRun run;
    FoldParentTotals(GetParent(), run);
    FoldOwnInto(run, totals);
    CopyTints(run, add, multiply);
}

void CGUIComponent::GetShownTotals(bool conditionSwitch, CShownTotals& out) {
    constexpr std::size_t kLocal = 16;
    CGUIComponent* chain[kLocal];
    std::size_t count = 0;
    bool walked = true;
    bool shown = true;
    std::int32_t clipper = 0;
    for (CGUIComponent* part = this; part; part = part->GetParent()) {
        const CGUIModel& m = part->m_model;
        if (count == kLocal || m.m_checkLink != 0) {
            walked = false;
            break;
        }
        shown = shown && m.m_show && (!m.m_conditionalShow || conditionSwitch);
        if (clipper == 0)
            clipper = m.m_alphaClipper;
        chain[count++] = part;
    }
    if (!walked) {
        out.m_shown = IsTotalShown(conditionSwitch);
        if (!out.m_shown)
            return;
        GetTotalsAndTints(out.m_totals, out.m_add, out.m_multiply);
        out.m_alphaClipper = GetTotalAlphaClipper();
        return;
    }
    out.m_shown = shown;
    if (!shown)
        return;
    out.m_alphaClipper = clipper;
    // Folded from the root down as GetTotals folds them.
    CTotalsRun run;
    for (std::size_t i = count; i-- > 1;)
        chain[i]->FoldOwnTotals(run);
    FoldOwnInto(run, out.m_totals);
    CopyTints(run, out.m_add, out.m_multiply);
}

bool CGUIComponent::IsChangedInTree() {
    for (CGUIComponent* part = this; part; part = part->GetParent()) {
        if (part->m_model.m_changed)
            return true;
    }
    return false;
}

bool CGUIComponent::IsAlphaClipperInTree() {
    CAlphaClipperManager* clippers = m_list ? m_list->GetClipperManager() : nullptr;
    if (m_number > 0 && clippers && clippers->Has(m_number))
        return true;
    const CChildNumbers children(m_model.m_children);
    for (std::size_t i = 0; i < children.size(); ++i) {
        CGUIComponent* child = GetOwnChild(i, children[i]);
        if (child && child->IsAlphaClipperInTree())
            return true;
    }
    return false;
}

std::int32_t CGUIComponent::GetScrollbarOffset(std::int32_t link) {
    CGUIView* view = GetLinkedView(link);
    if (!view)
        return 0;
    CGUIComponent* linked = m_list->Find(link);
    const int kind = view->GetViewKind();
    if (kind != kViewVScrollbar && kind != kViewHScrollbar)
        return 0;
    CGUIView* bar = linked->MakeView(kind);
    return bar ? bar->GetScrollOffset() : 0;
}

float CGUIComponent::GetScrollbarRate(std::int32_t link) {
    CGUIView* view = GetLinkedView(link);
    if (!view)
        return 1.0f;
    CGUIComponent* linked = m_list->Find(link);
    const int kind = view->GetViewKind();
    if (kind != kViewVScrollbar && kind != kViewHScrollbar)
        return 1.0f;
    CGUIView* bar = linked->MakeView(kind);
    return bar ? bar->GetScrollRate() : 1.0f;
}

void CGUIComponent::GetScreenCorners(int state, float corners[8]) {
    Update(0, false, true);
    const float x = GetTotalX();
    const float y = GetTotalY();
    const int w = m_view ? m_view->GetWidth(state) : 0;
    const int h = m_view ? m_view->GetHeight(state) : 0;
    const float scaleX = GetTotalScaleX();
    const float scaleY = GetTotalScaleY();
    const float rotateX = GetTotalRotateX();
    const float rotateY = GetTotalRotateY();
    const float rotateZ = GetTotalRotateZ();
    const bool rotatable = m_view && m_view->IsRotatable(state);
    const bool scalable = m_view && m_view->IsScalable(state);
    const bool plain = scaleX == 1.0f && scaleY == 1.0f && !IsNonTrivialAngle(rotateX) &&
                       !IsNonTrivialAngle(rotateY) && !IsNonTrivialAngle(rotateZ);
    if (!plain && (rotatable || scalable)) {
        if (w < 1 || h < 1) {
            for (int i = 0; i < 4; ++i) {
                corners[2 * i] = x;
                corners[2 * i + 1] = y;
            }
            return;
        }
        math::Matrix m{};
        for (int i = 0; i < 4; ++i)
            m.m[i][i] = 1.0f;
        if (scalable) {
            math::Matrix scale{};
            scale.m[0][0] = scaleX;
            scale.m[1][1] = scaleY;
            scale.m[2][2] = 1.0f;
            scale.m[3][3] = 1.0f;
            math::MatrixMultiplyInPlace(&m, scale);
        }
        if (rotatable) {
            if (rotateY != 0)
                math::MatrixMultiplyInPlace(&m, math::MatrixRotationY(-rotateY));
            if (rotateX != 0)
                math::MatrixMultiplyInPlace(&m, math::MatrixRotationX(-rotateX));
            if (rotateZ != 0)
                math::MatrixMultiplyInPlace(&m, math::MatrixRotationZ(-rotateZ));
        }
        const COriginPosMode mode(m_model.m_originMode);
        const auto ox = static_cast<float>(mode.GetXOffset(w));
        const auto oy = static_cast<float>(mode.GetYOffset(h));
        const auto fw = static_cast<float>(w);
        const auto fh = static_cast<float>(h);
        math::Vector3 quad[4] = {{ox, oy, 0}, {ox + fw, oy, 0}, {ox, oy + fh, 0}, {ox + fw, oy + fh, 0}};
        ProjectQuadCorners(m, quad, x, y, m_model.m_projection);
        for (int i = 0; i < 4; ++i) {
            corners[2 * i] = quad[i].x;
            corners[2 * i + 1] = quad[i].y;
        }
        return;
    }
    int ox = 0;
    int oy = 0;
    switch (m_model.m_originMode) {
        case 2:
        case 5:
        case 8:
            ox = -(w / 2);
            break;
        case 3:
        case 6:
        case 9:
            ox = -w;
            break;
        default:
            break;
    }
    switch (m_model.m_originMode) {
        case 4:
        case 5:
        case 6:
            oy = -(h / 2);
            break;
        case 7:
        case 8:
        case 9:
            oy = -h;
            break;
        default:
            break;
    }
    const float left = x + static_cast<float>(ox);
    const float top = y + static_cast<float>(oy);
    const float values[8] = {left,
                             top,
                             left + static_cast<float>(w),
                             top,
                             left,
                             top + static_cast<float>(h),
                             left + static_cast<float>(w),
                             top + static_cast<float>(h)};
    std::copy(values, values + 8, corners);
}

// ---- Views -------------------------------------------------------------------

CGUIView* CGUIComponent::MakeView(int kind) {
    if (m_view && m_view->GetViewKind() == kind)
        return m_view;
    ReleaseView();
    // A new view (or none) is a change the frame step must see.
    NoteChange();
    m_view = CGUIViewFactory::Make(kind, this, m_list, m_controller);
    if (m_view)
        m_view->AddObserver(this);
    return m_view;
}

// ---- Motion and the frame ----------------------------------------------------

bool CGUIComponent::AddMotionCG(const std::string& pattern, std::int32_t first, std::int32_t count,
                                std::int32_t start, std::int32_t end, const std::string& curve) {
    CMotionDataInt record;
    record.InitWithText(first, first + count, start, end, pattern, curve);
    m_model.m_cgList.Add(record);
    for (std::int32_t i = 0; i < count; ++i) {
        // The pattern comes from the script: only one integer conversion is
        // formatted, anything else names no CG.
        std::string name;
        if (!FormatIntPattern(pattern, first + i, name) || !cgmanager::ExistsCG(name))
            return false;
    }
    return true;
}

void CGUIComponent::UpdateMotion(std::int32_t step, bool fast) {
    m_model.AdvanceMotion(step, fast);
    std::string name;
    if (m_model.GetMotionCGName(name)) {
        CGUIView* view = MakePartsView();
        CLLParts* slots = view ? view->GetLLParts() : nullptr;
        if (slots) {
            const int state = view->GetState();
            slots->SetSpriteKind(kSpriteKindCG, state);
            if (auto* sprite = dynamic_cast<CCGSprite*>(slots->GetSprite(state)))
                sprite->SetCG(name, sprite->GetTransform());
        }
    }
    const bool hGauge = !m_model.m_hGaugeAList.m_records.empty() && !m_model.m_hGaugeBList.m_records.empty();
    const bool vGauge = !m_model.m_vGaugeAList.m_records.empty() && !m_model.m_vGaugeBList.m_records.empty();
    const bool numeral = !m_model.m_numeralList.m_records.empty();
    if (!hGauge && !vGauge && !numeral)
        return;
    CGUIView* view = MakePartsView();
    CLLParts* slots = view ? view->GetLLParts() : nullptr;
    if (!slots)
        return;
    const std::int32_t time = m_model.m_motionTime;
    // The gauge setters mark the sprite dirty only when a value changes.
    if (hGauge) {
        const float numerator = m_model.m_hGaugeAList.GetValue(time);
        const float denominator = m_model.m_hGaugeBList.GetValue(time);
        m_model.m_changed = true;
        if (CHGaugeSprite* gauge = slots->GetHGaugeSprite(view->GetState())) {
            gauge->SetNumerator(numerator);
            gauge->SetDenominator(denominator);
        }
    }
    if (vGauge) {
        const float numerator = m_model.m_vGaugeAList.GetValue(time);
        const float denominator = m_model.m_vGaugeBList.GetValue(time);
        m_model.m_changed = true;
        if (CVGaugeSprite* gauge = slots->GetVGaugeSprite(view->GetState())) {
            gauge->SetNumerator(numerator);
            gauge->SetDenominator(denominator);
        }
    }
    if (numeral) {
        const std::int32_t value = m_model.m_numeralList.GetValue(time);
        m_model.m_changed = true;
        if (CNumeralSprite* sprite = slots->GetNumeralSprite(view->GetState())) {
            sprite->SetValue(value);
            sprite->Rebuild();
        }
    }
}

CGUIView* CGUIComponent::GetViewOrSprite(int kind, int state) {
    if (kind >= 0 && kind < kViewParts)
        return MakeView(kind);
    CGUIView* view = MakePartsView();
    if (view && view->GetLLParts())
        view->GetLLParts()->SetSpriteKind(kind, state);
    return view;
}

void CGUIComponent::GetSpriteNumbers(int state, std::vector<int>& numbers) {
    if (!m_view)
        return;
    if (m_view->GetViewKind() == kViewParts) {
        CLLParts* slots = m_view->GetLLParts();
        CSprite* sprite = slots && state >= 0 && state <= 3 ? slots->GetSprite(state) : nullptr;
        if (sprite)
            sprite->GetSpriteNumbers(numbers);
        return;
    }
    std::vector<CPartsController*> sources;
    m_view->CollectControllers(sources);
    for (CPartsController* source : sources) {
        CLLParts* slots = source && source->GetView() ? source->GetView()->GetLLParts() : nullptr;
        if (!slots)
            continue;
        for (int shown = 1; shown <= 3; ++shown) {
            if (CSprite* sprite = slots->GetSprite(shown))
                sprite->GetSpriteNumbers(numbers);
        }
    }
}

void CGUIComponent::UpdateLinkedFade(std::int32_t elapsed, bool fast) {
    float factor = 1.0f;
    const std::int32_t link = m_model.m_fadeLink;
    if (CGUIComponent* linked = link != 0 && m_list ? m_list->FindListed(link) : nullptr) {
        if (fast)
            elapsed *= m_model.m_speedFactor;
        const int state = linked->m_view ? linked->m_view->GetState() : 0;
        const float direction = (state == 2 || state == 3) ? 1.0f : -1.0f;
        // A fade time of 0 would divide by zero: the fade is then immediate.
        const float step = m_fadeTime != 0
                               ? direction * static_cast<float>(elapsed) / static_cast<float>(m_fadeTime)
                               : direction;
        factor = std::clamp(m_model.m_fadeFactor + step, 0.0f, 1.0f);
    }
    if (m_model.m_fadeFactor != factor) {
        m_model.m_fadeFactor = factor;
        MarkChanged();
    }
}

void CGUIComponent::UpdateLinkedCheck() {
    bool state = true;
    CGUIView* view = GetLinkedView(m_model.m_checkLink);
    if (view && view->GetViewKind() == kViewCheckBox)
        state = view->GetCheckState();
    if (!m_checkState && state)
        MarkChanged();
    m_checkState = state;
}

void CGUIComponent::Update(std::int32_t elapsed, bool fast, bool conditionSwitch) {
    // Updated again while its children update (no tree reaches a part
    // twice): what it holds for them may no longer stand.
    const bool reentered = m_totalsHeld;
    m_totalsHeld = false;
    if (m_list)
        m_list->NoteUpdate(this);
    // Without a link, the linked values are known without a call: no fade
    // link fades to 1, no scroll link scrolls by 0, no alpha link rates 1,
    // no check link checks.
    const CGUIModel& m = m_model;
    if (m.m_fadeLink != 0 || m.m_fadeFactor != 1.0f)
        UpdateLinkedFade(elapsed, fast);
    if (m.m_conditionalShow && m_lastConditionSwitch != conditionSwitch) {
        m_lastConditionSwitch = conditionSwitch;
        MarkChanged();
    }
    const std::int32_t hOffset = m.m_hScrollLink == 0 ? 0 : GetScrollbarOffset(m.m_hScrollLink);
    const std::int32_t vOffset = m.m_vScrollLink == 0 ? 0 : GetScrollbarOffset(m.m_vScrollLink);
    if (hOffset != m_hScrollOffset || vOffset != m_vScrollOffset)
        MarkChanged();
    m_hScrollOffset = hOffset;
    m_vScrollOffset = vOffset;
    const float rate = m.m_alphaLink == 0 ? 1.0f : GetScrollbarRate(m.m_alphaLink);
    if (rate != m_alphaRate)
        MarkChanged();
    m_alphaRate = rate;
    if (m.m_checkLink != 0 || !m_checkState)
        UpdateLinkedCheck();
    if (m_view)
        m_view->Update(elapsed, fast, conditionSwitch);
    if (!m_model.m_children.empty())
        UpdateChildren(elapsed, fast, conditionSwitch, reentered);
    m_markedUpdate = m_model.m_changed;
    if (m_list)
        m_list->NoteUpdated(this, m_walkStamp);
}

void CGUIComponent::UpdateChildren(std::int32_t elapsed, bool fast, bool conditionSwitch, bool reentered) {
    // The children's updates ask for totals through this part: they are
    // taken once here, top down, instead of by a walk to the root for each
    // child. Nothing a child's update does moves the parts above it; a part
    // added or removed meanwhile makes the children walk again.
    const bool hold = m_list && !reentered;
    if (hold)
        HoldTotals(conditionSwitch);
    const CChildNumbers children(m_model.m_children);
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (CGUIComponent* child = GetOwnChild(i, children[i]))
            child->Update(elapsed, fast, conditionSwitch);
    }
    if (hold) {
        m_totalsHeld = false;
        s_held.PopTo(m_heldIndex);
    }
}

void CGUIComponent::HoldTotals(bool conditionSwitch) {
    const CHeld* above = HeldAbove();
    const CGUIModel& m = m_model;
    const std::size_t index = s_held.size();
    if (above || SurelyParentless()) {
        // What the getters answer, from the parent's held record (or from
        // nothing above) without asking them: GetParent would look nothing
        // up. The record is made in its place on the stack, which may move.
        // The parent's record is s_held[m_cachedParent->m_heldIndex].
        const std::size_t aboveIndex = above ? m_cachedParent->m_heldIndex : 0;
        CHeld& held = s_held.Push();
        above = above ? &s_held[aboveIndex] : nullptr;
        held.m_totals = above ? above->m_totals : CTotalsRun{};
        FoldOwnTotals(held.m_totals);
        held.m_alphaClipper = m.m_alphaClipper != 0 ? m.m_alphaClipper : above ? above->m_alphaClipper : 0;
        held.m_shownKnown =
            m.m_checkLink == 0 && (!above || (above->m_shownKnown && above->m_switch == conditionSwitch));
        // Known only without a check link, which IsOwnShown then passes.
        held.m_shown = held.m_shownKnown && (!above || above->m_shown) && IsOwnShown(conditionSwitch);
        held.m_switch = held.m_shownKnown && conditionSwitch;
        held.m_generation = m_list->GetGeneration();
    } else {
        HoldWalkedTotals(conditionSwitch);
    }
    m_heldIndex = static_cast<std::uint32_t>(index);
    m_totalsHeld = true;
}

void CGUIComponent::HoldWalkedTotals(bool conditionSwitch) {
    const CGUIModel& m = m_model;
    CHeld held;
    CGUIComponent* parent = GetParent();
    FoldParentTotals(parent, held.m_totals);
    FoldOwnTotals(held.m_totals);
    held.m_alphaClipper = GetTotalAlphaClipper();
    // Whether the part is shown through its tree, held as well unless a
    // linked check box decides it along the chain.
    held.m_shownKnown = m.m_checkLink == 0 && (!parent || parent->HoldsShown(conditionSwitch));
    if (held.m_shownKnown) {
        held.m_shown = IsTotalShown(conditionSwitch);
        held.m_switch = conditionSwitch;
    }
    held.m_generation = m_list->GetGeneration();
    s_held.Push() = held;
}

void CGUIComponent::CHeldStack::Grow() {
    const std::size_t capacity = std::max<std::size_t>(16, m_capacity * 2);
    auto records = std::make_unique<CHeld[]>(capacity);
    std::copy(m_records.get(), m_records.get() + m_size, records.get());
    m_records = std::move(records);
    m_capacity = capacity;
}

// ---- Frames that change nothing ---------------------------------------------------

void CGUIComponent::MakeSettledImage(CSettledImage& image) const {
    std::uint32_t* word = image.m_words;
    auto put = [&word](auto value) {
        if constexpr (std::is_same_v<decltype(value), float>)
            *word++ = std::bit_cast<std::uint32_t>(value);
        else
            *word++ = static_cast<std::uint32_t>(value);
    };
    const CGUIModel& m = m_model;
    // IsTreeSettled answers false while a link or the alpha clipper is set,
    // before it compares: an image taken with one set matches only if none
    // is set now, so whether one was set stands for their six values.
    const bool linked = HasLinkOrClipper(m);
    put(std::uint32_t{m.m_stateLocked} | std::uint32_t{m.m_show} << 1 |
        std::uint32_t{m.m_conditionalShow} << 2 | std::uint32_t{m.m_textureFlag} << 3 |
        std::uint32_t{linked} << 4);
    put(m.m_x);
    put(m.m_y);
    put(m.m_z);
    put(m.m_originMode);
    put(m.m_alpha);
    put(m.m_fadeFactor);
    for (int i = 0; i < 3; ++i) {
        put(m.m_addColor[i]);
        put(m.m_multiplyColor[i]);
    }
    put(m.m_drawFilter);
    put(m.m_scaleX);
    put(m.m_scaleY);
    put(m.m_rotationX);
    put(m.m_rotationY);
    put(m.m_rotationZ);
    put(m.m_smoothing);
    put(m.m_speedFactor);
    put(m.m_parent);
    put(m.m_shakeX);
    put(m.m_shakeY);
    put(m_hScrollOffset);
    put(m_vScrollOffset);
    put(m_alphaRate);
    while (word < image.m_words + CSettledImage::kWords)
        *word++ = 0;
    image.m_view = m_view;
}

bool CGUIComponent::CSettledImage::operator==(const CSettledImage& other) const {
    return m_view == other.m_view && std::memcmp(m_words, other.m_words, sizeof m_words) == 0;
}

bool CGUIComponent::PeekUncachedParent() const {
    // A parent number the list does not hold finds nothing either way.
    return !m_list->FindListed(m_model.m_parent);
}

void CGUIComponent::KeepMovingOrSettledImage() {
    // A part whose changed flag was set for this update and for the one
    // before is moving: its flag will most likely be set again by the next
    // frame, which then looks no further, and the image is not written. If
    // it stopped, the next frame finds no image and updates it once more
    // (nothing to push), and it keeps its image then. A part changed once
    // keeps its image as any other, and settles by the next frame.
    const bool moving = m_markedUpdate && m_markedBefore;
    m_markedBefore = m_markedUpdate;
    m_markedUpdate = false;
    if (moving) {
        m_settledKept = false;
        return;
    }
    MakeSettledImage(m_settledImage);
    m_settledKept = true;
}

bool CGUIComponent::IsTreeSettled(const CAlphaClipperManager* clippers, std::vector<CGUIComponent*>* reporters) {
    if (!m_settledKept || m_model.m_changed)
        return false;
    if (HasLinkOrClipper(m_model))
        return false;
    if (clippers && m_number > 0 && clippers->Has(m_number))
        return false;
    // The view first: a view that reports every frame (a hovered widget)
    // answers without the image being made.
    const bool reports = m_view && !m_view->IsSettled();
    if (reports && (!reporters || !m_view->OnlyReports()))
        return false;
    CSettledImage now;
    MakeSettledImage(now);
    if (!(now == m_settledImage))
        return false;
    if (reports)
        reporters->push_back(this);
    const CChildNumbers children(m_model.m_children);
    for (std::size_t i = 0; i < children.size(); ++i) {
        CGUIComponent* child = GetOwnChild(i, children[i]);
        if (child && !child->IsTreeSettled(clippers, reporters))
            return false;
    }
    return true;
}

// ---- Image -------------------------------------------------------------------

bool CGUIComponent::Save(fileimage::CFileImageMaker& writer) {
    if (!m_model.Save(writer) || !m_view)
        return false;
    writer.WriteInt(m_view->GetViewKind());
    return m_view->Save(writer);
}

bool CGUIComponent::Load(fileimage::CFileImageAnalyser& reader, bool fresh) {
    ReleaseView();
    m_cachedParent = nullptr;
    if (!m_model.Load(reader))
        return false;
    std::int32_t kind = 0;
    if (!reader.ReadInt(kind))
        return false;
    // A kind outside the known views would leave the part without a view.
    if (kind < 0 || kind >= kViewKindCount)
        return false;
    CGUIView* view = MakeView(kind);
    if (!view || !view->Load(reader, fresh))
        return false;
    if (fresh) {
        if (m_model.m_parent != 0) {
            m_model.m_parent = 0;
            MarkChanged();
        }
        m_model.m_children.clear();
    }
    return true;
}

// ---- Events ------------------------------------------------------------------

void CGUIComponent::OnFirstUpdate(IEventSender*) {
    m_subject.Notify(&IEventObserver::OnFirstUpdate);
}
void CGUIComponent::OnMouseEnter(IEventSender*, int x, int y) {
    m_subject.Notify(&IEventObserver::OnMouseEnter, x, y);
}
void CGUIComponent::OnMouseMove(IEventSender*, int x, int y) {
    m_subject.Notify(&IEventObserver::OnMouseMove, x, y);
}
void CGUIComponent::OnMouseLeave(IEventSender*, int x, int y) {
    m_subject.Notify(&IEventObserver::OnMouseLeave, x, y);
}
void CGUIComponent::OnWheel(IEventSender*, int forward, int backward) {
    m_subject.Notify(&IEventObserver::OnWheel, forward, backward);
}
void CGUIComponent::OnClick(IEventSender*, int x, int y, int button) {
    m_subject.Notify(&IEventObserver::OnClick, x, y, button);
}
void CGUIComponent::OnMouseOver(IEventSender*, int x, int y, int hoverTime) {
    m_subject.Notify(&IEventObserver::OnMouseOver, x, y, hoverTime);
}
void CGUIComponent::OnDragBegin(IEventSender*) {
    m_subject.Notify(&IEventObserver::OnDragBegin);
}
void CGUIComponent::OnDrag(IEventSender*, int startX, int startY, int x, int y) {
    m_subject.Notify(&IEventObserver::OnDrag, startX, startY, x, y);
}
void CGUIComponent::OnDragEnd(IEventSender*) {
    m_subject.Notify(&IEventObserver::OnDragEnd);
}
void CGUIComponent::OnDragEnter(IEventSender*, int part) {
    m_subject.Notify(&IEventObserver::OnDragEnter, part);
}
void CGUIComponent::OnDragOver(IEventSender*, int part, int x, int y) {
    m_subject.Notify(&IEventObserver::OnDragOver, part, x, y);
}
void CGUIComponent::OnDrop(IEventSender*, int part, int x, int y) {
    m_subject.Notify(&IEventObserver::OnDrop, part, x, y);
}
void CGUIComponent::OnDragLeave(IEventSender*, int part) {
    m_subject.Notify(&IEventObserver::OnDragLeave, part);
}
void CGUIComponent::OnKeyDown(IEventSender*, int key) {
    m_subject.Notify(&IEventObserver::OnKeyDown, key);
}
void CGUIComponent::OnKeyPressing(IEventSender*, int key) {
    m_subject.Notify(&IEventObserver::OnKeyPressing, key);
}
void CGUIComponent::OnKeyRepeat(IEventSender*, int key) {
    m_subject.Notify(&IEventObserver::OnKeyRepeat, key);
}
void CGUIComponent::OnKeyUp(IEventSender*, int key) {
    m_subject.Notify(&IEventObserver::OnKeyUp, key);
}
void CGUIComponent::OnFocusIn(IEventSender*) {
    m_subject.Notify(&IEventObserver::OnFocusIn);
}
void CGUIComponent::OnFocusOut(IEventSender*) {
    m_subject.Notify(&IEventObserver::OnFocusOut);
}
void CGUIComponent::OnScroll(IEventSender*, int position, int maximum) {
    m_subject.Notify(&IEventObserver::OnScroll, position, maximum);
}
void CGUIComponent::OnTextChanged(IEventSender*) {
    m_subject.Notify(&IEventObserver::OnTextChanged);
}
void CGUIComponent::OnCheckChanged(IEventSender*, bool checked) {
    m_subject.Notify(&IEventObserver::OnCheckChanged, checked);
}
void CGUIComponent::OnItemSelected(IEventSender*, int index) {
    m_subject.Notify(&IEventObserver::OnItemSelected, index);
}

// ---- The slots' view of the part ------------------------------------------------

float CGUIComponentState::GetTotalX() const {
    return m_part->GetTotalX();
}
float CGUIComponentState::GetTotalY() const {
    return m_part->GetTotalY();
}
int CGUIComponentState::GetOriginPosMode() const {
    return m_part->GetModel().m_originMode;
}
float CGUIComponentState::GetTotalScaleX() const {
    return m_part->GetTotalScaleX();
}
float CGUIComponentState::GetTotalScaleY() const {
    return m_part->GetTotalScaleY();
}
float CGUIComponentState::GetTotalRotationX() const {
    return m_part->GetTotalRotateX();
}
float CGUIComponentState::GetTotalRotationY() const {
    return m_part->GetTotalRotateY();
}
float CGUIComponentState::GetTotalRotationZ() const {
    return m_part->GetTotalRotateZ();
}
const CPartCamera& CGUIComponentState::GetProjection() const {
    return m_part->GetModel().m_projection;
}
int CGUIComponentState::GetTotalAlpha() const {
    return m_part->GetTotalAlpha();
}
int CGUIComponentState::GetDrawFilter() const {
    return m_part->GetModel().m_drawFilter;
}
void CGUIComponentState::GetAddColor(int rgb[3]) const {
    const std::int32_t* own = m_part->GetModel().m_addColor;
    rgb[0] = own[0];
    rgb[1] = own[1];
    rgb[2] = own[2];
}
void CGUIComponentState::GetParentTotalAddColor(int rgb[3]) const {
    CGUIComponent* parent = m_part->GetParent();
    rgb[0] = parent ? parent->GetTotalAddR() : 0;
    rgb[1] = parent ? parent->GetTotalAddG() : 0;
    rgb[2] = parent ? parent->GetTotalAddB() : 0;
}
void CGUIComponentState::GetMultiplyColor(int rgb[3]) const {
    const std::int32_t* own = m_part->GetModel().m_multiplyColor;
    rgb[0] = own[0];
    rgb[1] = own[1];
    rgb[2] = own[2];
}
void CGUIComponentState::GetParentTotalMultiplyColor(int rgb[3]) const {
    CGUIComponent* parent = m_part->GetParent();
    rgb[0] = parent ? parent->GetTotalMultiplyR() : 255;
    rgb[1] = parent ? parent->GetTotalMultiplyG() : 255;
    rgb[2] = parent ? parent->GetTotalMultiplyB() : 255;
}
int CGUIComponentState::GetLinearFilter() const {
    return m_part->GetModel().m_smoothing;
}
bool CGUIComponentState::GetMipmap() const {
    return m_part->GetModel().m_textureFlag;
}
bool CGUIComponentState::IsTotalShown(bool showFlag) const {
    return m_part->IsTotalShown(showFlag);
}
bool CGUIComponentState::IsChangedInTree() const {
    return m_part->IsChangedInTree();
}
void CGUIComponentState::GetTotals(CTotals& totals) const {
    m_part->GetTotals(totals);
}
void CGUIComponentState::GetSpriteValues(CSpriteValues& values) const {
    m_part->GetTotals(values.m_totals);
    // Read after the totals, as the getters are asked after them.
    const CGUIModel& m = m_part->GetModel();
    values.m_projection = &m.m_projection;
    values.m_originMode = m.m_originMode;
    values.m_drawFilter = m.m_drawFilter;
    values.m_linearFilter = m.m_smoothing;
    values.m_mipmap = m.m_textureFlag ? 1 : 0;
    for (int i = 0; i < 3; ++i) {
        values.m_add[i] = m.m_addColor[i];
        values.m_multiply[i] = m.m_multiplyColor[i];
    }
}

}  // namespace partsengine
