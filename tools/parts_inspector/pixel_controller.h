#pragma once

#include <cstdint>
#include <vector>

class ISurface;

namespace win32only {
class CDIBSurface;
}

namespace dpparts {

// A 32-bit copy of a sprite's picture (bytes B, G, R, A; rows on 16-byte
// multiples) that the view and the thumbnail transfer into their pictures
// as colour, as alpha in grey, or as colour blended by alpha over what the
// picture holds.
class CPixelController {
public:
    virtual ~CPixelController() = default;

    // Empties the store; false (not valid) for a width or height of 0,
    // else a zero-filled store of that size.
    bool Create(std::uint32_t width, std::uint32_t height);
    void Clear();
    // False when not valid or outside the store.
    bool GetPixel(std::uint32_t row, std::uint32_t column, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r,
                  std::uint8_t& a) const;
    std::uint8_t* Row(std::uint32_t row) { return m_store.data() + static_cast<std::size_t>(row) * m_pitch; }

    // Transfers into 32-bit pixels whose rows are (width × 4 + 15) & ~15
    // bytes apart, over min(width) columns and min(height) rows. False,
    // doing nothing, when not valid or a destination size is 0.
    bool CopyColor(std::uint8_t* destination, std::uint32_t width, std::uint32_t height) const;
    bool CopyAlpha(std::uint8_t* destination, std::uint32_t width, std::uint32_t height) const;
    // Each of B, G, R: d + (((s - d) × A) >> 8), the shift taking the floor.
    bool BlendColor(std::uint8_t* destination, std::uint32_t width, std::uint32_t height) const;

    // Copies a sprite surface: 32 bits a pixel with its alpha byte, 24 bits
    // with alpha 255. Any other depth, or no surface, empties the store and
    // answers false: only these two depths are laid out as the copy reads.
    bool CopySurface(ISurface* surface);

    std::uint32_t GetWidth() const { return m_width; }
    std::uint32_t GetHeight() const { return m_height; }
    bool IsValid() const { return m_valid; }

private:
    enum class Transfer { kColor, kAlpha, kBlend };
    bool Run(Transfer transfer, std::uint8_t* destination, std::uint32_t width, std::uint32_t height) const;

    std::vector<std::uint8_t> m_store;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::int32_t m_pitch = 0;
    std::int32_t m_bytesPerPixel = 4;
    bool m_valid = false;
};

// A picture made from the pixels over a background colour (COLORREF, red
// in the low byte) by draw type: 0 background only, 1 alpha as grey,
// 2 colour, 3 colour blended by alpha. False when the pixels are empty
// (the picture then holds none).
bool BuildPicture(const CPixelController& pixels, int drawType, std::uint32_t background,
                  win32only::CDIBSurface& picture);

// Copies the source rectangle (sx, sy, sw × sh) onto the destination
// rectangle (dx, dy, dw × dh), each destination pixel taking the source
// pixel its place maps to (no smoothing); clipped to both pictures.
void StretchPicture(win32only::CDIBSurface& destination, int dx, int dy, int dw, int dh,
                    win32only::CDIBSurface& source, float sx, float sy, int sw, int sh);

// Fills a rectangle of a picture (clipped) with one 32-bit pixel value.
void FillPicture(win32only::CDIBSurface& picture, int left, int top, int right, int bottom, std::uint32_t pixel);

}  // namespace dpparts
