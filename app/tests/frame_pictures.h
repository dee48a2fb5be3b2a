#pragma once

// The end-to-end tests' frames: the captures taken while the player runs, the
// comparison with the reviewed references, and pixels read from a frame.
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "testing/recorded_output.h"

namespace framepictures {

// A frame the player captures, by its number, and the reference's name.
struct Capture {
    int frame;
    const char* name;
};

// A pixel differs when one of its channels is more than kChannelTolerance
// away; a picture matches when at most kDifferingPixels differ. Moving the
// sample's smallest sprite (the 48x48 child) by one pixel changes 96 pixels,
// far beyond either.
inline constexpr int kChannelTolerance = 16;
inline constexpr std::size_t kDifferingPixels = 24;

// The top left width x height pixels of a frame.
inline testsupport::RgbaPicture Crop(const testsupport::RgbaPicture& from, int width, int height) {
    testsupport::RgbaPicture out;
    out.width = width;
    out.height = height;
    for (int y = 0; y < height; ++y) {
        const auto row = from.rgba.begin() + static_cast<std::ptrdiff_t>(y) * from.width * 4;
        out.rgba.insert(out.rgba.end(), row, row + width * 4);
    }
    return out;
}

inline bool WritePng(const std::filesystem::path& path, const testsupport::RgbaPicture& picture) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.string().c_str(), 0, picture.rgba.data(), 0, nullptr) != 0;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline Rgb At(const testsupport::RgbaPicture& p, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 4;
    return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]};
}

}  // namespace framepictures
