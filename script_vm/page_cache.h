#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "script_vm/page.h"

namespace kolm3vm {

class CPageManager;

// Released page objects waiting for reuse; the page released last comes back first.
class CPageCache {
public:
    explicit CPageCache(CPageManager* manager) : m_manager(manager) {}
    virtual ~CPageCache() = default;

    // A page of the kind with count 1 and no number, from the pool when it
    // holds one, else new; null when a string page cannot hold its empty text.
    std::unique_ptr<CPage> Take(std::int32_t kind);
    std::unique_ptr<CPage> TakeGlobalPage() { return Take(PAGE_GLOBAL); }
    std::unique_ptr<CPage> TakeLocalPage() { return Take(PAGE_LOCAL); }
    std::unique_ptr<CPage> TakeStringPage() { return Take(PAGE_STRING); }
    std::unique_ptr<CPage> TakeArrayPage() { return Take(PAGE_ARRAY); }
    std::unique_ptr<CPage> TakeStructPage() { return Take(PAGE_STRUCT); }
    std::unique_ptr<CPage> TakeDelegatePage() { return Take(PAGE_DELEGATE); }

    // The page TakePooled would give, left in the pool; null when it is empty.
    CPage* PeekPooled() const { return m_pages.empty() ? nullptr : m_pages.back().get(); }
    // The page released last as it is (not reset), or null when the pool is empty.
    std::unique_ptr<CPage> TakePooled() {
        if (m_pages.empty())
            return nullptr;
        std::unique_ptr<CPage> page = std::move(m_pages.back());
        m_pages.pop_back();
        return page;
    }

    void Put(std::unique_ptr<CPage> page) { m_pages.push_back(std::move(page)); }
    std::size_t GetCount() const { return m_pages.size(); }
    void Clear() { m_pages.clear(); }

private:
    CPageManager* m_manager;
    std::vector<std::unique_ptr<CPage>> m_pages;
};

}  // namespace kolm3vm
