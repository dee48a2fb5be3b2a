#pragma once

#include <cstddef>

#include "foundation/contracts/compression_interface.h"

namespace passregister {

// The shared set-up of the program's zlib wrappers: a wrapper holds one zlib
// decompressor, made anew by Init.
class CZlibDecompressor {
public:
    CZlibDecompressor() = default;
    virtual ~CZlibDecompressor();
    CZlibDecompressor(const CZlibDecompressor&) = delete;
    CZlibDecompressor& operator=(const CZlibDecompressor&) = delete;

    // Releases the held decompressor and makes a new one; false when it cannot
    // be made (nothing is held then).
    bool Init();
    void Release();
    // True only when a decompressor is held and the stream fills the
    // destination exactly.
    bool Decompress(void* destination, std::size_t destinationSize, const void* source,
                    std::size_t sourceSize);
    bool IsReady() const { return m_decompressor != nullptr; }

private:
    IDecompressor* m_decompressor = nullptr;
};

}  // namespace passregister

namespace chipmunk {
// The font pack's inflater is the shared wrapper.
using CZlibDecompressor = passregister::CZlibDecompressor;
}  // namespace chipmunk
