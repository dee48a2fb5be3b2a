#include "graphics/surface.h"

#include <cstddef>

#include "foundation/contracts/surface_size.h"

namespace surfacefactory {

// Blocks come aligned at least this far (the heap's blocks; mapped ones on
// whole pages), so the first 8-byte boundary is the block's first byte and all
// 40 spare bytes stay behind the last row.
static_assert(alignof(std::max_align_t) >= 8);

int CSurface::AddRef() {
    return m_refs.Increment();
}

int CSurface::Release() {
    int count = m_refs.Decrement();
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

std::uint8_t* CSurface::GetPixelAddress(int x, int y) {
    return m_pixels + std::ptrdiff_t{x} * m_bytesPerPixel + std::ptrdiff_t{y} * m_pitch;
}

std::uint8_t* CSurface::GetAlphaAddress(int, int) {
    return nullptr;
}

bool CSurface::Create(int width, int height, bool hasColour, bool hasAlpha) {
    SurfaceSize size;
    if (!ComputeSurfaceSize(width, height, size))
        return false;
    // Fresh pages read as zero: a decoder that fills the block touches each
    // page once.
    if (!m_block.Allocate(static_cast<std::size_t>(size.blockBytes)))
        return false;
    const auto base = reinterpret_cast<std::uintptr_t>(m_block.Data());
    m_pixels = reinterpret_cast<std::uint8_t*>((base + 7) & ~std::uintptr_t{7});
    m_width = width;
    m_height = height;
    m_pitch = size.pitch;
    m_hasColour = hasColour;
    m_hasAlpha = hasAlpha;
    return true;
}

}  // namespace surfacefactory
