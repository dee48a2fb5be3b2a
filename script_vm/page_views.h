#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>

#include "foundation/i_memory.h"
#include "foundation/string_wrapper.h"
#include "script_vm/vm_interface.h"

namespace kolm3vm {

class CPage;
class CPageManager;
class CStringWrapper;
class CVMArrayWrapper;
class CVMStructWrapper;
class CVMGlobalWrapper;
class CRecycleMemoryWrapper;

// The interface views of one page, each made on first request.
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

// The views of the pages of one heap, kept by page object: a page asked again
// gets the same views, and a page object reused from the recycle pool keeps
// them. Views of page objects that have left the table are dropped from time
// to time (nobody may hold those), so the table stays in proportion to the
// heap.
class CPageViewTable {
public:
    CPageViewTable() = default;
    CPageViewTable(const CPageViewTable&) = delete;
    CPageViewTable& operator=(const CPageViewTable&) = delete;

    CPageViews& Get(CPage& page);
    std::size_t GetCount() const { return m_views.size(); }

private:
    void Prune(const CPageManager& manager);

    std::unordered_map<const CPage*, std::unique_ptr<CPageViews>> m_views;
    std::size_t m_pruneAt = kMinimumPruneSize;
    static constexpr std::size_t kMinimumPruneSize = 64;
};

// The views of a page of a running machine's heap; null for a null page or a
// heap without a virtual machine. Callers never delete them.
IString* GetStringView(CPage* page);
IVMArray* GetArrayView(CPage* page);
IVMStruct* GetStructView(CPage* page);
IVMGlobal* GetGlobalView(CPage* page);
IMemory* GetMemoryView(CPage* page);

}  // namespace kolm3vm
