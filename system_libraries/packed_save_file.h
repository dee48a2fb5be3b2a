#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The layout shared by the CommonSystemData and PassRegister files: a
// NUL-terminated three-letter magic, version 0, the image size, the stream
// size (int32 little-endian each), then the image as one zlib stream at
// level 9.
namespace savedata {

// The largest image a file may announce, and the most one stream byte can
// stand for: a damaged size never drives a large allocation.
inline constexpr std::int64_t kMaxImageSize = 256LL * 1024 * 1024;
inline constexpr std::int64_t kMaxInflateRatio = 1032;

enum class UnpackResult {
    Bad,    // wrong magic or version, damaged sizes, a stream that does not fit
    Empty,  // image size or stream size 0: nothing to read
    Image,  // `image` holds the inflated bytes
};

// `image` is written only for UnpackResult::Image.
UnpackResult UnpackSaveFile(const std::vector<std::uint8_t>& file, const char* magic,
                            std::vector<std::uint8_t>& image);
// False when no compressor can be made or compression fails.
bool PackSaveFile(const std::vector<std::uint8_t>& image, const char* magic, std::vector<std::uint8_t>& file);

// Keeps a copy of a file that failed to load as "<path>.bak" before the
// first save replaces it. False when the copy could not be written.
bool KeepDamagedFile(const std::string& path);

}  // namespace savedata
