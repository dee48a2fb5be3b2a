/*
 * Turns a surface into a JPEG in memory and then writes it out in one call, so a failed encoding
 * never touches the file. The encoder takes blue-green-red rows: 24-bit surfaces are passed
 * directly, 32-bit ones are repacked first.
 */
#include "main_system/jpeg_saver.h"

#include <cstdint>
#include <vector>

#include "foundation/files/file_functions.h"
#include "platform/image/jpeg_encoder.h"

namespace kolm0 {

bool CJPEGSaver::Save(ISurface* surface, const std::string& path) {
    if (surface == nullptr)
        return false;
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    const int depth = surface->GetBitsPerPixel();
    if (width <= 0 || height <= 0 || (depth != 24 && depth != 32))
        return false;
    std::vector<std::uint8_t> packed;
    const std::uint8_t* pixels = surface->GetPixelAddress(0, 0);
    // Rows of a 24-bit surface may carry padding, so the encoder steps by the surface's pitch.
    std::size_t rowBytes = static_cast<std::size_t>(surface->GetPitch());
    if (depth == 32) {
        // Packed blue-green-red rows, no padding.
        rowBytes = static_cast<std::size_t>(width) * 3;
        packed.resize(rowBytes * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* in = surface->GetPixelAddress(0, y);
            std::uint8_t* out = packed.data() + static_cast<std::size_t>(y) * rowBytes;
            for (int x = 0; x < width; ++x) {
                // The fourth byte of each pixel is dropped: a row 5 pixels wide shrinks from 20
                // bytes to 15.
                out[x * 3 + 0] = in[x * 4 + 0];
                out[x * 3 + 1] = in[x * 4 + 1];
                out[x * 3 + 2] = in[x * 4 + 2];
            }
        }
        pixels = packed.data();
    }
    std::vector<std::uint8_t> jpeg;
    if (!platform::image::EncodeJpegBgr(pixels, width, height, rowBytes, kQuality, jpeg))
        return false;
    return filesystem::SaveFile(jpeg, path);
}

}  // namespace kolm0
