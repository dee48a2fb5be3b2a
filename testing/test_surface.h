#pragma once

#include <cstdint>
#include <vector>

#include "foundation/contracts/surface_interface.h"

// A surface for tests of the code that reads or writes surfaces: any bits per
// pixel, either flag, and alpha interleaved or in a separate plane. Rows sit
// `pitch` bytes apart (16-byte multiples, as the factory's), zero-filled. The
// count starts at 1; the test owns that reference.
namespace testsupport {

class CTestSurface : public ISurface {
public:
    CTestSurface(int width, int height, bool hasColour, bool hasAlpha, int bitsPerPixel = 32,
                 bool separateAlpha = false);

    int AddRef() override { return ++m_count; }
    int Release() override;
    std::uint8_t* GetPixelAddress(int x, int y) override;
    std::uint8_t* GetAlphaAddress(int x, int y) override;
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetBitsPerPixel() override { return m_bitsPerPixel; }
    int GetPitch() override { return m_pitch; }
    int GetAlphaPitch() override { return m_alphaPitch; }
    bool HasColour() override { return m_hasColour; }
    bool HasAlpha() override { return m_hasAlpha; }

    int GetCount() const { return m_count; }
    // Pixel (x, y) of a 32-bit surface as 0xAARRGGBB (alpha from the plane
    // when separate) and its setter.
    std::uint32_t Get(int x, int y);
    void Set(int x, int y, std::uint32_t argb);
    // Fills every pixel from a function of its position.
    template <typename F>
    void Fill(F colourAt) {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                Set(x, y, colourAt(x, y));
    }

protected:
    ~CTestSurface() override = default;

private:
    int m_count = 1;
    int m_width, m_height, m_bitsPerPixel, m_pitch, m_alphaPitch = 0;
    bool m_hasColour, m_hasAlpha;
    std::vector<std::uint8_t> m_pixels;
    std::vector<std::uint8_t> m_alpha;
};

}  // namespace testsupport
