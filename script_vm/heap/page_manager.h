#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script_vm/heap/page.h"
#include "script_vm/heap/page_cache.h"
#include "script_vm/heap/page_owner.h"

namespace kolm3vm {

class CJabFile;

// The page table of the script heap: numbers, reference counts, teardown,
// the recycle pool and the free numbers. Every page argument is a number;
// numbers outside the table and free ones are refused before any access.
class CPageManager {
public:
    static constexpr std::size_t kPoolLimit = 32;
    static_assert(kPoolLimit <= CPageCache::kCapacity);
    static constexpr std::int32_t kSerialLimit = 10000000;

    // The owner runs constructors and destructors, holds the loaded script
    // and the current pages; it may be null for a heap without structs.
    explicit CPageManager(IPageOwner* owner);
    virtual ~CPageManager();
    CPageManager(const CPageManager&) = delete;
    CPageManager& operator=(const CPageManager&) = delete;

    CPage* GetPage(std::int32_t number) const {
        return static_cast<std::uint32_t>(number) < m_pages.size()
                   ? m_pages[static_cast<std::size_t>(number)].get()
                   : nullptr;
    }
    std::int32_t GetTableSize() const { return static_cast<std::int32_t>(m_pages.size()); }
    std::int32_t GetPageCount() const;

    // A free number (the one released last first), or -1.
    std::int32_t NewNumber() {
        if (!m_freeNumbers.empty()) {
            const std::int32_t number = m_freeNumbers.back();
            if (static_cast<std::uint32_t>(number) < m_pages.size() &&
                !m_pages[static_cast<std::size_t>(number)]) [[likely]] {
                m_freeNumbers.pop_back();
                return number;
            }
        }
        return NewNumberSlowly();
    }
    // Gives back a number from NewNumber that got no page.
    void FreeNumber(std::int32_t number) { m_freeNumbers.push_back(number); }
    // Stores a page under a number from NewNumber.
    void Store(std::int32_t number, std::unique_ptr<CPage> page);
    // NewNumber, a page of the kind from the pool, stored; -1 on failure.
    std::int32_t NewPage(std::int32_t kind);
    std::int32_t NextSerial() {
        if (m_serialCounter >= kSerialLimit)
            m_serialCounter = 1;
        return m_serialCounter++;
    }

    bool AddRef(std::int32_t number);
    // Drops one reference; tears the page down and frees its number at the last.
    bool DeletePage(std::int32_t number);
    // The finalising release: lowers counts and runs destructors, frees nothing.
    bool ReleasePage(std::int32_t number);
    bool DeleteMembers(std::int32_t number);
    bool ReleaseMembers(std::int32_t number);
    bool ReleaseGlobalMembers();
    bool RunDestructor(std::int32_t number);

    bool NewStringPageFrom(const char* text, std::int32_t& number);
    std::int32_t DuplicateStringPage(std::int32_t number);
    std::int32_t NewStringPage();
    std::int32_t NewDelegatePage();
    std::int32_t NewArrayPage(std::int32_t arrayType, std::int32_t structType);
    bool NewLocalPage(const CFunction& function, std::int32_t& number);
    // NewLocalPage for the run loop's calls, when the function's locals are
    // all plain values and a pooled page and a free number are at hand and
    // the page's block needs not grow: the same page and number, without a
    // call. Null, with nothing changed, otherwise.
    [[gnu::always_inline]] CPage* TakePlainLocalPage(const CFunction& function, std::int32_t& number) {
        std::int32_t* slots;
        return TakePlainLocalPage(function, number, slots);
    }
    // The same with the page's slots, for the arguments; the caller sets
    // the slots below given.
    [[gnu::always_inline]] CPage* TakePlainLocalPage(const CFunction& function, std::int32_t& number,
                                                     std::int32_t*& slots, std::int32_t given = 0) {
        if (!function.m_plainLocals || m_freeNumbers.empty())
            return nullptr;
        CPage* page = m_cache.PeekPooled();
        const std::int32_t free = m_freeNumbers.back();
        // The locals must fit the block (plain locals have a count within their records).
        const std::uint64_t bytes = 4 * static_cast<std::uint64_t>(function.m_localCount);
        if (!page || static_cast<std::uint32_t>(free) >= m_pages.size() ||
            m_pages[static_cast<std::size_t>(free)] || (bytes > 0 && bytes >= page->GetCapacity())) {
            return nullptr;
        }
        m_freeNumbers.pop_back();
        m_pages[static_cast<std::size_t>(free)] = m_cache.TakePooled();
        slots = page->RecycleAsPlainLocals(function, NextSerial(), static_cast<std::uint32_t>(bytes), given);
        number = free;
        return page;
    }
    bool NewMethodPage(const CFunction& function, std::int32_t thisPage, std::int32_t& number);
    bool CreateStructPage(std::int32_t structNumber, bool callConstructor, std::int32_t& number);
    bool CreateStructCopy(std::int32_t source, std::int32_t structNumber, std::int32_t& number);
    bool CopyStruct(std::int32_t destination, std::int32_t source);
    bool AssignStruct(std::int32_t destination, std::int32_t source);
    bool AddRefMembers(std::int32_t number);
    bool ReleaseRefMembers(std::int32_t number);

    bool GetSlot(std::int32_t number, std::int32_t slot, std::int32_t& value) const;
    bool SetSlot(std::int32_t number, std::int32_t slot, std::int32_t value);
    bool SetSlotPair(std::int32_t number, std::int32_t slot, std::int32_t first, std::int32_t second);
    bool SwapMemory(std::int32_t a, std::int32_t b);
    bool SwapPages(std::int32_t a, std::int32_t b);
    bool CreateArrayCopy(std::int32_t source, std::int32_t& number);
    // Copies count elements of source from sourceStart into destination from
    // destinationStart, clipped to both arrays; copied is the number copied.
    bool CopyRange(std::int32_t destination, std::int32_t destinationStart, std::int32_t source,
                   std::int32_t sourceStart, std::int32_t count, std::int32_t& copied);
    // Sets count elements from start to value (a string or struct page for
    // those arrays), clipped to the array; filled is the number set.
    bool FillRange(std::int32_t number, std::int32_t start, std::int32_t count, std::int32_t value,
                   std::int32_t& filled);

    // The end of Retire, for a page no current-page pointer of the machine
    // holds any longer: to the pool or deleted, its number freed.
    void RetireForgotten(std::int32_t number) {
        CPage* page = m_pages[static_cast<std::size_t>(number)].release();
        if (m_cache.GetCount() < m_poolLimit)
            m_cache.PutOwnedWithRoom(page);
        else
            delete page;
        m_freeNumbers.push_back(number);
    }

    void RebuildFreeNumbers();
    // ForgetPreparation on every page, pooled ones included: the functions
    // they were prepared for are gone once another script is loaded.
    void ForgetPreparations();
    void Clear();
    std::uint64_t GetMemoryUse() const;

    std::int32_t GetGlobalPageNumber() const { return m_globalPage; }
    void SetGlobalPageNumber(std::int32_t number) { m_globalPage = number; }
    std::int32_t GetSerialCounter() const { return m_serialCounter; }
    void SetSerialCounter(std::int32_t counter) { m_serialCounter = counter; }
    std::size_t GetPoolCount() const { return m_cache.GetCount(); }
    const std::vector<std::int32_t>& GetFreeNumbers() const { return m_freeNumbers; }

    IPageOwner* GetOwner() const { return m_owner; }
    // The loaded script, or null.
    const CJabFile* GetScript() const { return m_owner ? &m_owner->GetScript() : nullptr; }

private:
    // NewNumber with an empty or damaged free list.
    std::int32_t NewNumberSlowly();
    // Frees a torn-down page: to the pool or deleted, number freed.
    void Retire(std::int32_t number);
    bool ReleaseArrayPage(std::int32_t number);
    bool FinalizeArray(std::int32_t number);

    IPageOwner* m_owner;
    // The owner's current pages (null without an owner).
    CCurrentPages* m_current;
    std::vector<std::unique_ptr<CPage>> m_pages;
    std::int32_t m_globalPage = -1;
    std::int32_t m_serialCounter = 1;
    CPageCache m_cache;
    std::size_t m_poolLimit = kPoolLimit;
    std::vector<std::int32_t> m_freeNumbers;
};

}  // namespace kolm3vm
