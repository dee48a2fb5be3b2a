#pragma once

#include "foundation/memory/i_memory.h"

namespace kolm3vm {

class CPage;

// The IMemory view of a page's byte block. Counted for callers that expect
// IMemory's counting, but owned by its page: it never deletes itself.
class CRecycleMemoryWrapper : public IMemory {
public:
    explicit CRecycleMemoryWrapper(CPage* page) : m_page(page) {}
    ~CRecycleMemoryWrapper() override = default;

    int AddRef() override;
    // The new count, or 0 when it is 0 or less.
    int Release() override;
    // Size 0, then the new size.
    bool Alloc(int size) override;
    // The new size with the contents kept.
    bool Resize(int size) override;
    void Clear() override;
    int GetSize() override;
    std::uint8_t* GetBuffer() override;

private:
    CPage* m_page;
    int m_refCount = 1;
};

}  // namespace kolm3vm
