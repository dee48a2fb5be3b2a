#pragma once

#include <cstdint>
#include <vector>

#include "graphics/shader_archive.h"

// Writes "SLK" shader archives (the layout is in shader_archive.h): the build
// step that packs the built-in sprite shaders uses it, and so does the tests'
// writer, which damages what this writes.
namespace graphengine {

// One entry of an archive being written: what its index record says and the
// bytes written as its data.
struct ShaderArchiveEntry {
    std::uint32_t key = 0;
    std::int32_t kind = kShaderEntryStored;
    // The zlib stream for kind 1.
    std::vector<std::uint8_t> data;
    std::int32_t unpackedSize = 0;
};

// Kind 0: the bytes as they are.
ShaderArchiveEntry StoredShaderEntry(std::uint32_t key, const std::vector<std::uint8_t>& bytes);
// Kind 1: one zlib stream of the bytes at the default level; the data is empty
// when compression fails.
ShaderArchiveEntry ZlibShaderEntry(std::uint32_t key, const std::vector<std::uint8_t>& bytes);

// The archive of the entries: the header, the index in the order given, then
// the entries' data in the same order. A repeated key is written again, as
// the format allows (the reader keeps the later one).
std::vector<std::uint8_t> WriteShaderArchive(const std::vector<ShaderArchiveEntry>& entries);

}  // namespace graphengine
