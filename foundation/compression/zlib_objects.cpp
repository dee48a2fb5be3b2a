/*
 * Turns an interface id into a new zlib object: the decompressor id is tested first, then a table
 * pairs each compressor id with its level.
 */
#include "foundation/compression/zlib_objects.h"

#include <new>

#include "foundation/compression/zlib_compressor.h"
#include "foundation/compression/zlib_decompressor.h"
#include "foundation/compression/zlib_stream.h"

namespace nutria {

namespace {

struct CompressorLevel {
    GUID id;
    int level;
};

// A compressor id needs a row here as well as its constant in the header; without one,
// CreateZlibObject answers null.
constexpr CompressorLevel kCompressorLevels[] = {
    {kIID_ZlibCompressorDefault, kZlibDefaultLevel},
    {kIID_ZlibCompressorFastest, kZlibFastestLevel},
    {kIID_ZlibCompressorSmallest, kZlibSmallestLevel},
    {kIID_ZlibCompressorStored, kZlibStoredLevel},
};

}  // namespace

IInterface* CreateZlibObject(const GUID& id) {
    if (common::GUIDEquals(id, kIID_ZlibDecompressor))
        return CreateZlibDecompressor();
    for (const CompressorLevel& entry : kCompressorLevels) {
        if (common::GUIDEquals(id, entry.id))
            return new (std::nothrow) CZlibCompressor(entry.level);
    }
    return nullptr;
}

IDecompressor* CreateZlibDecompressor() {
    // Plain new would throw when memory runs out, whereas callers are told to expect null.
    return new (std::nothrow) CZlibDecompressor();
}

}  // namespace nutria
