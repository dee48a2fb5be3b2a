#include "foundation/compression/zlib_decompressor.h"

#include <zlib.h>

#include <climits>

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
    // One call cannot take more than zlib's uInt counts.
    if (destinationSize > UINT_MAX || sourceSize > UINT_MAX)
        return false;
    if ((!destination && destinationSize != 0) || (!source && sourceSize != 0))
        return false;

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;

    // zlib refuses null buffer pointers even for zero counts.
    static Bytef none = 0;
    Bytef spare = 0;
    stream.next_in = source ? static_cast<Bytef*>(const_cast<void*>(source)) : &none;
    stream.avail_in = static_cast<uInt>(sourceSize);
    stream.next_out = destination ? static_cast<Bytef*>(destination) : &spare;
    stream.avail_out = static_cast<uInt>(destinationSize);

    int result = inflate(&stream, Z_FINISH);
    // The caller sized the destination to the data: a stream that ends short of
    // it, or has more to give, is damaged.
    bool complete = result == Z_STREAM_END && stream.total_out == destinationSize;
    bool ended = inflateEnd(&stream) == Z_OK;
    return complete && ended;
}

}  // namespace nutria
