#pragma once

#include <cstdint>
#include <vector>

#include "foundation/contracts/memory_interface.h"
#include "foundation/threads/ref_counter.h"

namespace common {

// IMemory over a vector of bytes; its count starts at 1.
class CIMemory : public IMemory {
public:
    CIMemory() = default;

    int AddRef() override;
    int Release() override;
    bool Alloc(int size) override;
    bool Resize(int size) override;
    void Clear() override;
    int GetSize() override;
    std::uint8_t* GetBuffer() override;

protected:
    ~CIMemory() override = default;

private:
    thread::CRefCounter m_refs;
    std::vector<std::uint8_t> m_bytes;
};

// A new empty block with the count 1; the caller holds that reference.
IMemory* CreateMemory();

}  // namespace common
