#include "foundation/compression/zlib_stream.h"

#include <zlib.h>

#include <climits>

namespace nutria {

std::optional<std::size_t> InflateZlibStream(void* destination, std::size_t destinationSize,
                                             const void* source, std::size_t sourceSize) {
    // One call cannot take more than zlib's uInt counts.
    if (destinationSize > UINT_MAX || sourceSize > UINT_MAX)
        return std::nullopt;
    if ((!destination && destinationSize != 0) || (!source && sourceSize != 0))
        return std::nullopt;

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;

    // zlib refuses null buffer pointers even for zero counts.
    static Bytef none = 0;
    Bytef spare = 0;
    stream.next_in = source ? static_cast<Bytef*>(const_cast<void*>(source)) : &none;
    stream.avail_in = static_cast<uInt>(sourceSize);
    stream.next_out = destination ? static_cast<Bytef*>(destination) : &spare;
    stream.avail_out = static_cast<uInt>(destinationSize);

    // With the finishing flush anything short of the stream's end is a
    // damaged stream or one that has more to give than the destination holds.
    const bool ended = inflate(&stream, Z_FINISH) == Z_STREAM_END;
    const std::size_t produced = stream.total_out;
    const bool closed = inflateEnd(&stream) == Z_OK;
    if (!ended || !closed)
        return std::nullopt;
    return produced;
}

bool InflateZlibStreamExactly(void* destination, std::size_t destinationSize, const void* source,
                              std::size_t sourceSize) {
    const std::optional<std::size_t> produced =
        InflateZlibStream(destination, destinationSize, source, sourceSize);
    return produced && *produced == destinationSize;
}

IMemory* DeflateZlibStream(int level, const void* source, std::size_t size) {
    // The block's size is an int and zlib counts input in uInt: refuse a size
    // whose output bound cannot be held rather than wrap it.
    if (size > static_cast<std::size_t>(INT_MAX))
        return nullptr;
    if (!source && size != 0)
        return nullptr;

    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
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
