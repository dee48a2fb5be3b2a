#include "foundation/compression/zlib_compressor.h"

#include <zlib.h>

#include <climits>

#include "foundation/memory/i_memory.h"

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
    // The block's size is an int and zlib counts input in uInt: refuse a size
    // whose output bound cannot be held rather than wrap it.
    if (size > static_cast<std::size_t>(INT_MAX))
        return nullptr;
    if (!source && size != 0)
        return nullptr;

    z_stream stream{};
    if (deflateInit2(&stream, m_level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return nullptr;

    // deflateBound fits one finishing call; the stream's bytes do not depend on
    // how much larger the buffer is.
    uLong bound = deflateBound(&stream, static_cast<uLong>(size));
    IMemory* block = common::CreateMemory();
    if (bound > static_cast<uLong>(INT_MAX) || !block->Alloc(static_cast<int>(bound))) {
        block->Release();
        deflateEnd(&stream);
        return nullptr;
    }

    // zlib does not write through next_in, but its field is not const.
    static Bytef empty = 0;
    stream.next_in = source ? static_cast<Bytef*>(const_cast<void*>(source)) : &empty;
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = block->GetBuffer();
    stream.avail_out = static_cast<uInt>(bound);

    // With the finishing flush anything short of the stream's end is an
    // incomplete stream.
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
        block->Release();
        deflateEnd(&stream);
        return nullptr;
    }
    bool resized = block->Resize(static_cast<int>(stream.total_out));
    if (deflateEnd(&stream) != Z_OK || !resized) {
        block->Release();
        return nullptr;
    }
    return block;
}

}  // namespace nutria
