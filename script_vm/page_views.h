#pragma once

#include <memory>

#include "foundation/memory/i_memory.h"
#include "foundation/text/string_wrapper.h"
#include "script_vm/vm_interface.h"

namespace kolm3vm {

class CPage;
class CPageManager;
class CStringWrapper;
class CVMArrayWrapper;
class CVMStructWrapper;
class CVMGlobalWrapper;
class CRecycleMemoryWrapper;

// The interface views of one page, each made on first request and held by
// the page object, so that they go with it (a page object reused from the
// recycle pool keeps them).
struct CPageViews {
    CPageViews();
    ~CPageViews();
    CPageViews(const CPageViews&) = delete;
    CPageViews& operator=(const CPageViews&) = delete;

    std::unique_ptr<CRecycleMemoryWrapper> m_memory;
    std::unique_ptr<CVMStructWrapper> m_struct;
    std::unique_ptr<CVMGlobalWrapper> m_global;
    std::unique_ptr<CStringWrapper> m_string;
    std::unique_ptr<CVMArrayWrapper> m_array;
};

// The views of a page of a running machine's heap; null for a null page or a
// heap without a virtual machine. Callers never delete them.
IString* GetStringView(CPage* page);
IVMArray* GetArrayView(CPage* page);
IVMStruct* GetStructView(CPage* page);
IVMGlobal* GetGlobalView(CPage* page);
IMemory* GetMemoryView(CPage* page);

}  // namespace kolm3vm
