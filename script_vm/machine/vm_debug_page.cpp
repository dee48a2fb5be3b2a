/*
 * Lets a debugger inspect the machine's page table and its local and struct page stacks, reading
 * the current state on each call. Page queries resolve a number through Page and then read one
 * field, while stack queries go through Entry, which counts from the top. In the queries that
 * return a field or a stack entry, -1 stands for a missing page or entry.
 */
#include "script_vm/machine/vm_debug_page.h"

#include "script_vm/machine/jaffa_vm.h"
#include "script_vm/machine/jaffa_vm_debug.h"
#include "script_vm/heap/page_views.h"

namespace kolm3vm {

CPage* CVMDebugPage::Page(int number) const {
    return m_owner->GetPageManager()->GetPage(number);
}

int CVMDebugPage::Entry(const CIntStack& stack, int depth) {
    const std::size_t count = stack.GetCount();
    // With 3 entries, depth 0 reads index 2, depth 2 reads index 0 and depth 3 gives -1. An empty
    // stack is turned away here too, before count - 1 could wrap around.
    if (depth < 0 || static_cast<std::size_t>(depth) >= count)
        return -1;
    return stack.At(count - 1 - static_cast<std::size_t>(depth));
}

int CVMDebugPage::GetPageNumof() {
    return m_owner->GetPageManager()->GetTableSize();
}

IMemory* CVMDebugPage::GetPageMemory(int page) {
    return GetMemoryView(Page(page));
}

int CVMDebugPage::GetLocalPage() {
    return Entry(m_owner->GetVM()->GetLocalPageStack(), 0);
}

int CVMDebugPage::GetLocalPage2() {
    return GetLocalPage();
}

int CVMDebugPage::GetStructPage() {
    return Entry(m_owner->GetVM()->GetStructPageStack(), 0);
}

int CVMDebugPage::GetPageType(int page) {
    const CPage* found = Page(page);
    return found ? found->m_kind : -1;
}

int CVMDebugPage::GetPageStructType(int page) {
    const CPage* found = Page(page);
    // The page's own m_owner is an index, unrelated to this view's m_owner pointer; any negative
    // index is reported as -1.
    return found && found->m_owner >= 0 ? found->m_owner : -1;
}

int CVMDebugPage::GetPageStructTypeRel(int page) {
    const CPage* found = Page(page);
    if (!found || found->m_owner < 0)
        return -1;
    // Rebased so that the first struct is 0: owner index 120 with a first struct index of 100
    // gives 20. An owner below the first struct index comes out negative.
    return found->m_owner - m_owner->GetVM()->GetScript().GetFirstStructOwnerIndex();
}

int CVMDebugPage::GetGlobalPageIndex() {
    const int number = m_owner->GetPageManager()->GetGlobalPageNumber();
    return number >= 0 ? number : -1;
}

int CVMDebugPage::GetSubDimensionCount(int page) {
    const CPage* found = Page(page);
    return found ? found->m_subDimensions : -1;
}

int CVMDebugPage::GetArrayType(int page) {
    const CPage* found = Page(page);
    return found ? found->m_arrayType : -1;
}

int CVMDebugPage::GetCallDepth() {
    return static_cast<int>(m_owner->GetVM()->GetLocalPageStack().GetCount());
}

// Depth 0 is the same page as GetLocalPage; valid depths end at GetCallDepth() - 1.
int CVMDebugPage::GetCallPage(int depth) {
    return Entry(m_owner->GetVM()->GetLocalPageStack(), depth);
}

int CVMDebugPage::GetArrayStructType(int page) {
    const CPage* found = Page(page);
    return found ? found->m_structType : -1;
}

int CVMDebugPage::GetPageRefCount(int page) {
    const CPage* found = Page(page);
    return found ? found->m_refCount : -1;
}

int CVMDebugPage::GetPageThisPage(int page) {
    const CPage* found = Page(page);
    return found ? found->m_thisPage : -1;
}

int CVMDebugPage::GetStructStackDepth() {
    return static_cast<int>(m_owner->GetVM()->GetStructPageStack().GetCount());
}

// Counts from the top like GetCallPage, with GetStructStackDepth() as the limit.
int CVMDebugPage::GetStructStackEntry(int depth) {
    return Entry(m_owner->GetVM()->GetStructPageStack(), depth);
}

}  // namespace kolm3vm
