#pragma once

#include <cstdint>
#include <vector>

#include "foundation/contracts/surface_interface.h"

namespace chipmunk {

// An 8-bit sample buffer behind the ISurface face, embedded in its owner:
// Release empties the storage but never deletes the object.
class CSurface8bpp : public ISurface {
public:
    CSurface8bpp() = default;
    CSurface8bpp(const CSurface8bpp&) = delete;
    CSurface8bpp& operator=(const CSurface8bpp&) = delete;
    ~CSurface8bpp() override = default;

    // Storage for w x h samples (pitch w rounded up to 16, 40 bytes more);
    // false for a size of 0 or below, or one the size rule of surfaces refuses.
    bool Create(int width, int height);
    // Sets the w x h area from the top-left to 0.
    void Clear(int width, int height);

    int AddRef() override { return ++m_refs; }
    int Release() override;
    std::uint8_t* GetPixelAddress(int x, int y) override {
        return m_storage.empty() ? nullptr : m_base + static_cast<std::ptrdiff_t>(y) * m_pitch + x;
    }
    std::uint8_t* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetBitsPerPixel() override { return 8; }
    int GetPitch() override { return m_pitch; }
    int GetAlphaPitch() override { return 0; }
    bool HasColour() override { return m_refs > 0; }
    bool HasAlpha() override { return false; }

    std::uint8_t* Row(int y) { return m_base + static_cast<std::ptrdiff_t>(y) * m_pitch; }

private:
    int m_refs = 1;
    std::vector<std::uint8_t> m_storage;
    std::uint8_t* m_base = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_pitch = 0;
};

}  // namespace chipmunk
