#pragma once

#include <cstddef>

#include "foundation/contracts/compression_interface.h"

namespace exfile {

// Holds the zlib decompressor object for one read of a compiled EX file and
// releases it when done.
class CZlibDecompressor {
public:
    CZlibDecompressor();
    CZlibDecompressor(const CZlibDecompressor&) = delete;
    CZlibDecompressor& operator=(const CZlibDecompressor&) = delete;
    virtual ~CZlibDecompressor();

    // True only when the stream is whole and fills the destination exactly;
    // false as well when the object could not be made.
    bool Decompress(void* destination, std::size_t destinationSize, const void* source,
                    std::size_t sourceSize);

private:
    IDecompressor* m_decompressor = nullptr;
};

}  // namespace exfile
