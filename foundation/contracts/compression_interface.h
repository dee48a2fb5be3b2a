#pragma once

#include <cstddef>

#include "foundation/contracts/interface.h"
#include "foundation/contracts/memory_interface.h"

// Turns a byte range into a new block holding one zlib stream.
class ICompressor : public IInterface {
public:
    // A new block (count 1, owned by the caller) holding the complete stream, or
    // null on failure. Zero bytes give the stream of an empty input.
    virtual IMemory* Compress(const void* source, std::size_t size) = 0;
};

// Inflates one zlib stream into a buffer whose size the caller knows.
class IDecompressor : public IInterface {
public:
    // True only when the stream is complete and fills the destination exactly.
    // Never writes past destinationSize.
    virtual bool Decompress(void* destination, std::size_t destinationSize, const void* source,
                            std::size_t sourceSize) = 0;
};
