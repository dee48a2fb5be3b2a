/*
 * Turns definitions into the bytes of a compiled EX file. AddSource compiles text into a temporary
 * store, AddDefinitions walks a store, and PutPayload writes each definition, descending into
 * nested tables and tree nodes. The finished payloads collect in m_records in the order added.
 * Build then joins them into one area, compresses and scrambles it and puts the header in front,
 * with Layout overriding single fields on the way.
 */
#include "testing/ex_compiled_writer.h"

#include <bit>
#include <cstring>

#include "data_files/ex/define_data_factory.h"
#include "data_files/ex/define_data_list.h"
#include "data_files/exstore/ex_compiler.h"
#include "testing/writer_support.h"

namespace testsupport {

namespace {

using exfile::CDefineData;
using exfile::CFormatData;

// Lowest byte first, whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Four bytes of a tag, padded with NULs.
void PutTag(std::vector<std::uint8_t>& out, const std::string& tag) {
    // A tag longer than four characters is cut, so a tag takes exactly four bytes.
    for (std::size_t i = 0; i < 4; ++i)
        out.push_back(i < tag.size() ? static_cast<std::uint8_t>(tag[i]) : 0);
}

// Writes the column descriptions of a table: a count, then for each column its type, name, two
// flags and the default, if it has one.
void PutFormats(CEXCompiledWriter::CPayload& out, const std::vector<CFormatData>& formats) {
    out.U32(static_cast<std::uint32_t>(formats.size()));
    for (const CFormatData& format : formats) {
        out.U32(static_cast<std::uint32_t>(format.Type())).Text(format.GetName());
        out.U32(format.HasInitial() ? 1 : 0).U32(format.IsKey() ? 1 : 0);
        if (format.HasInitial()) {
            if (format.Type() == CFormatData::kInt)
                out.I32(format.GetIntDefault());
            else if (format.Type() == CFormatData::kFloat)
                out.F32(format.GetFloatDefault());
            else if (format.Type() == CFormatData::kString)
                out.Text(format.GetStringDefault());
        }
        // A column of tables carries its own column list here, recursively. Its cells therefore
        // hold rows alone, which is why PutRows writes no formats for them.
        if (format.Type() == CFormatData::kTable)
            PutFormats(out, format.NestedFormats());
    }
}

// The value of a cell or element by its type; other types carry none.
void PutScalar(CEXCompiledWriter::CPayload& out, const CDefineData& data) {
    if (data.Type() == CDefineData::kInt)
        out.I32(data.GetInt());
    else if (data.Type() == CDefineData::kFloat)
        out.F32(data.GetFloat());
    else if (data.Type() == CDefineData::kString)
        out.Text(data.GetString());
}

}  // namespace

CEXCompiledWriter::CPayload& CEXCompiledWriter::CPayload::U32(std::uint32_t value) {
    PutU32(m_bytes, value);
    return *this;
}

CEXCompiledWriter::CPayload& CEXCompiledWriter::CPayload::F32(float value) {
    // The bit pattern is kept as it is, so 1.0f is written as 0x3F800000, in bytes 00 00 80 3F.
    return U32(std::bit_cast<std::uint32_t>(value));
}

CEXCompiledWriter::CPayload& CEXCompiledWriter::CPayload::Text(const std::string& text) {
    // The length counts bytes, not characters, so a two-byte Shift-JIS character adds 2. An empty
    // text is four zero bytes.
    U32(static_cast<std::uint32_t>(text.size()));
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    return *this;
}

CEXCompiledWriter::CPayload& CEXCompiledWriter::CPayload::Bytes(const std::vector<std::uint8_t>& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

// On failure the records of the definitions before the bad one stay in m_records.
bool CEXCompiledWriter::AddDefinitions(const exfile::CDefineDataFactory& factory) {
    // Handles start at 1, so Size() itself is the last one. Definitions that are not top-level get
    // no record of their own.
    for (int handle = 1; handle <= factory.Size(); ++handle) {
        const CDefineData* data = factory.Get(handle);
        if (!data || !data->IsTopLevel())
            continue;
        CPayload payload;
        if (!PutPayload(payload, *data, data->GetName()))
            return false;
        AddRecord(static_cast<std::uint32_t>(data->Type()), payload);
    }
    return true;
}

bool CEXCompiledWriter::AddSource(const std::string& source) {
    exfile::CDefineDataList list;
    exfile::CEXCompiler compiler;
    // The store dies with this call, which is fine because the records hold their own bytes and no
    // pointers into it.
    return compiler.CompileMemory(source, list.Factory()) && AddDefinitions(list.Factory());
}

void CEXCompiledWriter::AddRecord(std::uint32_t kind, const std::vector<std::uint8_t>& payload) {
    m_records.push_back({kind, payload});
}

// Writes the name and then a body chosen by type. On false, out may already hold part of the
// payload, so callers must drop it.
bool CEXCompiledWriter::PutPayload(CPayload& out, const CDefineData& data, const std::string& name) {
    out.Text(name);
    switch (data.Type()) {
        case CDefineData::kInt:
        case CDefineData::kFloat:
        case CDefineData::kString:
            PutScalar(out, data);
            return true;
        case CDefineData::kTable:
            PutFormats(out, data.Formats());
            return PutRows(out, data);
        case CDefineData::kArray:
            out.I32(static_cast<std::int32_t>(data.Elements().size()));
            for (const CDefineData* element : data.Elements()) {
                out.U32(static_cast<std::uint32_t>(element->Type())).U32(0);
                PutScalar(out, *element);
            }
            return true;
        case CDefineData::kTree:
            // A tree definition without a root node cannot be written.
            return data.Tree() && PutTreeNode(out, *data.Tree());
        default:
            return false;
    }
}

// Writes columns, rows, then the cells row by row, each with its type in front. A table of 2 rows
// and 3 columns gives 3, 2 and six cells.
bool CEXCompiledWriter::PutRows(CPayload& out, const CDefineData& table) {
    const auto& rows = table.Rows();
    // Without rows there is nothing to measure, so the width comes from the formats.
    const std::size_t columns = rows.empty() ? table.Formats().size() : rows[0].size();
    out.U32(static_cast<std::uint32_t>(columns)).U32(static_cast<std::uint32_t>(rows.size()));
    for (const CDefineData::Row& row : rows) {
        // The width is written once for the whole table, so a row of another length would shift
        // every cell after it for a reader.
        if (row.size() != columns)
            return false;
        for (const CDefineData* cell : row) {
            out.U32(static_cast<std::uint32_t>(cell->Type()));
            if (cell->Type() == CDefineData::kTable) {
                if (!PutRows(out, *cell))
                    return false;
            } else {
                PutScalar(out, *cell);
            }
        }
    }
    return true;
}

// Writes a node depth first: name, a 1 or 0 for whether a value follows, the value, the number of
// children, then the children in the same form.
bool CEXCompiledWriter::PutTreeNode(CPayload& out, const exfile::CTree& node) {
    out.Text(node.GetName());
    if (const CDefineData* value = node.Value()) {
        // The value record is named like its leaf; the reader puts the path before it.
        CPayload payload;
        // The value is built in a buffer of its own because its length goes in front of it.
        if (!PutPayload(payload, *value, node.GetName()))
            return false;
        out.I32(1)
            .I32(value->Type())
            .I32(static_cast<std::int32_t>(payload.Get().size()))
            .Bytes(payload.Get());
    } else {
        out.I32(0);
    }
    out.I32(static_cast<std::int32_t>(node.Children().size()));
    for (const auto& child : node.Children()) {
        if (!PutTreeNode(out, *child))
            return false;
    }
    return true;
}

// Each record is its kind, its payload length and the payload, with no padding between records.
std::vector<std::uint8_t> CEXCompiledWriter::BuildRecords() const {
    std::vector<std::uint8_t> area;
    for (const Record& record : m_records) {
        PutU32(area, record.kind);
        PutU32(area, static_cast<std::uint32_t>(record.payload.size()));
        area.insert(area.end(), record.payload.begin(), record.payload.end());
    }
    return area;
}

std::vector<std::uint8_t> CEXCompiledWriter::Build() const {
    return BuildAround(BuildRecords());
}

std::vector<std::uint8_t> CEXCompiledWriter::BuildAround(const std::vector<std::uint8_t>& records) const {
    std::vector<std::uint8_t> header;
    PutTag(header, m_layout.magic);
    PutU32(header, m_layout.version);
    // The count comes from m_records, not from the bytes passed in, so an area made by hand needs
    // recordCount set if the two differ.
    PutU32(header, m_layout.recordCount.value_or(static_cast<std::uint32_t>(m_records.size())));
    header.insert(header.end(), m_layout.headerExtra.begin(), m_layout.headerExtra.end());

    std::vector<std::uint8_t> packed;
    if (m_layout.packedBody) {
        // A replacement body is stored as given, neither compressed nor scrambled.
        packed = *m_layout.packedBody;
    } else {
        packed = ZlibCompress(records);
        // Scrambling follows compression and works byte by byte, so it does not change the length.
        for (std::uint8_t& byte : packed)
            byte = ScrambleByte(byte);
    }

    std::vector<std::uint8_t> file;
    PutTag(file, m_layout.headerTag);
    // Covers the magic, version, count and extra bytes: 12 when there are no extra ones.
    PutU32(file, m_layout.headerLength.value_or(static_cast<std::uint32_t>(header.size())));
    file.insert(file.end(), header.begin(), header.end());
    PutTag(file, m_layout.bodyTag);
    PutU32(file, m_layout.packedLength.value_or(static_cast<std::uint32_t>(packed.size())));
    // Measures the records passed in even when packedBody replaces them. Trailing bytes count in
    // neither length.
    PutU32(file, m_layout.unpackedLength.value_or(static_cast<std::uint32_t>(records.size())));
    file.insert(file.end(), packed.begin(), packed.end());
    file.insert(file.end(), m_layout.trailing.begin(), m_layout.trailing.end());
    return file;
}

bool CEXCompiledWriter::Save(const std::string& hostPath) const {
    return WriteHostFile(hostPath, Build());
}

std::uint8_t CEXCompiledWriter::ScrambleByte(std::uint8_t byte) {
    // 0x01 has one bit set, so it turns left by 7 and becomes 0x80; 0x03 has two, so it turns
    // right by 6 and becomes 0x0C. Rotation keeps the number of set bits, so a reader can work out
    // the same turn from the scrambled byte and undo it.
    const int bits = std::popcount(byte);
    const int turns = 8 - bits;
    return (bits & 1) ? std::rotl(byte, turns) : std::rotr(byte, turns);
}

}  // namespace testsupport
