/*
 * Collects entries and lays them out as one archive: a header, the packed entry table, then the
 * data. Add stores the entries, BuildTable describes them and Build joins everything, with Save
 * writing the result to disk. Entry offsets count from the start of the data area, whose own
 * position is patched into the header once the packed table's size is known. Overrides change only
 * the numbers written, apart from a replacement packed table, which really takes the table's
 * place.
 */
#include "testing/qpk_writer.h"

#include <cstring>

#include "data_files/qpk/qpk_file.h"

namespace testsupport {

namespace {

using qpkfactory::CQPKFile;

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutBytes(std::vector<std::uint8_t>& out, const void* bytes, std::size_t size) {
    const std::size_t at = out.size();
    out.resize(at + size);
    // An empty vector may hand over a null pointer, which memcpy must not get even for 0 bytes.
    if (size > 0)
        std::memcpy(out.data() + at, bytes, size);
}

// Overwrites four bytes in place, so the field must already have been written.
void SetU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

// The reference lets a test set overrides on the new entry, but it points into m_entries: use it
// before the next Add, which may move the entries.
CQPKWriter::Entry& CQPKWriter::Add(const std::string& name, const std::vector<std::uint8_t>& data) {
    Entry entry;
    entry.name = name;
    entry.data = data;
    m_entries.push_back(std::move(entry));
    return m_entries.back();
}

CQPKWriter::Entry& CQPKWriter::Add(const std::string& name, const std::string& text) {
    return Add(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> CQPKWriter::BuildTable() const {
    std::vector<std::uint8_t> table;
    std::uint32_t offset = 0;
    for (const Entry& entry : m_entries) {
        const std::uint32_t length = static_cast<std::uint32_t>(entry.name.size());
        // Rounds up to a multiple of 4: 5 becomes 8, while 8 and 0 stay. A 5-byte name thus makes
        // a 32-byte record: 8 for the lengths, 8 for the padded name and 16 for the four numbers.
        // The name has no terminator when its length is already a multiple.
        const std::uint32_t padded = (length + 3) / 4 * 4;
        PutU32(table, entry.nameLength.value_or(length));
        PutU32(table, entry.paddedLength.value_or(padded));
        PutBytes(table, entry.name.data(), entry.name.size());
        table.resize(table.size() + (padded - length), 0);
        PutU32(table, entry.valueA);
        PutU32(table, entry.valueB);
        PutU32(table, entry.offset.value_or(offset));
        PutU32(table, entry.size.value_or(static_cast<std::uint32_t>(entry.data.size())));
        // Advances by the real data size, so overriding one entry's offset or size does not shift
        // the entries after it.
        offset += static_cast<std::uint32_t>(entry.data.size());
    }
    return table;
}

std::vector<std::uint8_t> CQPKWriter::Build() const {
    const std::vector<std::uint8_t> table = BuildTable();
    const std::vector<std::uint8_t> packed = m_layout.packedTable.value_or(ZlibCompress(table));

    std::vector<std::uint8_t> file;
    const char tag[] = "QPAK";
    PutBytes(file, tag, 4);
    PutU32(file, 0);
    // The field has a fixed width: a shorter text is filled with zeros and a longer one is cut.
    std::vector<std::uint8_t> magic(CQPKFile::kMagicSize, 0);
    std::memcpy(magic.data(), m_layout.magic.data(),
                std::min<std::size_t>(m_layout.magic.size(), magic.size()));
    PutBytes(file, magic.data(), magic.size());
    PutU32(file, m_layout.version);
    PutU32(file, m_layout.rebuilt);
    // Remembers where the data position belongs; the 0 holds the place until the table has been
    // written.
    const std::size_t dataBaseAt = file.size();
    PutU32(file, 0);

    const char tableTag[] = "TABL";
    PutBytes(file, tableTag, 4);
    // The block size follows the packed bytes in use, including a replacement, while the unpacked
    // size below still describes the table built from the entries.
    PutU32(file, m_layout.blockSize.value_or(
                     static_cast<std::uint32_t>(CQPKFile::kTableHeaderSize + packed.size())));
    PutU32(file, m_layout.unpackedSize.value_or(static_cast<std::uint32_t>(table.size())));
    PutU32(file, static_cast<std::uint32_t>(
                     m_layout.entryCount.value_or(static_cast<std::int32_t>(m_entries.size()))));
    PutBytes(file, packed.data(), packed.size());

    SetU32(file, dataBaseAt, m_layout.dataBase.value_or(static_cast<std::uint32_t>(file.size())));
    // Back to back in entry order with no filler, matching the offsets summed in BuildTable.
    for (const Entry& entry : m_entries)
        PutBytes(file, entry.data.data(), entry.data.size());
    return file;
}

bool CQPKWriter::Save(const std::string& hostPath) const {
    return WriteHostFile(hostPath, Build());
}

}  // namespace testsupport
