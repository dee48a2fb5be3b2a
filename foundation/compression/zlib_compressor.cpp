/*
 * Counts references to a compressor and passes each request to DeflateZlibStream at the level
 * fixed on construction.
 */
#include "foundation/compression/zlib_compressor.h"

#include "foundation/compression/zlib_stream.h"

#include "foundation/memory/i_memory.h"

namespace nutria {

int CZlibCompressor::AddRef() {
    return m_refs.Increment();
}

int CZlibCompressor::Release() {
    int count = m_refs.Decrement();
    if (count <= 0) {
        delete this;
        // A literal, because m_refs is gone once the object has deleted itself.
        return 0;
    }
    return count;
}

IMemory* CZlibCompressor::Compress(const void* source, std::size_t size) {
    return DeflateZlibStream(m_level, source, size);
}

}  // namespace nutria
