#include "script_vm/heap/page_cache.h"

namespace kolm3vm {

std::unique_ptr<CPage> CPageCache::Take(std::int32_t kind) {
    std::unique_ptr<CPage> page = TakePooled();
    if (!page) {
        page = std::make_unique<CPage>(m_manager, kind);
        // A string page that could not take its NUL byte is no string page.
        if (kind == PAGE_STRING && page->GetSize() == 0)
            return nullptr;
        return page;
    }
    if (!page->Reset(kind))
        return nullptr;
    return page;
}

}  // namespace kolm3vm
