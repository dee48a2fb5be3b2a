/*
 * Builds archive entries from byte blocks, plain or compressed, and lays them out as one archive
 * image. The index is written before the data, so each entry's offset is worked out in advance
 * from the sizes of the entries ahead of it; both loops must therefore keep the same order.
 */
#include "graphics/shader_archive_writer.h"

#include <utility>

#include "foundation/compression/zlib_stream.h"
#include "foundation/files/file_image_maker.h"

namespace graphengine {

ShaderArchiveEntry StoredShaderEntry(std::uint32_t key, const std::vector<std::uint8_t>& bytes) {
    return {key, kShaderEntryStored, bytes, static_cast<std::int32_t>(bytes.size())};
}

ShaderArchiveEntry ZlibShaderEntry(std::uint32_t key, const std::vector<std::uint8_t>& bytes) {
    // The unpacked size is that of the input, since the reader needs it to allocate its output.
    ShaderArchiveEntry entry{key, kShaderEntryZlib, {}, static_cast<std::int32_t>(bytes.size())};
    IMemory* block = nutria::DeflateZlibStream(nutria::kZlibDefaultLevel, bytes.data(), bytes.size());
    if (!block)
        return entry;
    // The bytes are copied out before the block is released.
    entry.data.assign(block->GetBuffer(), block->GetBuffer() + block->GetSize());
    block->Release();
    return entry;
}

std::vector<std::uint8_t> WriteShaderArchive(const std::vector<ShaderArchiveEntry>& entries) {
    const std::size_t indexSize = 4 + entries.size() * kShaderArchiveEntrySize;
    fileimage::CFileImageMaker image;
    std::vector<std::uint8_t>& out = image.GetVector();
    out.assign(kShaderArchiveMagic, kShaderArchiveMagic + sizeof kShaderArchiveMagic);
    image.WriteInt(kShaderArchiveVersion);
    image.WriteInt(static_cast<std::int32_t>(indexSize));

    image.WriteInt(static_cast<std::int32_t>(entries.size()));
    // Two entries make an index of 4 + 2 × 20 = 44 bytes, so the first data starts at 12 + 44 =
    // 56.
    std::size_t offset = kShaderArchiveHeaderSize + indexSize;
    for (const ShaderArchiveEntry& entry : entries) {
        image.WriteInt(entry.kind);
        image.WriteInt(static_cast<std::int32_t>(offset));
        image.WriteInt(static_cast<std::int32_t>(entry.data.size()));
        image.WriteInt(entry.unpackedSize);
        image.WriteInt(static_cast<std::int32_t>(entry.key));
        offset += entry.data.size();
    }
    for (const ShaderArchiveEntry& entry : entries)
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    // out is a reference into image, so without the move the whole archive would be copied.
    return std::move(out);
}

}  // namespace graphengine
