#pragma once

#include <cstdint>

#include "foundation/contracts/interface.h"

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
