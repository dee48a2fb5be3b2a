#include "testing/slk_writer.h"

#include "graphics/shader_archive.h"
#include "testing/writer_support.h"

namespace testsupport {

namespace {

void PutInt(std::vector<std::uint8_t>& out, std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

}  // namespace

CSLKWriter::Entry& CSLKWriter::AddRaw(std::uint32_t key, std::int32_t kind,
                                      const std::vector<std::uint8_t>& data, std::int32_t unpackedSize) {
    Entry entry;
    entry.key = key;
    entry.kind = kind;
    entry.data = data;
    entry.unpackedSize = unpackedSize;
    m_entries.push_back(std::move(entry));
    return m_entries.back();
}

CSLKWriter::Entry& CSLKWriter::AddStored(std::uint32_t key, const std::vector<std::uint8_t>& bytes) {
    return AddRaw(key, graphengine::kShaderEntryStored, bytes, static_cast<std::int32_t>(bytes.size()));
}

CSLKWriter::Entry& CSLKWriter::AddZlib(std::uint32_t key, const std::vector<std::uint8_t>& bytes) {
    return AddRaw(key, graphengine::kShaderEntryZlib, ZlibCompress(bytes),
                  static_cast<std::int32_t>(bytes.size()));
}

std::vector<std::uint8_t> CSLKWriter::Build() const {
    const std::size_t indexSize = 4 + m_entries.size() * graphengine::kShaderArchiveEntrySize;
    std::vector<std::uint8_t> out;
    std::string magic = m_layout.magic;
    magic.resize(4, '\0');
    out.insert(out.end(), magic.begin(), magic.end());
    PutInt(out, m_layout.version);
    PutInt(out, m_layout.indexLength.value_or(static_cast<std::int32_t>(indexSize)));

    PutInt(out, m_layout.entryCount.value_or(static_cast<std::int32_t>(m_entries.size())));
    std::size_t offset = graphengine::kShaderArchiveHeaderSize + indexSize;
    for (const Entry& entry : m_entries) {
        PutInt(out, entry.kind);
        PutInt(out, entry.offset.value_or(static_cast<std::int32_t>(offset)));
        PutInt(out, entry.storedSize.value_or(static_cast<std::int32_t>(entry.data.size())));
        PutInt(out, entry.unpackedSize);
        PutInt(out, static_cast<std::int32_t>(entry.key));
        offset += entry.data.size();
    }
    for (const Entry& entry : m_entries)
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    return out;
}

bool CSLKWriter::Save(const std::string& hostPath) const {
    return WriteHostFile(hostPath, Build());
}

}  // namespace testsupport
