/*
 * Owns a block of 32-bit pixels that Create allocates zeroed, FillColor paints and Destroy frees.
 * Drawing code reaches the pixels through GetPixelAddress, which expects coordinates inside the
 * surface and gives null while no pixels are held.
 */
#include "foundation/gui/dib_surface.h"

#include "foundation/contracts/surface_size.h"

namespace win32only {

CDIBSurface::~CDIBSurface() {
    Destroy();
}

bool CDIBSurface::Create(platform::WindowHandle window, int width, int height) {
    Destroy();
    if (width < 1 || height < 1)
        return false;
    // One row more than asked for: drawing code may touch the row below.
    surfacefactory::SurfaceSize size;
    // INT32_MAX is ruled out first because height + 1 would overflow.
    if (height == INT32_MAX || !surfacefactory::ComputeSurfaceSize(width, height + 1, size))
        return false;
    m_pixels.assign(static_cast<std::size_t>(size.blockBytes), 0);
    m_width = width;
    m_height = height;
    m_bitsPerPixel = 32;
    m_bytesPerPixel = 4;
    m_pitch = size.pitch;
    m_window = window;
    m_created = true;
    return true;
}

void CDIBSurface::Destroy() {
    if (!m_pixels.empty()) {
        // Swapping with an empty temporary frees the memory; clear() would keep the capacity.
        std::vector<std::uint8_t>().swap(m_pixels);
        m_width = m_height = m_pitch = 0;
    }
    m_created = false;
    m_window = platform::kNoWindow;
}

void CDIBSurface::FillColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    if (!m_created || m_pixels.empty())
        return;
    for (int y = 0; y < m_height; ++y) {
        // Taken afresh for each row because the pitch can exceed the pixels' bytes: a width of 5
        // uses 20 bytes, but its pitch is 32.
        std::uint8_t* p = GetPixelAddress(0, y);
        for (int x = 0; x < m_width; ++x, p += m_bytesPerPixel) {
            p[0] = blue;
            p[1] = green;
            p[2] = red;
            if (m_bitsPerPixel == 32)
                p[3] = 255;
        }
    }
}

int CDIBSurface::Release() {
    Destroy();
    return 0;
}

std::uint8_t* CDIBSurface::GetPixelAddress(int x, int y) {
    if (m_pixels.empty())
        return nullptr;
    return m_pixels.data() + static_cast<std::ptrdiff_t>(x) * m_bytesPerPixel +
           static_cast<std::ptrdiff_t>(y) * m_pitch;
}

}  // namespace win32only
