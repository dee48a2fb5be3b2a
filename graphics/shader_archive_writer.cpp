#include "graphics/shader_archive_writer.h"

#include "foundation/contracts/compression_interface.h"
#include "foundation/compression/zlib_objects.h"

namespace graphengine {

namespace {

void PutInt(std::vector<std::uint8_t>& out, std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

}  // namespace

ShaderArchiveEntry StoredShaderEntry(std::uint32_t key, const std::vector<std::uint8_t>& bytes) {
    return {key, kShaderEntryStored, bytes, static_cast<std::int32_t>(bytes.size())};
}

ShaderArchiveEntry ZlibShaderEntry(std::uint32_t key, const std::vector<std::uint8_t>& bytes) {
    ShaderArchiveEntry entry{key, kShaderEntryZlib, {}, static_cast<std::int32_t>(bytes.size())};
    auto* compressor =
        static_cast<ICompressor*>(nutria::CreateZlibObject(nutria::kIID_ZlibCompressorDefault));
    if (!compressor)
        return entry;
    IMemory* block = compressor->Compress(bytes.data(), bytes.size());
    compressor->Release();
    if (!block)
        return entry;
    entry.data.assign(block->GetBuffer(), block->GetBuffer() + block->GetSize());
    block->Release();
    return entry;
}

std::vector<std::uint8_t> WriteShaderArchive(const std::vector<ShaderArchiveEntry>& entries) {
    const std::size_t indexSize = 4 + entries.size() * kShaderArchiveEntrySize;
    std::vector<std::uint8_t> out(kShaderArchiveMagic, kShaderArchiveMagic + sizeof kShaderArchiveMagic);
    PutInt(out, kShaderArchiveVersion);
    PutInt(out, static_cast<std::int32_t>(indexSize));

    PutInt(out, static_cast<std::int32_t>(entries.size()));
    std::size_t offset = kShaderArchiveHeaderSize + indexSize;
    for (const ShaderArchiveEntry& entry : entries) {
        PutInt(out, entry.kind);
        PutInt(out, static_cast<std::int32_t>(offset));
        PutInt(out, static_cast<std::int32_t>(entry.data.size()));
        PutInt(out, entry.unpackedSize);
        PutInt(out, static_cast<std::int32_t>(entry.key));
        offset += entry.data.size();
    }
    for (const ShaderArchiveEntry& entry : entries)
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    return out;
}

}  // namespace graphengine
