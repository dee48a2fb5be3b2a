#pragma once

// The colour bytes (blue, green, red) of an encoded picture's pixels, top row
// first, through the program's own decoder; empty when it does not decode.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/decode_cg_interface.h"
#include "graphics/decodecg/decode_cg.h"

namespace partstest {

inline std::vector<std::uint8_t> DecodedColours(const std::string& bytes, int& width, int& height) {
    IDecodeCG2* decoder = decodecg::GetDecodeCG();
    ICGSurface* image = decoder->Decode(bytes.data(), static_cast<int>(bytes.size()));
    decoder->Release();
    std::vector<std::uint8_t> colours;
    if (!image)
        return colours;
    width = image->GetWidth();
    height = image->GetHeight();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            colours.insert(colours.end(), image->GetPixelAddress(x, y), image->GetPixelAddress(x, y) + 3);
    image->Release();
    return colours;
}

}  // namespace partstest
