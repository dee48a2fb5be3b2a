/*
 * Compresses a block with DeflateZlibStream at the object's level; the compressor deletes itself
 * when Release brings its count to zero or below.
 */
#include "foundation/zlib_compressor.h"

#include "foundation/zlib_stream.h"

namespace nutria {

int CZlibCompressor::AddRef() {
    return m_refs.Increment();
}

int CZlibCompressor::Release() {
    int count = m_refs.Decrement();
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

IMemory* CZlibCompressor::Compress(const void* source, std::size_t size) {
    return DeflateZlibStream(m_level, source, size);
}

}  // namespace nutria
