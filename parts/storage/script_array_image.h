#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class IVMArray;

namespace partsengine {

// Largest unpacked image accepted, and the most one compressed byte can
// stand for (zlib's own limit is a little below 1032).
inline constexpr std::int64_t kMaxUnpackedImageSize = 256LL * 1024 * 1024;
inline constexpr std::int64_t kMaxInflateRatio = 1032;

// The packed layout shared by script arrays and activity files: int32 size
// of the image, then the image as one zlib stream at the default level, with
// zero bytes up to a multiple of 4. An empty image packs to nothing.
bool PackImage(const std::vector<std::uint8_t>& image, std::vector<std::uint8_t>& packed);
// Refuses a negative size, a size above the cap or above kMaxInflateRatio
// times the stream's bytes, and a stream that does not inflate to exactly
// the declared size. `image` is replaced only on success.
bool UnpackImage(const std::uint8_t* packed, std::size_t size, std::vector<std::uint8_t>& image);

// Script arrays: element 0 the image size, elements 1..N the stream's bytes
// four to an int, lowest first. An empty image leaves the array as it is.
bool PackToScriptArray(const std::vector<std::uint8_t>& image, IVMArray* array);
// False for a null array, fewer than 2 elements or a refused image.
bool UnpackScriptArray(IVMArray* array, std::vector<std::uint8_t>& image);
// One dimension of the values' length, filled from element 0; an empty list
// leaves the array as it is and answers true.
bool CopyIntsToVMArray(const std::vector<std::int32_t>& values, IVMArray* array);

}  // namespace partsengine
