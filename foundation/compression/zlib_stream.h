#pragma once

#include <cstddef>
#include <optional>

#include "foundation/memory/i_memory.h"

namespace nutria {

// The program's one way through zlib: every reader and writer of a zlib
// stream (header and Adler-32 check) calls these, and so do the compression
// objects handed out by id (zlib_objects.h).

// Compression levels: zlib's default, none (stored blocks), fastest, smallest.
inline constexpr int kZlibDefaultLevel = -1;
inline constexpr int kZlibStoredLevel = 0;
inline constexpr int kZlibFastestLevel = 1;
inline constexpr int kZlibSmallestLevel = 9;

// Inflates one whole stream in a single call into at most destinationSize
// bytes and answers how many it wrote; nothing when the stream is damaged or
// does not end within the destination, when a size is beyond what one zlib
// call counts (UINT_MAX), or a pointer is null with a size above 0. Never
// writes past destinationSize.
std::optional<std::size_t> InflateZlibStream(void* destination, std::size_t destinationSize,
                                             const void* source, std::size_t sourceSize);

// The same, true only when the stream fills the destination exactly: the rule
// for every format that stores the unpacked size beside its stream.
bool InflateZlibStreamExactly(void* destination, std::size_t destinationSize, const void* source,
                              std::size_t sourceSize);

// Deflates the bytes at the level (-1 ... 9) with a 15-bit window, memory
// level 8 and the default strategy, in one finishing call. A new block (count
// 1, owned by the caller) holding the complete stream, or null on failure or
// for a size above INT_MAX. Zero bytes give the stream of an empty input.
IMemory* DeflateZlibStream(int level, const void* source, std::size_t size);

}  // namespace nutria
