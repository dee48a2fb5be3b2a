#pragma once

#include <cstdint>

// How every 32-bit pixel buffer is sized: rows of a pitch that is the smallest
// multiple of 16 bytes holding width × 4, and 40 bytes behind the last row so
// that pixel loops may touch whole 16-byte groups. Sizes come from file
// headers and scripts, so they are computed in 64 bits and a block over 1 GiB
// is refused: the caller answers as for any surface it cannot make.
namespace surfacefactory {

inline constexpr std::int64_t kMaxSurfaceBlockBytes = std::int64_t{1} << 30;

struct SurfaceSize {
    int pitch = 0;                // bytes from one row to the next
    std::int64_t blockBytes = 0;  // pitch × height + 40
};

// False for a width or height of 0 or below, or a block over the limit.
inline bool ComputeSurfaceSize(int width, int height, SurfaceSize& size) {
    if (width <= 0 || height <= 0)
        return false;
    const std::int64_t pitch = (std::int64_t{width} * 4 + 15) & ~std::int64_t{15};
    // Compared before multiplying: pitch × height of two script values can pass 63 bits.
    if (pitch > (kMaxSurfaceBlockBytes - 40) / height)
        return false;
    const std::int64_t block = pitch * height + 40;
    size.pitch = static_cast<int>(pitch);
    size.blockBytes = block;
    return true;
}

}  // namespace surfacefactory
