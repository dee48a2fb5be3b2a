/*
 * Allocates, clears and frees an 8-bit sample buffer whose rows start on multiples of a 16-byte
 * pitch from an 8-byte-aligned base. Create can be called again after Release has emptied the
 * storage.
 */
#include "graphics/surface_8bpp.h"

#include <cstring>

#include "foundation/contracts/surface_size.h"

namespace chipmunk {

bool CSurface8bpp::Create(int width, int height) {
    // An 8-bit buffer is at most a quarter of a 32-bit one of the same size.
    surfacefactory::SurfaceSize size;
    if (!surfacefactory::ComputeSurfaceSize(width, height, size))
        return false;
    // Width 17 gives pitch 32, and width 16 stays 16.
    const int pitch = (width + 15) & ~15;
    m_storage.assign(static_cast<std::size_t>(pitch) * height + 40, 0);
    const auto address = reinterpret_cast<std::uintptr_t>(m_storage.data());
    // An address ending in 3 skips 5 bytes and an aligned one skips none, so at most 7 of the 40
    // extra bytes go here.
    m_base = m_storage.data() + ((8 - (address & 7)) & 7);
    m_width = width;
    m_height = height;
    m_pitch = pitch;
    // Revives a count that Release took to 0, and keeps references still held.
    if (m_refs < 1)
        m_refs = 1;
    return true;
}

void CSurface8bpp::Clear(int width, int height) {
    if (m_storage.empty() || width <= 0 || height <= 0)
        return;
    for (int y = 0; y < height && y < m_height; ++y)
        std::memset(Row(y), 0, static_cast<std::size_t>(width < m_width ? width : m_width));
}

int CSurface8bpp::Release() {
    if (m_refs > 0 && --m_refs == 0) {
        m_storage.clear();
        m_storage.shrink_to_fit();
        m_base = nullptr;
    }
    return m_refs;
}

}  // namespace chipmunk
