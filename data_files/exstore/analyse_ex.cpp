/*
 * Turns a compiled EX image into definitions made by the list's factory. Analyse checks the header
 * block, takes the record count from it, unscrambles and inflates the body and hands it to
 * ReadRecords. There each record is cut out by its length and read by ReadPayload, which branches
 * by kind into scalars, tables, arrays and trees; formats, rows and tree nodes recurse. Element,
 * row, format and child counts are held against the bytes left before anything is made for them,
 * and damage found deep in a table travels up through the broken flag of ReadState.
 */
#include "data_files/exstore/analyse_ex.h"

#include <bit>
#include <new>

#include "data_files/ex/define_data_factory.h"
#include "data_files/ex/nested_formats.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "foundation/compression/zlib_stream.h"

namespace exfile {

namespace {

using common::SJ;

// Smallest encodings, used to bound counts by the bytes left before anything
// is made for them.
constexpr std::size_t kMinFormatBytes = 16;    // type, name length, has-initial, key
// A cell of a type without a value is just its type word, so this is the true lower bound.
constexpr std::size_t kMinCellBytes = 4;       // type
constexpr std::size_t kMinElementBytes = 8;    // type, ignored word
constexpr std::size_t kMinTreeNodeBytes = 12;  // name length, has-value, child count

// Callers return this result as their own, so ErrorBox has to give false for the read to end as
// failed.
bool ShowHeaderFailure() {
    return usernotice::ErrorBox("%s", SJ("外部定義ファイル\nヘッダの読み込みに失敗しました。").c_str());
}

bool ShowDataFailure() {
    return usernotice::ErrorBox("%s", SJ("外部定義ファイル\nデータの読み込みに失敗しました。").c_str());
}

// Keeps the bit pattern: a length or count stored as -1 becomes 0xFFFFFFFF and fails a comparison
// with the bytes left instead of passing as negative. On failure value is left as it was.
bool ReadU32(fileimage::CFileImageAnalyser& reader, std::uint32_t& value) {
    std::int32_t word = 0;
    if (!reader.ReadInt(word))
        return false;
    value = static_cast<std::uint32_t>(word);
    return true;
}

// A length, then that many bytes; the text ends at the first NUL inside them.
bool ReadName(fileimage::CFileImageAnalyser& reader, std::string& text) {
    std::uint32_t length = 0;
    return ReadU32(reader, length) && reader.ReadString(text, length);
}

// The value of a cell, element or initial by its type; other types carry none.
bool ReadScalar(fileimage::CFileImageAnalyser& reader, int type, CDefineData& data) {
    if (type == CDefineData::kInt) {
        std::int32_t value = 0;
        if (!reader.ReadInt(value))
            return false;
        data.SetInt(value);
    } else if (type == CDefineData::kFloat) {
        float value = 0.0f;
        if (!reader.ReadFloat(value))
            return false;
        data.SetFloat(value);
    } else if (type == CDefineData::kString) {
        std::string value;
        if (!ReadName(reader, value))
            return false;
        data.SetString(value);
    }
    // A type without a value reads nothing and succeeds, so the reader stays at the next item.
    return true;
}

}  // namespace

// Rotation does not change the number of set bits, so the turn count can be taken from the
// scrambled byte itself. 0x01 has one bit: right by 7 gives 0x02. 0x03 has two: left by 6 gives
// 0xC0. 0x00 turns by 8 and stays 0x00.
std::uint8_t CAnalyseEX::UnscrambleByte(std::uint8_t byte) {
    const int bits = std::popcount(byte);
    const int turns = 8 - bits;
    return (bits & 1) ? std::rotr(byte, turns) : std::rotl(byte, turns);
}

// The image is two blocks in a row: tag, length and header bytes, then a skipped word, packed
// length, unpacked length and packed bytes. Every length is compared with the bytes left before a
// pointer is built from it.
bool CAnalyseEX::Analyse(const std::uint8_t* image, std::size_t size, CDefineDataList& list) {
    Reader file(image, size);
    if (file.GetRemaining() < 8)
        return ShowHeaderFailure();
    std::uint32_t headerLength = 0;
    file.Skip(4);  // header tag, not checked
    // The result needs no test, since the 8 bytes for tag and length were checked above.
    ReadU32(file, headerLength);
    if (file.GetRemaining() < headerLength)
        return ShowHeaderFailure();
    // The header gets a reader of its own that ends at headerLength. The file reader skips the
    // whole block, so extra header bytes after the count do not shift the body.
    Reader header(file.GetCursor(), file.GetCursor() + headerLength);
    file.Skip(headerLength);
    std::string magic;
    std::uint32_t version = 0;
    std::uint32_t count = 0;
    if (!header.ReadString(magic, 4) || magic != "EXTF" || !ReadU32(header, version) || version != 1 ||
        !ReadU32(header, count)) {
        // No box is shown here for a wrong magic or version; the caller learns of it only by the
        // false result.
        return false;
    }

    if (file.GetRemaining() < 8)
        return ShowDataFailure();
    std::uint32_t packedLength = 0;
    std::uint32_t unpackedLength = 0;
    if (!file.Skip(4) || !ReadU32(file, packedLength) || !ReadU32(file, unpackedLength))
        return false;
    if (file.GetRemaining() < packedLength)
        return ShowDataFailure();
    // Copied because the unscrambling works in place and the image is const.
    std::vector<std::uint8_t> packed(file.GetCursor(), file.GetCursor() + packedLength);
    for (std::uint8_t& byte : packed)
        byte = UnscrambleByte(byte);

    // The announced size decides the allocation, so it must be one the packed
    // bytes can give; an inflate that does not fill it exactly is damage too.
    if (unpackedLength > static_cast<std::uint64_t>(packedLength) * kMaxInflateRatio)
        return ShowDataFailure();
    std::vector<std::uint8_t> records;
    try {
        records.resize(unpackedLength);
    } catch (const std::bad_alloc&) {
        return ShowDataFailure();
    }
    if (!nutria::InflateZlibStreamExactly(records.data(), records.size(), packed.data(), packed.size()))
        return ShowDataFailure();

    Reader body(records);
    // The count comes from the header, not from the body's size: reading stops after that many
    // records even when bytes are left.
    return ReadRecords(body, count, list.Factory());
}

// Reads kind, length and payload for each record. The first failure ends the whole read, while
// records finished before it stay in the factory.
bool CAnalyseEX::ReadRecords(Reader& body, std::uint32_t count, CDefineDataFactory& factory) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (body.GetRemaining() < 8)
            return ShowDataFailure();
        std::uint32_t kind = 0;
        std::uint32_t length = 0;
        ReadU32(body, kind);
        ReadU32(body, length);
        if (length == 0)
            return false;
        if (body.GetRemaining() < length)
            return ShowDataFailure();
        // The payload reader cannot run into the next record, and body moves on by the full length
        // however little of the payload is used.
        Reader payload(body.GetCursor(), body.GetCursor() + length);
        body.Skip(length);
        CDefineData* data = factory.Create();
        if (!data)
            return false;
        if (kind < CDefineData::kInt || kind > CDefineData::kTree)
            return false;
        // A fresh state per record, so broken starts out false each time.
        ReadState state{&factory};
        if (!ReadPayload(payload, state, static_cast<int>(kind), *data, std::string(), 0)) {
            DropFailed(factory, data, static_cast<int>(kind));
            return false;
        }
    }
    return true;
}

// Removes only the definition itself; cells or elements already created for it are not removed
// here. Both callers return straight afterwards and do not touch data again. When a tree leaf
// fails, this runs for the leaf and then again for the tree record that holds it, so two codes are
// shown.
void CAnalyseEX::DropFailed(CDefineDataFactory& factory, CDefineData* data, int kind) {
    factory.Remove(data->Handle());
    usernotice::ErrorBox(SJ("外部定義ファイル\nデータの読み込みに失敗しました。【エラーコード：%d】").c_str(),
                         kind);
}

// Every payload starts with a name. Tables and trees ignore the prefix, as they come only from
// ReadRecords, which passes an empty one; ReadTreeNode lets no other kinds through than int,
// float, string and array.
bool CAnalyseEX::ReadPayload(Reader& reader, ReadState& state, int kind, CDefineData& data,
                             const std::string& prefix, int treeDepth) {
    std::string name;
    if (!ReadName(reader, name))
        return false;
    switch (kind) {
        case CDefineData::kInt:
        case CDefineData::kFloat:
        case CDefineData::kString:
            data.SetName(prefix + name);
            if (!ReadScalar(reader, kind, data))
                return false;
            data.SetType(kind);
            return true;
        case CDefineData::kTable: {
            data.SetName(name);
            data.SetType(CDefineData::kTable);
            // Filled as locals and moved into data only after formats, rows and the nested formats
            // have all succeeded, so a failed table never holds half of them. Formats must be read
            // first because they come first in the bytes.
            std::vector<CFormatData> formats;
            std::vector<CDefineData::Row> rows;
            if (!ReadFormats(reader, state, formats, 0) || !ReadRows(reader, state, rows, 0) ||
                !ApplyNestedFormats(rows, formats)) {
                return false;
            }
            data.Formats() = std::move(formats);
            data.Rows() = std::move(rows);
            return true;
        }
        case CDefineData::kArray: {
            data.SetName(prefix + name);
            data.SetType(CDefineData::kArray);
            std::int32_t count = 0;
            if (!reader.ReadInt(count))
                return false;
            // With 20 bytes left at most 20 / 8 = 2 elements can follow. A negative count skips
            // this test and the loop, giving an empty array.
            if (count > 0 && static_cast<std::size_t>(count) > reader.GetRemaining() / kMinElementBytes) {
                state.broken = true;
                return false;
            }
            std::vector<CDefineData*> elements;
            for (std::int32_t i = 0; i < count; ++i) {
                // The count test assumed the smallest elements, so the bytes can still run out.
                // Three ints pass it with 24 bytes left, but each takes 12, and the third finds
                // none.
                if (reader.GetRemaining() < 8)
                    return false;
                std::uint32_t type = 0;
                ReadU32(reader, type);
                reader.Skip(4);
                CDefineData* element = state.factory->Create();
                if (!element)
                    return false;
                element->SetType(static_cast<int>(type));
                if (!ReadScalar(reader, static_cast<int>(type), *element))
                    return false;
                elements.push_back(element);
            }
            data.Elements() = std::move(elements);
            return true;
        }
        case CDefineData::kTree: {
            data.SetName(name);
            data.SetType(CDefineData::kTree);
            auto root = std::make_unique<CTree>();
            if (!ReadTreeNode(reader, state, *root, std::string(), treeDepth))
                return false;
            data.SetTree(std::move(root));
            return true;
        }
        default:
            return false;
    }
}

// Reads a column list, recursing for table columns. A false result without broken set is a local
// failure that the enclosing list steps over; with broken set every level gives up.
bool CAnalyseEX::ReadFormats(Reader& reader, ReadState& state, std::vector<CFormatData>& formats, int depth) {
    if (depth > kMaxTableDepth) {
        state.broken = true;
        return false;
    }
    std::uint32_t count = 0;
    if (!ReadU32(reader, count))
        return false;
    // A count with the top bit set is negative as a signed number and is treated like an empty
    // list.
    if (count == 0 || (count & 0x80000000u))
        return true;
    if (count > reader.GetRemaining() / kMinFormatBytes) {
        state.broken = true;
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        CFormatData format;
        std::uint32_t type = 0;
        std::string name;
        std::uint32_t hasInitial = 0;
        std::uint32_t key = 0;
        if (!ReadU32(reader, type) || !ReadName(reader, name) || !ReadU32(reader, hasInitial) ||
            !ReadU32(reader, key)) {
            return false;
        }
        format.SetType(static_cast<int>(type));
        format.SetName(name);
        format.SetHasInitial(hasInitial == 1);
        format.SetKey(key == 1);
        // Initial bytes exist only when the flag is exactly 1 and the type is int, float or
        // string. Other types read nothing here, even with the flag set.
        if (hasInitial == 1) {
            if (type == CFormatData::kInt) {
                std::int32_t value = 0;
                if (!reader.ReadInt(value))
                    return false;
                format.SetIntDefault(value);
            } else if (type == CFormatData::kFloat) {
                float value = 0.0f;
                if (!reader.ReadFloat(value))
                    return false;
                format.SetFloatDefault(value);
            } else if (type == CFormatData::kString) {
                std::string value;
                if (!ReadName(reader, value))
                    return false;
                format.SetStringDefault(value);
            }
        }
        // A nested list that fails keeps what it read; the read goes on from
        // where it stopped.
        if (type == CFormatData::kTable)
            ReadFormats(reader, state, format.NestedFormats(), depth + 1);
        if (state.broken)
            return false;
        formats.push_back(std::move(format));
    }
    return true;
}

// Reads column count, row count and then the cells row by row. The factory makes the cells and the
// rows hold plain pointers to them.
bool CAnalyseEX::ReadRows(Reader& reader, ReadState& state, std::vector<CDefineData::Row>& rows, int depth) {
    if (depth > kMaxTableDepth) {
        state.broken = true;
        return false;
    }
    std::int32_t columns = 0;
    std::int32_t count = 0;
    if (!reader.ReadInt(columns) || !reader.ReadInt(count))
        return false;
    if (count <= 0)
        return true;
    // Rows without cells take no bytes; more of them than bytes left is damage all the same.
    const std::uint64_t needed =
        columns > 0 ? static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(columns) * kMinCellBytes
                    : static_cast<std::uint64_t>(count);
    if (needed > reader.GetRemaining()) {
        state.broken = true;
        return false;
    }
    for (std::int32_t r = 0; r < count; ++r) {
        CDefineData::Row row;
        for (std::int32_t c = 0; c < columns; ++c) {
            std::uint32_t type = 0;
            if (!ReadU32(reader, type))
                return false;
            CDefineData* cell = state.factory->Create();
            if (!cell)
                return false;
            cell->SetType(static_cast<int>(type));
            if (type == CDefineData::kTable) {
                // The result is dropped as for nested formats: the cell keeps the rows it got, and
                // only broken stops the outer table.
                ReadRows(reader, state, cell->Rows(), depth + 1);
                if (state.broken)
                    return false;
            } else if (!ReadScalar(reader, static_cast<int>(type), *cell)) {
                return false;
            }
            row.push_back(cell);
        }
        rows.push_back(std::move(row));
    }
    return true;
}

// Reads name, optional value, child count and then the children, depth first. A failure at any
// level fails the whole tree, and the nodes go with the root that ReadPayload owns.
bool CAnalyseEX::ReadTreeNode(Reader& reader, ReadState& state, CTree& node, const std::string& prefix,
                              int depth) {
    if (depth > kMaxTreeDepth) {
        state.broken = true;
        return false;
    }
    std::string name;
    if (!ReadName(reader, name))
        return false;
    node.SetName(name);
    std::int32_t hasValue = 0;
    if (!reader.ReadInt(hasValue))
        return false;
    if (hasValue == 1) {
        std::int32_t kind = 0;
        std::int32_t length = 0;
        // The length is only tested for zero. It does not bound the value, which ends where
        // ReadPayload stops reading.
        if (!reader.ReadInt(kind) || !reader.ReadInt(length) || length == 0)
            return false;
        CDefineData* value = state.factory->Create();
        if (!value)
            return false;
        if (kind != CDefineData::kInt && kind != CDefineData::kFloat && kind != CDefineData::kString &&
            kind != CDefineData::kArray) {
            return false;
        }
        // Read in place: a leaf whose value is named like the leaf gets its full dotted path.
        if (!ReadPayload(reader, state, kind, *value, prefix, depth)) {
            DropFailed(*state.factory, value, kind);
            return false;
        }
        // Set only after the payload succeeded, so no node points to a definition that DropFailed
        // removed.
        node.SetValue(value);
    }
    std::int32_t children = 0;
    if (!reader.ReadInt(children))
        return false;
    // With 30 bytes left at most 30 / 12 = 2 children can follow. A negative count means none.
    if (children > 0 && static_cast<std::size_t>(children) > reader.GetRemaining() / kMinTreeNodeBytes) {
        state.broken = true;
        return false;
    }
    // Under root "a", child "b" reads its value with prefix "a." and passes "a.b." to its own
    // children.
    const std::string childPrefix = prefix + name + ".";
    for (std::int32_t i = 0; i < children; ++i) {
        if (!ReadTreeNode(reader, state, *node.AddChild(), childPrefix, depth + 1))
            return false;
    }
    return true;
}

}  // namespace exfile
