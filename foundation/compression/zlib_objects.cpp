#include "foundation/compression/zlib_objects.h"

#include <new>

#include "foundation/compression/zlib_compressor.h"
#include "foundation/compression/zlib_decompressor.h"

namespace nutria {

namespace {

struct CompressorLevel {
    GUID id;
    int level;
};

constexpr CompressorLevel kCompressorLevels[] = {
    {kIID_ZlibCompressorDefault, -1},
    {kIID_ZlibCompressorFastest, 1},
    {kIID_ZlibCompressorSmallest, 9},
    {kIID_ZlibCompressorStored, 0},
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
    return new (std::nothrow) CZlibDecompressor();
}

}  // namespace nutria
