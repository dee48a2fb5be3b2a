/*
 * Keeps a sprite's pixels in a 32-bit store and draws them into 32-bit pictures. CopySurface fills
 * the store through Create, and BuildPicture then lays a background and lets one of the three
 * transfers write over it. The transfers share Run, which can shrink the store to a smaller
 * destination but does not enlarge it. StretchPicture and FillPicture work on finished pictures
 * without the store; they clip to the picture bounds, so callers may pass rectangles that reach
 * outside.
 */
#include "tools/parts_inspector/pixel_controller.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "foundation/gui/dib_surface.h"
#include "foundation/contracts/surface_interface.h"

namespace dpparts {

namespace {

// Rounds the row up to the next multiple of 16 bytes: a width of 5 needs 20 bytes and gets 32.
std::size_t PitchOf(std::uint32_t width) {
    return (static_cast<std::size_t>(width) * 4 + 15) & ~static_cast<std::size_t>(15);
}

}  // namespace

void CPixelController::Clear() {
    m_store.clear();
    m_store.shrink_to_fit();
    m_width = m_height = 0;
    m_pitch = 0;
    m_valid = false;
}

bool CPixelController::Create(std::uint32_t width, std::uint32_t height) {
    // Clearing first means that a refused size leaves an empty, invalid store and not the previous
    // picture.
    Clear();
    if (width == 0 || height == 0)
        return false;
    m_width = width;
    m_height = height;
    m_pitch = static_cast<std::int32_t>(PitchOf(width));
    m_bytesPerPixel = 4;
    m_store.assign(static_cast<std::size_t>(m_pitch) * height, 0);
    m_valid = true;
    return true;
}

bool CPixelController::GetPixel(std::uint32_t row, std::uint32_t column, std::uint8_t& b, std::uint8_t& g,
                                std::uint8_t& r, std::uint8_t& a) const {
    // On failure the four outputs keep the values the caller had in them.
    if (!m_valid || row >= m_height || column >= m_width)
        return false;
    const std::uint8_t* p = m_store.data() + static_cast<std::size_t>(row) * m_pitch + column * 4u;
    b = p[0];
    g = p[1];
    r = p[2];
    a = p[3];
    return true;
}

bool CPixelController::CopyColor(std::uint8_t* destination, std::uint32_t width, std::uint32_t height) const {
    return Run(Transfer::kColor, destination, width, height);
}

bool CPixelController::CopyAlpha(std::uint8_t* destination, std::uint32_t width, std::uint32_t height) const {
    return Run(Transfer::kAlpha, destination, width, height);
}

bool CPixelController::BlendColor(std::uint8_t* destination, std::uint32_t width, std::uint32_t height) const {
    return Run(Transfer::kBlend, destination, width, height);
}

bool CPixelController::Run(Transfer transfer, std::uint8_t* destination, std::uint32_t width,
                           std::uint32_t height) const {
    if (!m_valid || m_store.empty() || !destination || width == 0 || height == 0)
        return false;
    // A destination larger than the store gets the picture at its own size in the top left corner,
    // and the rest is left as it was. A smaller one gets the whole picture with columns and rows
    // skipped.
    const std::uint32_t columns = std::min(width, m_width);
    const std::uint32_t rows = std::min(height, m_height);
    const float columnStep = static_cast<float>(m_width) / static_cast<float>(columns);
    const float rowStep = static_cast<float>(m_height) / static_cast<float>(rows);
    // Column 0 from column 0, column k from trunc((k - 1) × step) + 1: with
    // the store's own size, pixel for pixel.
    auto sourceIndex = [](std::uint32_t k, float step, std::uint32_t limit) {
        if (k == 0)
            return 0u;
        // Shrinking 10 columns to 4 gives a step of 2.5 and reads columns 0, 1, 3 and 6. The limit
        // keeps a result rounded upwards inside the store.
        const auto index = static_cast<std::uint32_t>(static_cast<float>(k - 1) * step) + 1;
        return std::min(index, limit - 1);
    };
    // Taken from the full destination width, not from the columns written, because the caller's
    // rows are spaced by that width.
    const std::size_t destinationPitch = PitchOf(width);
    for (std::uint32_t y = 0; y < rows; ++y) {
        const std::uint8_t* source = m_store.data() + static_cast<std::size_t>(sourceIndex(y, rowStep, m_height)) *
                                                          static_cast<std::size_t>(m_pitch);
        std::uint8_t* out = destination + y * destinationPitch;
        for (std::uint32_t x = 0; x < columns; ++x) {
            const std::uint8_t* s = source + sourceIndex(x, columnStep, m_width) * 4u;
            std::uint8_t* d = out + x * 4u;
            // The three cases write the first three bytes of a destination pixel and leave the
            // fourth alone.
            switch (transfer) {
                case Transfer::kColor:
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                    break;
                case Transfer::kAlpha:
                    d[0] = d[1] = d[2] = s[3];
                    break;
                case Transfer::kBlend:
                    for (int c = 0; c < 3; ++c) {
                        // The shift divides by 256, not 255, so alpha 255 falls just short when
                        // brightening: 255 over 0 gives 254. Darkening rounds down to the full
                        // value: 0 over 255 gives 0. Results stay within 0 to 255, so the mask
                        // below changes nothing.
                        const int blended = d[c] + (((s[c] - d[c]) * s[3]) >> 8);
                        d[c] = static_cast<std::uint8_t>(blended & 0xFF);
                    }
                    break;
            }
        }
    }
    return true;
}

bool CPixelController::CopySurface(ISurface* surface) {
    const int bits = surface ? surface->GetBitsPerPixel() : 0;
    // A null surface has 0 bits here and is caught by the first test, before its size is asked
    // for.
    if (!surface || (bits != 24 && bits != 32) || surface->GetWidth() <= 0 || surface->GetHeight() <= 0) {
        Clear();
        return false;
    }
    const auto width = static_cast<std::uint32_t>(surface->GetWidth());
    const auto height = static_cast<std::uint32_t>(surface->GetHeight());
    if (!Create(width, height))
        return false;
    const std::uint32_t step = static_cast<std::uint32_t>(bits / 8);
    for (std::uint32_t y = 0; y < height; ++y) {
        // The address is asked for row by row, so the surface's own row spacing does not matter. A
        // missing row discards what was copied so far, leaving no half-filled store marked valid.
        const std::uint8_t* source = surface->GetPixelAddress(0, static_cast<int>(y));
        if (!source) {
            Clear();
            return false;
        }
        std::uint8_t* out = Row(y);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* s = source + x * step;
            out[x * 4 + 0] = s[0];
            out[x * 4 + 1] = s[1];
            out[x * 4 + 2] = s[2];
            out[x * 4 + 3] = bits == 32 ? s[3] : 255;
        }
    }
    return true;
}

bool BuildPicture(const CPixelController& pixels, int drawType, std::uint32_t background,
                  win32only::CDIBSurface& picture) {
    if (!picture.Create(platform::kNoWindow, static_cast<int>(pixels.GetWidth()),
                        static_cast<int>(pixels.GetHeight())))
        return false;
    // The fill must come before the transfer: type 3 blends over it, and type 0 or an unknown type
    // shows nothing else. The casts keep the low byte, so 0xFF8040 passes 0x40, 0x80 and 0xFF.
    picture.FillColor(static_cast<std::uint8_t>(background & 0xFF), static_cast<std::uint8_t>(background >> 8),
                      static_cast<std::uint8_t>(background >> 16));
    // The transfers step on from this address by their own 16-byte rounded pitch, so the picture's
    // rows must follow one another in memory at that spacing.
    std::uint8_t* out = picture.GetPixelAddress(0, 0);
    switch (drawType) {
        case 1:
            pixels.CopyAlpha(out, pixels.GetWidth(), pixels.GetHeight());
            break;
        case 2:
            pixels.CopyColor(out, pixels.GetWidth(), pixels.GetHeight());
            break;
        case 3:
            pixels.BlendColor(out, pixels.GetWidth(), pixels.GetHeight());
            break;
        default:
            break;
    }
    return true;
}

void StretchPicture(win32only::CDIBSurface& destination, int dx, int dy, int dw, int dh,
                    win32only::CDIBSurface& source, float sx, float sy, int sw, int sh) {
    if (!destination.IsCreated() || !source.IsCreated() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    // Clipping moves the loop bounds but not the mapping, which still counts from dx and dy. With
    // dx -4, dw 8 and sw 4, the first visible column reads source column sx + 2.
    const int x0 = std::max(dx, 0);
    const int y0 = std::max(dy, 0);
    const int x1 = std::min(dx + dw, destination.GetWidth());
    const int y1 = std::min(dy + dh, destination.GetHeight());
    const double xScale = static_cast<double>(sw) / dw;
    const double yScale = static_cast<double>(sh) / dh;
    for (int y = y0; y < y1; ++y) {
        // floor sends -0.5 to -1, which the range test rejects; a plain cast would give 0 and
        // repeat the edge row. Destination pixels that map outside the source keep their content.
        const int row = static_cast<int>(std::floor(sy + (y - dy) * yScale));
        if (row < 0 || row >= source.GetHeight())
            continue;
        const auto* in = reinterpret_cast<const std::uint32_t*>(source.GetPixelAddress(0, row));
        auto* out = reinterpret_cast<std::uint32_t*>(destination.GetPixelAddress(0, y));
        for (int x = x0; x < x1; ++x) {
            const int column = static_cast<int>(std::floor(sx + (x - dx) * xScale));
            if (column >= 0 && column < source.GetWidth())
                out[x] = in[column];
        }
    }
}

void FillPicture(win32only::CDIBSurface& picture, int left, int top, int right, int bottom, std::uint32_t pixel) {
    if (!picture.IsCreated())
        return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, picture.GetWidth());
    bottom = std::min(bottom, picture.GetHeight());
    // An empty or inverted rectangle has to stop here, since a negative width would become a huge
    // byte count in the size_t cast below.
    if (right <= left || bottom <= top)
        return;
    // The first row filled, the others copied from it (a copy moves many
    // pixels a step where the fill writes one).
    std::uint32_t* const first = reinterpret_cast<std::uint32_t*>(picture.GetPixelAddress(0, top)) + left;
    std::fill(first, first + (right - left), pixel);
    const std::size_t bytes = static_cast<std::size_t>(right - left) * sizeof(std::uint32_t);
    for (int y = top + 1; y < bottom; ++y)
        std::memcpy(reinterpret_cast<std::uint32_t*>(picture.GetPixelAddress(0, y)) + left, first, bytes);
}

}  // namespace dpparts
