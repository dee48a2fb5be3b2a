/*
 * Keeps pixels, and optionally a separate alpha plane, in byte vectors and finds an address from
 * row pitch and pixel size without checking the coordinates. Get and Set move whole 32-bit values
 * through these addresses.
 */
#include "testing/test_surface.h"

#include <cstring>

namespace testsupport {

CTestSurface::CTestSurface(int width, int height, bool hasColour, bool hasAlpha, int bitsPerPixel,
                           bool separateAlpha)
    : m_width(width),
      m_height(height),
      m_bitsPerPixel(bitsPerPixel),
      m_hasColour(hasColour),
      m_hasAlpha(hasAlpha) {
    // Rounds the row up to 16 bytes: 5 pixels of 32 bits take 20 bytes, and (20 + 15) & ~15 is 32.
    m_pitch = (width * (bitsPerPixel / 8) + 15) & ~15;
    m_pixels.assign(static_cast<std::size_t>(m_pitch) * static_cast<std::size_t>(height) + 40, 0);
    if (separateAlpha) {
        m_alphaPitch = (width + 15) & ~15;
        m_alpha.assign(static_cast<std::size_t>(m_alphaPitch) * static_cast<std::size_t>(height), 0);
    }
}

int CTestSurface::Release() {
    // The count is kept in a local because the member is gone after the delete; the object must
    // come from new.
    int count = --m_count;
    if (count <= 0)
        delete this;
    return count < 0 ? 0 : count;
}

std::uint8_t* CTestSurface::GetPixelAddress(int x, int y) {
    return m_pixels.data() + static_cast<std::ptrdiff_t>(y) * m_pitch + x * (m_bitsPerPixel / 8);
}

std::uint8_t* CTestSurface::GetAlphaAddress(int x, int y) {
    if (m_alpha.empty())
        return nullptr;
    return m_alpha.data() + static_cast<std::ptrdiff_t>(y) * m_alphaPitch + x;
}

std::uint32_t CTestSurface::Get(int x, int y) {
    std::uint32_t value;
    std::memcpy(&value, GetPixelAddress(x, y), 4);
    // The plane's byte replaces the top one: 0x00112233 with 0x80 in the plane reads as
    // 0x80112233.
    if (!m_alpha.empty())
        value = (value & 0x00FFFFFFu) | std::uint32_t{*GetAlphaAddress(x, y)} << 24;
    return value;
}

void CTestSurface::Set(int x, int y, std::uint32_t argb) {
    std::memcpy(GetPixelAddress(x, y), &argb, 4);
    if (!m_alpha.empty())
        *GetAlphaAddress(x, y) = static_cast<std::uint8_t>(argb >> 24);
}

}  // namespace testsupport
