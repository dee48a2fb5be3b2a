/*
 * Hands out typed views of a heap page, each built on first request and kept in the page's own
 * CPageViews. The getters share Obtain, which gives null when the page, its manager or the
 * manager's owner is missing. None of them tests the page's kind, so that is up to the caller.
 */
#include "script_vm/heap/page_views.h"

#include "script_vm/heap/page.h"
#include "script_vm/heap/page_manager.h"
#include "script_vm/heap/recycle_memory_wrapper.h"
#include "script_vm/heap/string_wrapper.h"
#include "script_vm/heap/vm_array_wrapper.h"
#include "script_vm/heap/vm_global_wrapper.h"
#include "script_vm/heap/vm_struct_wrapper.h"

namespace kolm3vm {

// Defined here, where the wrapper classes are complete, because unique_ptr needs the full type to
// delete a view.
CPageViews::CPageViews() = default;
CPageViews::~CPageViews() = default;

namespace {

CPageViews* ViewsOf(CPage* page) {
    if (!page || !page->m_manager || !page->m_manager->GetOwner())
        return nullptr;
    return &page->GetViews();
}

// The view of one kind, made on first request.
template <typename View>
View* Obtain(CPage* page, std::unique_ptr<View> CPageViews::*member) {
    CPageViews* views = ViewsOf(page);
    if (!views)
        return nullptr;
    // A reference to the member itself, so the new view stays with the page and later calls return
    // the same pointer.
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
