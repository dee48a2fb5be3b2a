#pragma once

#include <cstdint>
#include <vector>

<<<<<<< HEAD
#include "foundation/contracts/interface.h"
#include "foundation/threads/ref_counter.h"

// A reference-counted, growable byte block passed across component interfaces.
class IMemory : public IInterface {
public:
    virtual bool Alloc(int size) = 0;
    virtual bool Resize(int size) = 0;
    virtual void Clear() = 0;
    virtual int GetSize() = 0;
    // Null while the block is empty; valid until the next Alloc, Resize or Clear.
    virtual std::uint8_t* GetBuffer() = 0;
};
||||||| d0bd9fe
#include "foundation/contracts/interface.h"
#include "foundation/threads/ref_counter.h"

// A reference-counted, growable byte block passed across component interfaces.
class IMemory : public IInterface {
public:
    virtual bool Alloc(int size) = 0;
    virtual bool Resize(int size) = 0;
    virtual void Clear() = 0;
    virtual int GetSize() = 0;
    // Null while the block is empty; valid until the next Alloc, Resize or Clear.
    virtual std::uint8_t* GetBuffer() = 0;
};
=======
#include "foundation/contracts/memory_interface.h"
#include "foundation/threads/ref_counter.h"
>>>>>>> fnd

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
