/*
 * Counts references to a decompressor and leaves the inflating to InflateZlibStreamExactly.
 */
#include "foundation/compression/zlib_decompressor.h"

#include "foundation/compression/zlib_stream.h"

namespace nutria {

int CZlibDecompressor::AddRef() {
    return m_refs.Increment();
}

int CZlibDecompressor::Release() {
    int count = m_refs.Decrement();
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

bool CZlibDecompressor::Decompress(void* destination, std::size_t destinationSize, const void* source,
                                   std::size_t sourceSize) {
    // A stream that unpacks to 90 bytes for a 100-byte destination gives false, although those 90
    // bytes have been written.
    return InflateZlibStreamExactly(destination, destinationSize, source, sourceSize);
}

}  // namespace nutria
