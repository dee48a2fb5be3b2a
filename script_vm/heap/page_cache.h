#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "script_vm/heap/page.h"

namespace kolm3vm {

class CPageManager;

// Released page objects waiting for reuse; the page released last comes back
// first. It holds at most kCapacity pages (the page manager keeps it to its
// pool limit).
class CPageCache {
public:
    static constexpr std::size_t kCapacity = 32;

    explicit CPageCache(CPageManager* manager) : m_manager(manager) {}
    virtual ~CPageCache() { Clear(); }
    CPageCache(const CPageCache&) = delete;
    CPageCache& operator=(const CPageCache&) = delete;

    // A page of the kind with count 1 and no number, from the pool when it
    // holds one, else new; null when a string page cannot hold its empty text.
    std::unique_ptr<CPage> Take(std::int32_t kind);

    // The page TakePooled would give, left in the pool; null when it is empty.
    CPage* PeekPooled() const { return m_count ? m_pages[m_count - 1] : nullptr; }
    // The page released last as it is (not reset), or null when the pool is empty.
    std::unique_ptr<CPage> TakePooled() {
        return m_count ? std::unique_ptr<CPage>(m_pages[--m_count]) : nullptr;
    }

    // Takes a page object the caller owns and gives up; the caller has seen
    // the pool below its capacity.
    void PutOwnedWithRoom(CPage* page) { m_pages[m_count++] = page; }
    std::size_t GetCount() const { return m_count; }
    CPage* GetPooled(std::size_t index) const { return m_pages[index]; }
    void Clear() {
        while (m_count)
            delete m_pages[--m_count];
    }

private:
    CPageManager* m_manager;
    std::array<CPage*, kCapacity> m_pages{};
    std::size_t m_count = 0;
};

}  // namespace kolm3vm
