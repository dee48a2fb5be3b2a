#include "parts/part_tree/gui_component_list.h"

#include <algorithm>
#include <cstdio>

#include "foundation/app.h"
#include "foundation/text/sjis_literal.h"
#include "parts/sprites/change_count.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/part_tree/make_gui_component.h"
#include "script_vm/vm_interface.h"

namespace partsengine {

namespace {

void ShowInvalidNumber(std::int32_t number) {
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (!mainSystem)
        return;
    auto* vm = static_cast<IVM*>(mainSystem->QueryInterface(kolm3vm::kIID_IVM));
    if (!vm)
        return;
    auto* box = static_cast<IErrorMsgBox*>(vm->QueryInterface(kolm3vm::kIID_IErrorMsgBox));
    if (!box)
        return;
    char text[128];
    std::snprintf(text, sizeof text, common::SJ("無効なパーツ番号【 %d 】です\n").c_str(), number);
    box->Show(text);
}

// The walks over the draw list visit parts in draw order, scattered in
// memory: the part a few places ahead is asked for early.
constexpr std::size_t kPrefetchAhead = 6;

void PrefetchAhead(const std::vector<CGUIComponent*>& parts, std::size_t index) {
    if (index + kPrefetchAhead < parts.size())
        parts[index + kPrefetchAhead]->Prefetch();
}

// The walks that push parts into their sprites read, beside the part, its
// view, the view's slots, their sprites and the sprites' engine records,
// each found through the one before: the places ahead are asked for a step
// further down the closer they come, so that each step reads a pointer
// that has arrived.
template <typename Part>
void PrefetchAheadDeep(Part* const* parts, std::size_t count, std::size_t index) {
    if (index + 10 < count) {
        // Every place ahead is there (the usual case): the parts are read
        // first, so that little has to be kept across the calls.
        Part* const* ahead = parts + index;
        Part* const far = ahead[10];
        Part* const view = ahead[7];
        Part* const slots = ahead[5];
        Part* const sprites = ahead[3];
        Part* const records = ahead[1];
        far->Prefetch();
        view->PrefetchView();
        slots->PrefetchSlots();
        sprites->PrefetchSlotSprites();
        records->PrefetchSlotRecords();
        return;
    }
    if (index + 7 < count)
        parts[index + 7]->PrefetchView();
    if (index + 5 < count)
        parts[index + 5]->PrefetchSlots();
    if (index + 3 < count)
        parts[index + 3]->PrefetchSlotSprites();
    if (index + 1 < count)
        parts[index + 1]->PrefetchSlotRecords();
}

template <typename Part>
void PrefetchAheadDeep(const std::vector<Part*>& parts, std::size_t index) {
    PrefetchAheadDeep(parts.data(), parts.size(), index);
}

}  // namespace

bool DrawOrderLess(CGUIComponent* a, CGUIComponent* b) {
    CGUIComponent* parentA = a->GetParent();
    CGUIComponent* parentB = b->GetParent();
    const std::int64_t zA = std::int64_t{a->GetModel().m_z} + (parentA ? parentA->GetTotalZ() : 0);
    const std::int64_t zB = std::int64_t{b->GetModel().m_z} + (parentB ? parentB->GetTotalZ() : 0);
    if (zA != zB)
        return zA < zB;
    const float yA = a->GetTotalY();
    const float yB = b->GetTotalY();
    if (yA < yB)
        return true;
    if (yA > yB)
        return false;
    return a->GetTotalX() < b->GetTotalX();
}

CGUIComponentList::CGUIComponentList(IEventObserver* observer, CAlphaClipperManager* clippers)
    : m_observer(observer), m_clippers(clippers) {}

CGUIComponentList::~CGUIComponentList() {
    RemoveAll();
}

bool CGUIComponentList::Exists(std::int32_t number) const {
    return FindListed(number) != nullptr;
}

CGUIComponent* CGUIComponentList::Find(std::int32_t number) const {
    const auto it = m_byNumber.find(number);
    return it == m_byNumber.end() ? nullptr : it->second.m_part;
}

CGUIComponent* CGUIComponentList::FindListed(std::int32_t number) const {
    if (number < 1 || m_byNumber.empty())
        return nullptr;
    const auto it = m_byNumber.find(number);
    return it == m_byNumber.end() || !it->second.m_listed ? nullptr : it->second.m_part;
}

CGUIComponent* CGUIComponentList::Get(std::int32_t number) {
    if (number < 1) {
        ShowInvalidNumber(number);
        return nullptr;
    }
    if (CGUIComponent* part = Find(number))
        return part;
    auto* part = new CGUIComponent(number, this, m_controller, nullptr);
    if (m_observer)
        part->AddObserver(m_observer);
    m_parts.emplace(number, part);
    m_byNumber.emplace(number, CEntry{part, true});
    ++m_generation;
    m_drawList.push_back(part);
    m_numbers.insert(std::lower_bound(m_numbers.begin(), m_numbers.end(), number), number);
    return part;
}

void CGUIComponentList::RemovePart(std::map<std::int32_t, CGUIComponent*>::iterator it) {
    CGUIComponent* part = it->second;
    if (m_removalListener)
        m_removalListener->ReleaseComponent(part);
    m_drawList.erase(std::remove(m_drawList.begin(), m_drawList.end(), part), m_drawList.end());
    auto number = std::lower_bound(m_numbers.begin(), m_numbers.end(), it->first);
    if (number != m_numbers.end() && *number == it->first)
        m_numbers.erase(number);
    const std::int32_t removed = it->first;
    if (auto entry = m_byNumber.find(removed); entry != m_byNumber.end())
        entry->second.m_listed = false;
    // Before the part goes as well as after: what its release does must not
    // trust a lookup cached while the number was still listed.
    ++m_generation;
    part->RemoveObserver(m_observer);
    part->Release();
    m_parts.erase(it);
    m_byNumber.erase(removed);
    ++m_generation;
}

void CGUIComponentList::Remove(std::int32_t number) {
    auto it = m_parts.find(number);
    if (it != m_parts.end())
        RemovePart(it);
}

void CGUIComponentList::RemoveUpTo(std::int32_t highest, std::vector<std::int32_t>& userValues) {
    userValues.clear();
    std::vector<std::int32_t> numbers;
    for (const auto& [number, part] : m_parts) {
        if (number >= 0 && number <= highest)
            numbers.push_back(number);
    }
    for (std::int32_t number : numbers) {
        auto it = m_parts.find(number);
        if (it == m_parts.end())
            continue;
        CGUIComponent* part = it->second;
        if (m_removalListener)
            m_removalListener->ReleaseComponent(part);
        userValues.push_back(part->GetModel().m_userValue);
        // The listener has been told already.
        IMakeGUIComponent* listener = m_removalListener;
        m_removalListener = nullptr;
        RemovePart(it);
        m_removalListener = listener;
    }
}

void CGUIComponentList::RemoveAll() {
    std::vector<std::int32_t> numbers;
    for (const auto& entry : m_parts)
        numbers.push_back(entry.first);
    for (std::int32_t number : numbers)
        Remove(number);
    m_numbers.clear();
    m_byNumber.clear();
    m_drawList.clear();
    m_parts.clear();
    ++m_generation;
}

void CGUIComponentList::CollectUserValues(std::vector<std::int32_t>& out) const {
    out.clear();
    for (CGUIComponent* part : m_drawList)
        out.push_back(part->GetModel().m_userValue);
}

void CGUIComponentList::CollectInputSources(std::vector<CPartsController*>& out) const {
    for (CGUIComponent* part : m_drawList) {
        if (part->GetModel().m_show && part->GetModel().m_alpha != 0 && part->GetView())
            part->GetView()->CollectControllers(out);
    }
}

namespace {

// A part that heads a tree of its own: no parent, no children. Such roots
// alone are followed from frame to frame while they stay unsettled.
bool IsLoneRoot(const CGUIComponent* part) {
    const CGUIModel& model = part->GetModel();
    if (!model.m_children.empty())
        return false;
    // No parent number: no parent to look up.
    if (model.m_parent < 1)
        return true;
    CGUIComponent* parent = nullptr;
    return part->PeekParent(parent) && !parent;
}

// Without scroll links a part's update leaves it no scroll offsets.
bool HasNoScrollLinks(const CGUIComponent* part) {
    return part->GetModel().m_hScrollLink == 0 && part->GetModel().m_vScrollLink == 0;
}

// Gives the part's sprites their depths from `depth` on.
void AssignDepths(CGUIComponent* part, std::int32_t& depth) {
    if (part->GetModel().m_show && part->GetModel().m_alpha != 0 && part->GetView())
        part->GetView()->AssignZ(depth);
}

// After its update: the changed flags down, the values read kept, the
// reference of the update's copy given back.
void ClearUpdated(CGUIComponent* part) {
    part->GetModel().m_changed = false;
    if (part->GetView())
        part->GetView()->ClearChanged();
    part->KeepSettledImage();
    part->Release();
}

}  // namespace

bool CGUIComponentList::FindSettledTrees(bool conditionSwitch, bool full, bool reports) {
    const std::uint64_t stamp = ++m_settledStamp;
    m_settledFresh = true;
    m_allSettled = false;
    m_partial = false;
    // Images from another set of parts or another condition switch say
    // nothing about this frame.
    if (!m_imagesKept || m_imagesGeneration != m_generation || m_imagesConditionSwitch != conditionSwitch) {
        m_quiet = false;
        m_unsettledKnown = false;
        m_steady = false;
        m_steadyStage = kSteadyNone;
        return false;
    }
    // (No restless root is followed while every tree is settled.)
    if (m_quiet && m_quietCount == GetChangeCount()) {
        m_allSettled = true;
        return true;
    }
    m_quiet = false;
    m_steady = false;
    m_steadyStage = kSteadyNone;
    std::vector<CGUIComponent*>* reporters = reports ? &m_reporters : nullptr;
    m_reporters.clear();
    m_reportersGeneration = m_generation;
    // Nothing changed since the last update but what it did to the trees it
    // updated: the others are still settled, and only those are looked at.
    if (!full && m_unsettledKnown && m_unsettledCount == GetChangeCount()) {
        std::size_t kept = 0;
        std::size_t reporting = 0;
        bool lone = true;
        for (const CUnsettledRoot& root : m_unsettled) {
            if (!IsLoneRoot(root.m_part)) {
                lone = false;
                break;
            }
            if (root.m_part->IsTreeSettled(m_clippers, reporters)) {
                if (m_reporters.size() == reporting)
                    continue;
                ++reporting;
            } else {
                m_reporters.resize(reporting);
            }
            m_unsettled[kept++] = root;
        }
        if (lone) {
            m_unsettled.resize(kept);
            m_partial = true;
            m_allSettled = kept == reporting;
            if (!m_allSettled)
                m_reporters.clear();
            m_quiet = m_allSettled;
            m_quietCount = GetChangeCount();
            return m_allSettled;
        }
        m_reporters.clear();
    }
    m_unsettledKnown = false;
    m_unsettledComplete = true;
    m_unsettled.clear();
    // (Answers of an older search never meet a walk: their stamp is past.)
    m_parentedKept = false;
    if (m_parented.size() != m_drawList.size())
        m_parented.resize(m_drawList.size());
    bool all = true;
    for (std::size_t i = 0; i < m_drawList.size(); ++i) {
        PrefetchAhead(m_drawList, i);
        CGUIComponent* part = m_drawList[i];
        CGUIComponent* parent = nullptr;
        // A parent that would be looked up afresh (and the child appended
        // to its list) is left to the update, which does it in its order.
        if (!part->PeekParent(parent)) {
            ++m_settledStamp;
            m_unsettledComplete = false;
            return false;
        }
        m_parented[i] = parent != nullptr;
        if (parent)
            continue;
        const std::size_t reporting = m_reporters.size();
        if (part->IsTreeSettled(m_clippers, reporters)) {
            if (m_reporters.size() == reporting) {
                part->MarkTreeSettled(stamp);
                continue;
            }
            // Settled but for its reports: updated unless every tree is
            // settled.
        } else {
            m_reporters.resize(reporting);
            all = false;
        }
        if (m_unsettledComplete && part->GetModel().m_children.empty())
            m_unsettled.push_back({part, i});
        else
            m_unsettledComplete = false;
    }
    if (!all)
        m_reporters.clear();
    m_allSettled = all;
    m_quiet = all;
    m_quietCount = GetChangeCount();
    m_parentedKept = true;
    m_parentedStamp = stamp;
    m_parentedGeneration = m_generation;
    m_parentedCount = m_quietCount;
    return all;
}

void CGUIComponentList::PrepareFrame(bool conditionSwitch) {
    if (m_steady)
        SearchSteady(conditionSwitch);
    else
        FindSettledTrees(conditionSwitch);
}

[[gnu::noinline]] void CGUIComponentList::SearchSteady(bool conditionSwitch) {
    if (!RootsStayRestless(conditionSwitch))
        FindSettledTrees(conditionSwitch);
}

void CGUIComponentList::MakeKey(std::size_t index, std::uint64_t stamp, bool counted) {
    CGUIComponent* part = m_drawList[index];
    const CGUIComponent::CSortTotals& totals = part->GetSortTotals(stamp);
    const std::int64_t z = std::int64_t{part->GetModel().m_z} + totals.m_parentZ;
    const std::int32_t depthCount = counted ? m_depths[index + 1] - m_depths[index] : -1;
    m_sortKeys[index] = {z, totals.m_y, totals.m_x, part, depthCount, static_cast<std::uint32_t>(index)};
}

bool CGUIComponentList::RootsStayRestless(bool conditionSwitch) {
    // What FindSettledTrees checks before it looks at the unsettled roots
    // only (the images are kept whenever m_steady is set).
    const std::uint64_t changes = GetChangeCount();
    if (!m_unsettledKnown || m_unsettledCount != changes || m_imagesGeneration != m_generation ||
        m_imagesConditionSwitch != conditionSwitch)
        return false;
    // Each still a lone root whose view reports every frame: its tree is
    // not settled.
    for (const CUnsettledRoot& root : m_unsettled) {
        const CGUIModel& model = root.m_part->GetModel();
        CGUIView* view = root.m_part->GetView();
        if (model.m_parent >= 1 || !model.m_children.empty() || !view || view->IsSettled() ||
            view->OnlyReports())
            return false;
    }
    // The search's answer: the same roots are unsettled, the others settled.
    ++m_settledStamp;
    m_settledFresh = true;
    m_partial = true;
    m_allSettled = false;
    m_quiet = false;
    m_quietCount = changes;
    m_steadyStage = kSteadySearched;
    return true;
}

[[gnu::noinline]] bool CGUIComponentList::SortSteady() {
    // The last update left the sort keys current but for m_sortStale's
    // roots, under this generation (which the search found unchanged).
    if (!m_sortKeysButStale)
        return false;
    for (const CUnsettledRoot& root : m_sortStale) {
        if (root.m_part->GetModel().m_parent >= 1 || !UnscrolledKeyStands(m_sortKeys[root.m_index], root.m_part))
            return false;
    }
    // The stale roots' entries are left for the update to rewrite: while
    // m_sortKeysButStale is down, no one reads them.
    m_sortKeysButStale = false;
    m_sortCurrent = true;
    m_steadyStage = kSteadySorted;
    return true;
}

void CGUIComponentList::NumberAll(std::int32_t& depth) {
    const std::int32_t start = depth;
    m_depths.resize(m_drawList.size() + 1);
    for (std::size_t i = 0; i < m_drawList.size(); ++i) {
        PrefetchAheadDeep(m_drawList, i);
        m_depths[i] = depth;
        AssignDepths(m_drawList[i], depth);
    }
    m_depths.back() = depth;
    m_depthsKept = true;
    m_depthsPlanned = false;
    m_depthStart = start;
    m_depthEnd = depth;
}

bool CGUIComponentList::UpdateUnsettled(std::int32_t elapsed, bool fast, bool conditionSwitch,
                                        std::int32_t& depth) {
    if (!m_depthsKept || m_depths.size() != m_drawList.size() + 1)
        return false;
    // The roots are updated from a copy (an update may change the list's):
    // a lone one, the usual case, on the stack; more in the list's storage
    // (an update within an update makes its own).
    if (m_unsettled.size() == 1) {
        CUnsettledRoot root = m_unsettled.front();
        UpdateRoots(&root, 1, elapsed, fast, conditionSwitch, depth);
        return true;
    }
    std::vector<CUnsettledRoot> roots;
    roots.swap(m_updateRoots);
    roots.assign(m_unsettled.begin(), m_unsettled.end());
    UpdateRoots(roots.data(), roots.size(), elapsed, fast, conditionSwitch, depth);
    roots.clear();
    m_updateRoots.swap(roots);
    return true;
}

void CGUIComponentList::UpdateRoots(CUnsettledRoot* roots, std::size_t count, std::int32_t elapsed, bool fast,
                                    bool conditionSwitch, std::int32_t& depth) {
    const std::uint64_t generation = m_generation;
    const std::uint64_t changes = GetChangeCount();
    const std::uint64_t search = m_settledStamp;
    // Held by references while they update, as in the whole step.
    for (std::size_t i = 0; i < count; ++i)
        roots[i].m_part->AddRef();
    for (std::size_t i = 0; i < count; ++i)
        UpdateRoot(roots[i], elapsed, fast, conditionSwitch);
    const bool same = m_generation == generation && m_depths.size() == m_drawList.size() + 1;
    FinishRoots(roots, count, same, NumberRoots(roots, count, same, depth), changes, search, conditionSwitch,
                depth);
}

void CGUIComponentList::UpdateRoot(CUnsettledRoot& root, std::int32_t elapsed, bool fast,
                                   bool conditionSwitch) {
    const bool unlinked = HasNoScrollLinks(root.m_part);
    root.m_part->Update(elapsed, fast, conditionSwitch);
    root.m_unscrolled = unlinked && HasNoScrollLinks(root.m_part);
}

bool CGUIComponentList::NumberRoots(const CUnsettledRoot* roots, std::size_t count, bool same,
                                    std::int32_t depth) {
    // With the same parts in the same order, each root takes the depths it
    // had, unless it now needs more or fewer.
    bool numbered = same && m_depthStart == depth;
    for (std::size_t i = 0; numbered && i < count; ++i) {
        std::int32_t at = m_depths[roots[i].m_index];
        AssignDepths(roots[i].m_part, at);
        numbered = at == m_depths[roots[i].m_index + 1];
    }
    return numbered;
}

void CGUIComponentList::FinishRoots(const CUnsettledRoot* roots, std::size_t count, bool same, bool numbered,
                                    std::uint64_t changes, std::uint64_t search, bool conditionSwitch,
                                    std::int32_t& depth) {
    // A root that needs more or fewer depths moves those after it: every
    // part is numbered.
    if (numbered)
        depth = m_depthEnd;
    else
        NumberAll(depth);
    for (std::size_t i = 0; i < count; ++i)
        ClearUpdated(roots[i].m_part);
    // The stale keys start over with these roots.
    const bool restarted = m_sortCurrent;
    if (count != 0) {
        // The updated roots may have moved: the next sort looks at them, the
        // others keep the keys they were sorted on.
        const bool keysKept = (m_sortCurrent || m_sortKeysButStale) && same;
        if (m_sortCurrent) {
            m_sortStale.clear();
        } else {
            // A root updated again since the sort may have taken scroll
            // offsets in between: its older entry no longer tells.
            for (CUnsettledRoot& stale : m_sortStale)
                stale.m_unscrolled = false;
        }
        m_sortCurrent = false;
        m_sortKeysButStale = keysKept && m_sortStale.size() + count <= m_drawList.size();
        if (m_sortKeysButStale)
            m_sortStale.insert(m_sortStale.end(), roots, roots + count);
        m_quiet = false;
    }
    m_unsettledKnown = same && GetChangeCount() == changes;
    m_unsettledCount = GetChangeCount();
    m_imagesKept = true;
    m_imagesGeneration = m_generation;
    m_imagesConditionSwitch = conditionSwitch;
    // The next frame may look at these roots alone (no search ran within
    // their updates, so they are m_unsettled still).
    m_steady = m_unsettledKnown && numbered && count != 0 && restarted && m_sortKeysButStale &&
               m_settledStamp == search && m_sortGeneration == m_generation &&
               m_sortKeys.size() == m_drawList.size();
    for (std::size_t i = 0; m_steady && i < count; ++i)
        m_steady = roots[i].m_unscrolled;
}

void CGUIComponentList::UpdateSteadyRoot(std::int32_t elapsed, bool fast, bool conditionSwitch,
                                         std::int32_t& depth) {
    // UpdateRoots for the one root, the sort having found the keys current.
    CUnsettledRoot root = m_unsettled.front();
    const std::uint64_t generation = m_generation;
    const std::uint64_t changes = GetChangeCount();
    const std::uint64_t search = m_settledStamp;
    root.m_part->AddRef();
    UpdateRoot(root, elapsed, fast, conditionSwitch);
    const bool same = m_generation == generation && m_depths.size() == m_drawList.size() + 1;
    // Nothing noted or done to the list within the update, and the root
    // takes the depths it had: the bookkeeping stays as it was, but for the
    // root's key, stale again.
    if (same && root.m_unscrolled && GetChangeCount() == changes && m_settledStamp == search &&
        m_sortCurrent && m_depthStart == depth) {
        std::int32_t at = m_depths[root.m_index];
        AssignDepths(root.m_part, at);
        if (at != m_depths[root.m_index + 1]) {
            FinishRoots(&root, 1, same, false, changes, search, conditionSwitch, depth);
            return;
        }
        depth = m_depthEnd;
        ClearUpdated(root.m_part);
        if (m_sortStale.size() == 1) {
            m_sortStale.front() = root;
        } else {
            m_sortStale.clear();
            m_sortStale.push_back(root);
        }
        m_sortCurrent = false;
        m_sortKeysButStale = true;
        m_quiet = false;
        const std::uint64_t now = GetChangeCount();
        m_unsettledKnown = now == changes;
        m_unsettledCount = now;
        m_imagesKept = true;
        m_imagesGeneration = m_generation;
        m_imagesConditionSwitch = conditionSwitch;
        m_steady = m_unsettledKnown;
        return;
    }
    FinishRoots(&root, 1, same, NumberRoots(&root, 1, same, depth), changes, search, conditionSwitch, depth);
}

void CGUIComponentList::NoteUpdate(const CGUIComponent* part) {
    if (m_notingUpdates && part->GetWalkStamp() == m_walkStamp)
        NoteUpdateInWalk(part);
}

void CGUIComponentList::NoteUpdateInWalk(const CGUIComponent* part) {
    const std::size_t at = m_noted++;
    if (at >= m_updateOrder.size()) {
        AppendUpdate(part);
        return;
    }
    if (m_updateOrder[at] != part)
        m_updateOrder[at] = part;
    // The places past this one are still the last walk's.
    if (m_lastUpdateOrderGeneration == m_generation)
        PrefetchAheadDeep(m_updateOrder.data(), m_orderLength, at);
}

void CGUIComponentList::AppendUpdate(const CGUIComponent* part) {
    // More updates than the walk has parts (an update within an update):
    // past the end of the last walk's order, nothing ahead to ask for.
    m_updateOrder.push_back(part);
}

void CGUIComponentList::FinishInWalk(CGUIComponent* part) {
    const std::size_t index = part->GetWalkIndex();
    // A part that came or went, one already finished, or the walk's
    // reference being the last: the pass after the walk sees to it.
    if (m_generation != m_finishGeneration || index >= m_finishedFlags.size() ||
        (*m_finishParts)[index] != part || m_finishedFlags[index] || part->GetRefCount() < 2)
        return;
    std::int32_t at = m_depths[index];
    AssignDepths(part, at);
    m_finishDepthsKept = m_finishDepthsKept && at == m_depths[index + 1];
    ClearUpdated(part);
    m_finishedFlags[index] = 1;
    ++m_finished;
}

void CGUIComponentList::UpdateParts(std::int32_t elapsed, bool fast, bool conditionSwitch,
                                    std::int32_t& depth) {
    const bool fresh = m_settledFresh;
    if (!fresh)
        FindSettledTrees(conditionSwitch);
    m_settledFresh = false;
    // Nothing to update but the reports and the depths as last time: the
    // records hold what this step would write.
    if (m_allSettled) {
        if (m_depthsKept && m_depthStart == depth && (m_reporters.empty() || SendReports())) {
            depth = m_depthEnd;
            return;
        }
        // A view that no longer only reports, or depths to give again: the
        // reporting trees are updated as the unsettled ones they are.
        if (!m_reporters.empty()) {
            m_quiet = false;
            FindSettledTrees(conditionSwitch, true, false);
            m_settledFresh = false;
        }
    }
    if (m_steadyStage != kSteadyNone) {
        // The frame's search and sort found the one unsettled root as the
        // last update left it (and UpdateUnsettled would take it).
        const bool steady = m_steadyStage == kSteadySorted && fresh && m_unsettled.size() == 1 &&
                            m_depthsKept && m_depths.size() == m_drawList.size() + 1;
        m_steadyStage = kSteadyNone;
        if (steady) {
            UpdateSteadyRoot(elapsed, fast, conditionSwitch, depth);
            return;
        }
    }
    if (m_partial) {
        if (UpdateUnsettled(elapsed, fast, conditionSwitch, depth))
            return;
        // The whole step needs every settled tree stamped.
        FindSettledTrees(conditionSwitch, true);
        m_settledFresh = false;
    }
    UpdateWhole(elapsed, fast, conditionSwitch, depth);
}

bool CGUIComponentList::SendReports() {
    // Asked again before any is sent: what a view's update reads may have
    // moved without a change noted (placing code writes parts unmarked).
    if (m_reportersGeneration != m_generation)
        return false;
    for (CGUIComponent* part : m_reporters) {
        CGUIView* view = part->GetView();
        if (!view || !view->OnlyReports())
            return false;
    }
    // Held by references while they report, as in an update.
    for (CGUIComponent* part : m_reporters)
        part->AddRef();
    for (CGUIComponent* part : m_reporters)
        part->GetView()->Report();
    for (CGUIComponent* part : m_reporters)
        part->Release();
    return true;
}

void CGUIComponentList::UpdateWhole(std::int32_t elapsed, bool fast, bool conditionSwitch,
                                    std::int32_t& depth) {
    m_steady = false;
    const std::uint64_t stamp = m_settledStamp;
    const std::uint64_t changes = GetChangeCount();
    // Parts may be removed by what an update does; the copy holds references.
    // Its storage is the list's from the last frame (an update within an
    // update finds none and makes its own).
    std::vector<CGUIComponent*> parts;
    parts.swap(m_updateParts);
    parts.assign(m_drawList.begin(), m_drawList.end());
    // The walk's parts stay alive while it runs, and after it while no part
    // is added or removed: those alone go into the order of updates.
    const std::uint64_t walkStamp = ++m_walkStamp;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        parts[i]->AddRef();
        parts[i]->SetWalkStamp(walkStamp, static_cast<std::uint32_t>(i));
    }
    bool updated = false;
    const std::uint64_t generation = m_generation;
    // The walk lists the order its parts update in for the next one's
    // hints (an update within an update adds to the outer walk's list).
    const bool noting = !m_notingUpdates;
    if (noting) {
        m_noted = 0;
        m_notingUpdates = true;
        // Room for an update of each part, so that noting one writes a place.
        if (m_updateOrder.size() < parts.size())
            m_updateOrder.resize(parts.size());
    }
    // With the draw order and the depths of the last numbering standing,
    // the walk numbers and clears each part as its update ends. A walk
    // within this one stops that for both.
    const std::int32_t start = depth;
    const bool finishing = noting && (m_depthsKept || m_depthsPlanned) && m_depthStart == start &&
                           m_depths.size() == parts.size() + 1;
    m_finishing = finishing;
    if (finishing) {
        m_finishDepthsKept = true;
        m_finished = 0;
        m_finishGeneration = generation;
        m_finishParts = &parts;
        m_finishedFlags.assign(parts.size(), 0);
    }
    // Without the last walk's order, the parts ahead in draw order are the
    // best guess of what comes next.
    const bool ordered = m_lastUpdateOrderGeneration == generation;
    // A part the frame's search found with its parent cached keeps that
    // parent while no part comes or goes and no change is noted (a new
    // parent number notes one): the loop passes it by without reading it,
    // its lines long gone from the cache since its parent's update. A
    // search within an update (a new stamp) may have answered anew.
    const bool parented = m_parentedKept && m_parentedStamp == stamp && m_parentedGeneration == generation &&
                          m_parentedCount == changes && m_parented.size() == parts.size();
    const auto childStands = [&](std::size_t i) {
        return parented && m_settledStamp == stamp && m_generation == generation &&
               GetChangeCount() == changes && m_parented[i];
    };
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (childStands(i))
            continue;
        // With the order known, the updates ask ahead for what they read:
        // the loop itself reads only whether a part has a parent.
        if (!ordered)
            PrefetchAheadDeep(parts, i);
        else if (i + kPrefetchAhead < parts.size() && !childStands(i + kPrefetchAhead))
            parts[i + kPrefetchAhead]->PrefetchParent();
        if (!parts[i]->GetParent() && !m_allSettled && !parts[i]->IsTreeSettledAt(stamp)) {
            parts[i]->Update(elapsed, fast, conditionSwitch);
            updated = true;
        }
    }
    if (noting) {
        m_notingUpdates = false;
        m_orderLength = m_noted;
        m_lastUpdateOrderGeneration = m_generation == generation ? generation : 0;
    }
    // Finished in the walk: numbered as last time, or to be numbered again.
    m_finishing = false;
    const std::size_t finished = finishing ? m_finished : 0;
    if (finishing)
        m_finishParts = nullptr;
    const auto unfinished = [this, finished](std::size_t i) { return finished == 0 || !m_finishedFlags[i]; };
    const bool same = m_generation == generation && m_drawList == parts;
    if (same && finished != 0 && m_finishDepthsKept) {
        // The parts the walk finished took the depths they took last time;
        // the others are numbered and cleared here, the same way, unless
        // one needs more or fewer depths: then every part is numbered.
        bool kept = true;
        for (std::size_t i = 0; finished != parts.size() && i < parts.size(); ++i) {
            if (!unfinished(i))
                continue;
            if (kept) {
                std::int32_t at = m_depths[i];
                AssignDepths(parts[i], at);
                kept = at == m_depths[i + 1];
            }
            ClearUpdated(parts[i]);
        }
        if (kept)
            depth = m_depths.back();
        else
            NumberAll(depth);
    } else if (same) {
        // The update added and removed no part: the draw list is the copy,
        // and one walk numbers each part and clears it (neither reads what
        // the other writes of another part).
        m_depths.resize(parts.size() + 1);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            PrefetchAheadDeep(parts, i);
            m_depths[i] = depth;
            AssignDepths(parts[i], depth);
            if (unfinished(i))
                ClearUpdated(parts[i]);
        }
        m_depths.back() = depth;
    } else {
        NumberAll(depth);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            PrefetchAhead(parts, i);
            if (unfinished(i))
                ClearUpdated(parts[i]);
        }
    }
    parts.clear();
    m_updateParts.swap(parts);
    // What the update did may move parts: the next sort runs again.
    if (updated) {
        m_sortCurrent = false;
        m_sortKeysButStale = false;
        m_quiet = false;
    }
    // The roots this step updated are the unsettled ones the search listed;
    // when their updates noted no change, the others stay settled.
    m_unsettledKnown = m_unsettledComplete && same && GetChangeCount() == changes;
    m_unsettledCount = GetChangeCount();
    m_imagesKept = true;
    m_imagesGeneration = m_generation;
    m_imagesConditionSwitch = conditionSwitch;
    m_depthsKept = true;
    m_depthsPlanned = false;
    m_depthStart = start;
    m_depthEnd = depth;
}

void CGUIComponentList::SortDrawOrder() {
    // The keys of DrawOrderLess taken once a part, not once a comparison,
    // and each part's totals once a sort, its children reusing them: the
    // totals would walk the parent chain. The same comparisons in the same
    // order give the same order; a list of one compares nothing.
    if (m_drawList.size() < 2)
        return;
    // Every tree settled and sorted on these very keys: the draw order
    // stands. (Parts that compare equal keep their places instead of being
    // shuffled by a sort that changes nothing else.)
    if (m_settledFresh && m_allSettled && m_sortCurrent && m_sortGeneration == m_generation)
        return;
    if (m_steadyStage != kSteadyNone) {
        if (m_steadyStage == kSteadySearched && m_settledFresh && SortSteady())
            return;
        m_steadyStage = kSteadyNone;
    }
    SortKeys();
}

void CGUIComponentList::SortKeys() {
    // Only the roots updated since the sort may have new keys: when theirs
    // are the keys they were sorted on, the draw order stands as well.
    if (m_settledFresh && m_partial && m_sortKeysButStale && m_sortGeneration == m_generation &&
        m_sortKeys.size() == m_drawList.size()) {
        bool kept = true;
        for (std::size_t i = 0; kept && i < m_sortStale.size(); ++i)
            kept = KeepsSortKey(m_sortStale[i]);
        if (kept) {
            m_sortStale.clear();
            m_sortKeysButStale = false;
            m_sortCurrent = true;
            return;
        }
    }
    m_sortStale.clear();
    m_sortKeysButStale = false;
    m_sortCurrent = true;
    m_sortGeneration = m_generation;
    m_steady = false;
    std::vector<CSortKey>& keyed = m_sortKeys;
    const std::size_t count = m_drawList.size();
    const bool counted = (m_depthsKept || m_depthsPlanned) && m_depths.size() == count + 1;
    // Keys already in order (a frame where nothing moved, or where parts
    // moved without passing one another) keep the order they are in. Parts
    // with equal keys are in no defined order: they keep their places
    // rather than being shuffled by a sort that changes nothing else.
    bool ordered = true;
    const std::uint64_t stamp = ++m_sortStamp;
    // The same size from frame to frame: nothing is written twice.
    if (keyed.size() != count)
        keyed.resize(count);
    const CSortKey* key = keyed.data();
    for (std::size_t i = 0; i < count; ++i) {
        // The totals read the part's parent link, its position and its
        // totals of the last sort: those lines alone are asked for.
        if (i + kPrefetchAhead < count)
            m_drawList[i + kPrefetchAhead]->PrefetchParent();
        MakeKey(i, stamp, counted);
        // Whether the keys are in order is found as they are made.
        if (ordered && i != 0)
            ordered = !DrawKeyLess(key[i], key[i - 1]);
    }
    if (ordered)
        return;
    std::sort(keyed.begin(), keyed.end(),
              [](const CSortKey& a, const CSortKey& b) { return DrawKeyLess(a, b); });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        m_drawList[i] = keyed[i].m_part;
    // The search's answers go with their parts.
    if (m_parentedKept && m_parented.size() == count) {
        m_parentedMoved.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            m_parentedMoved[i] = m_parented[keyed[i].m_index];
        m_parented.swap(m_parentedMoved);
    }
    // The depths follow the new order, and the places of the unsettled
    // roots are others now. Where each part will begin is known already
    // if it keeps its number of depths.
    m_depthsKept = false;
    m_depthsPlanned = counted;
    if (counted) {
        for (std::size_t i = 0; i < keyed.size(); ++i)
            m_depths[i + 1] = m_depths[i] + keyed[i].m_depthCount;
    } else {
        m_depths.clear();
    }
    m_unsettledKnown = false;
    m_unsettledComplete = false;
}

bool CGUIComponentList::UnscrolledKeyStands(const CSortKey& key, const CGUIComponent* part) {
    const CGUIModel& model = part->GetModel();
    // GetSortTotals' sums for a part without parent and scroll offsets.
    const float y = 0.0f + (static_cast<float>(model.m_shakeY) + model.m_y) - 0.0f;
    const float x = 0.0f + (static_cast<float>(model.m_shakeX) + model.m_x) - 0.0f;
    return key.m_part == part && key.m_z == std::int64_t{model.m_z} && key.m_y == y && key.m_x == x;
}

bool CGUIComponentList::KeepsSortKey(const CUnsettledRoot& root) {
    const CSortKey& key = m_sortKeys[root.m_index];
    const CGUIModel& model = root.m_part->GetModel();
    if (root.m_unscrolled && model.m_parent < 1)
        return UnscrolledKeyStands(key, root.m_part);
    const CGUIComponent::CSortTotals& totals = root.m_part->GetSortTotals(++m_sortStamp);
    const std::int64_t z = std::int64_t{model.m_z} + totals.m_parentZ;
    return key.m_part == root.m_part && key.m_z == z && key.m_y == totals.m_y && key.m_x == totals.m_x;
}

bool CGUIComponentList::SetReductionSize(int size) {
    for (CGUIComponent* part : m_drawList) {
        CGUIView* view = part->GetView();
        if (view && view->GetViewKind() == kViewParts && view->GetLLParts() &&
            !view->GetLLParts()->SetReductionSize(size))
            return false;
    }
    return true;
}

bool CGUIComponentList::SetThumbnailMode(bool on) {
    for (CGUIComponent* part : m_drawList) {
        CGUIView* view = part->GetView();
        if (view && view->GetViewKind() == kViewParts && view->GetLLParts() &&
            !view->GetLLParts()->SetThumbnailMode(on))
            return false;
    }
    return true;
}

bool CGUIComponentList::SaveImpl(fileimage::CFileImageMaker& writer, bool shownOnly) const {
    writer.WriteInt(static_cast<std::int32_t>(m_parts.size()));
    for (const auto& [number, part] : m_parts) {
        const bool write = part->GetModel().m_saved && (!shownOnly || part->GetModel().m_show);
        writer.WriteInt(write ? 1 : 0);
        if (!write)
            continue;
        writer.WriteInt(number);
        if (!part->Save(writer))
            return false;
    }
    return true;
}

bool CGUIComponentList::Save(fileimage::CFileImageMaker& writer) const {
    return SaveImpl(writer, false);
}

bool CGUIComponentList::SaveShown(fileimage::CFileImageMaker& writer) const {
    return SaveImpl(writer, true);
}

bool CGUIComponentList::Load(fileimage::CFileImageAnalyser& reader) {
    RemoveAll();
    const auto readEntries = [this, &reader] {
        std::int32_t count = 0;
        if (!reader.ReadInt(count))
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t flag = 0;
            if (!reader.ReadInt(flag))
                return false;
            if (flag == 0)
                continue;
            std::int32_t number = 0;
            if (!reader.ReadInt(number))
                return false;
            CGUIComponent* part = Get(number);
            if (!part || !part->Load(reader, false))
                return false;
        }
        return true;
    };
    const bool read = readEntries();
    // Parent numbers come from the image unchecked: a cycle would make the
    // totals and the update recurse without end. Each is broken as SetParent
    // breaks one, leaving a part of the cycle without a parent, also when
    // the image breaks off: the parts read so far stay in the list.
    for (const auto& entry : m_parts)
        entry.second->BreakParentCycle();
    if (!read)
        return false;
    for (const auto& entry : m_parts) {
        if (!entry.second->GetParent())
            entry.second->RebuildChildren();
    }
    return true;
}

}  // namespace partsengine
