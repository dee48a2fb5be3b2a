/*
 * Hands out the interface wrappers of a heap page, making each when it is first asked for. A
 * request passes through Obtain and ViewsOf to a table reached through the page's virtual machine
 * and keyed by the page object's address. When the table has grown enough, entries for pages the
 * manager no longer lists are dropped.
 */
#include "script_vm/page_views.h"

#include <algorithm>
#include <unordered_set>

#include "script_vm/jaffa_vm.h"
#include "script_vm/recycle_memory_wrapper.h"
#include "script_vm/string_wrapper.h"
#include "script_vm/vm_array_wrapper.h"
#include "script_vm/vm_global_wrapper.h"
#include "script_vm/vm_struct_wrapper.h"

namespace kolm3vm {

// Defined here because unique_ptr needs the complete wrapper types to destroy them, and the header
// only declares them.
CPageViews::CPageViews() = default;
CPageViews::~CPageViews() = default;

CPageViews& CPageViewTable::Get(CPage& page) {
    auto it = m_views.find(&page);
    if (it != m_views.end())
        return *it->second;
    // Pruning comes before the insertion, so it cannot remove the entry about to be returned.
    if (m_views.size() >= m_pruneAt && page.m_manager)
        Prune(*page.m_manager);
    return *m_views.emplace(&page, std::make_unique<CPageViews>()).first->second;
}

void CPageViewTable::Prune(const CPageManager& manager) {
    std::unordered_set<const CPage*> live;
    for (std::int32_t number = 0; number < manager.GetTableSize(); ++number) {
        if (const CPage* page = manager.GetPage(number))
            live.insert(page);
    }
    std::erase_if(m_views, [&live](const auto& entry) { return !live.count(entry.first); });
    // Waiting until the table doubles keeps full scans rare: 300 survivors put the next one at 600
    // entries, unless the minimum is higher.
    m_pruneAt = std::max(kMinimumPruneSize, 2 * m_views.size());
}

namespace {

CPageViews* ViewsOf(CPage* page) {
    if (!page || !page->m_manager || !page->m_manager->GetVM())
        return nullptr;
    return &page->m_manager->GetVM()->GetPageViews().Get(*page);
}

// The view of one kind, made on first request.
template <typename View>
View* Obtain(CPage* page, std::unique_ptr<View> CPageViews::*member) {
    CPageViews* views = ViewsOf(page);
    if (!views)
        return nullptr;
    std::unique_ptr<View>& view = views->*member;
    if (!view)
        view = std::make_unique<View>(page);
    return view.get();
}

}  // namespace

IString* GetStringView(CPage* page) {
    return Obtain(page, &CPageViews::m_string);
}

IVMArray* GetArrayView(CPage* page) {
    return Obtain(page, &CPageViews::m_array);
}

IVMStruct* GetStructView(CPage* page) {
    return Obtain(page, &CPageViews::m_struct);
}

IVMGlobal* GetGlobalView(CPage* page) {
    return Obtain(page, &CPageViews::m_global);
}

IMemory* GetMemoryView(CPage* page) {
    return Obtain(page, &CPageViews::m_memory);
}

}  // namespace kolm3vm
