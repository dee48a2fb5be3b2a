#include "script_vm/page_cache.h"

namespace kolm3vm {

std::unique_ptr<CPage> CPageCache::Take(std::int32_t kind) {
    if (m_pages.empty()) {
        auto page = std::make_unique<CPage>(m_manager, kind);
        // A string page that could not take its NUL byte is no string page.
        if (kind == PAGE_STRING && page->GetSize() == 0)
            return nullptr;
        return page;
    }
    std::unique_ptr<CPage> page = std::move(m_pages.back());
    m_pages.pop_back();
    if (!page->Reset(kind))
        return nullptr;
    return page;
}

}  // namespace kolm3vm
