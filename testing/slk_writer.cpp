/*
 * Collects archive entries, has the program's writer serialise them, then patches header and
 * record fields in the finished bytes. Overrides are applied after the layout is settled, so a
 * false offset or size changes only what the index claims and moves no data.
 */
#include "testing/slk_writer.h"

#include <algorithm>

#include "graphics/shader_archive.h"
#include "testing/writer_support.h"

namespace testsupport {

namespace {

// Overwrites four bytes in place, low byte first: 2 becomes 02 00 00 00. The vector is not grown,
// so at + 4 must not pass its end.
void PutIntAt(std::vector<std::uint8_t>& out, std::size_t at, std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out[at++] = static_cast<std::uint8_t>(bits >> shift);
}

}  // namespace

// The assignment through the base class copies the archive fields and leaves the overrides empty
// for the caller to set. The returned reference holds only until the next add, which may
// reallocate the vector.
CSLKWriter::Entry& CSLKWriter::Add(const graphengine::ShaderArchiveEntry& entry) {
    m_entries.emplace_back();
    static_cast<graphengine::ShaderArchiveEntry&>(m_entries.back()) = entry;
    return m_entries.back();
}

CSLKWriter::Entry& CSLKWriter::AddRaw(std::uint32_t key, std::int32_t kind,
                                      const std::vector<std::uint8_t>& data, std::int32_t unpackedSize) {
    return Add({key, kind, data, unpackedSize});
}

CSLKWriter::Entry& CSLKWriter::AddStored(std::uint32_t key, const std::vector<std::uint8_t>& bytes) {
    return Add(graphengine::StoredShaderEntry(key, bytes));
}

CSLKWriter::Entry& CSLKWriter::AddZlib(std::uint32_t key, const std::vector<std::uint8_t>& bytes) {
    return Add(graphengine::ZlibShaderEntry(key, bytes));
}

std::vector<std::uint8_t> CSLKWriter::Build() const {
    std::vector<std::uint8_t> out = graphengine::WriteShaderArchive(
        std::vector<graphengine::ShaderArchiveEntry>(m_entries.begin(), m_entries.end()));
    // The header: magic, version and index length; then the entry count and
    // the records of kind, offset, stored size, unpacked size and key.
    std::string magic = m_layout.magic;
    // Exactly four bytes keep the copy from running into the version at byte 4.
    magic.resize(4, '\0');
    std::copy(magic.begin(), magic.end(), out.begin());
    PutIntAt(out, 4, m_layout.version);
    if (m_layout.indexLength)
        PutIntAt(out, 8, *m_layout.indexLength);
    if (m_layout.entryCount)
        PutIntAt(out, graphengine::kShaderArchiveHeaderSize, *m_layout.entryCount);
    std::size_t record = graphengine::kShaderArchiveHeaderSize + 4;
    // The position advances for entries without overrides too, since the records follow the order
    // of m_entries.
    for (const Entry& entry : m_entries) {
        if (entry.offset)
            PutIntAt(out, record + 4, *entry.offset);
        if (entry.storedSize)
            PutIntAt(out, record + 8, *entry.storedSize);
        record += graphengine::kShaderArchiveEntrySize;
    }
    return out;
}

bool CSLKWriter::Save(const std::string& hostPath) const {
    return WriteHostFile(hostPath, Build());
}

}  // namespace testsupport
