#pragma once

#include <cstdint>
#include <vector>

#include "foundation/contracts/surface_interface.h"
#include "platform/handles.h"

namespace win32only {

// A 32-bit surface in memory for drawing text and thumbnails: rows top to
// bottom, the pitch (4 x width + 15) rounded down to a multiple of 16, and
// one row more than its height. It has no reference count: it lives as a
// member of its owner; Release only frees the pixels.
class CDIBSurface : public ISurface {
public:
    CDIBSurface() = default;
    ~CDIBSurface() override;
    CDIBSurface(const CDIBSurface&) = delete;
    CDIBSurface& operator=(const CDIBSurface&) = delete;

    // Replaces the pixels by a w x h surface for `window` (any, or none).
    // False for a size below 1 or one too large to hold; it then holds none.
    bool Create(platform::WindowHandle window, int width, int height);
    void Destroy();
    // Every pixel of the w x h area: blue, green, red and 255.
    void FillColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    bool IsCreated() const { return m_created; }
    // The width of a row in pixels (pitch / 4) and the rows held (height + 1).
    int GetBufferWidth() const { return m_pitch / (m_bytesPerPixel ? m_bytesPerPixel : 4); }
    int GetBufferRows() const { return m_created ? m_height + 1 : 0; }

    int AddRef() override { return 1; }
    int Release() override;
    std::uint8_t* GetPixelAddress(int x, int y) override;
    std::uint8_t* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetBitsPerPixel() override { return m_bitsPerPixel; }
    int GetPitch() override { return m_pitch; }
    int GetAlphaPitch() override { return 0; }
    bool HasColour() override { return !m_pixels.empty(); }
    bool HasAlpha() override { return false; }

private:
    bool m_created = false;
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 0;
    int m_bytesPerPixel = 0;
    int m_pitch = 0;
    std::vector<std::uint8_t> m_pixels;
    platform::WindowHandle m_window = platform::kNoWindow;
};

}  // namespace win32only
