/*
 * Turns a compiled script image into in-memory tables and answers lookups over them by number,
 * name or code address. Load reads the file and hands it to LoadImage, which checks the header,
 * inflates the body and lets ReadChunks fill the tables chunk by chunk. Only then are the tables
 * checked against each other, the string switches prepared, the libraries bound and the owner
 * table built, because these steps need chunks that may come in any order. A failed load leaves
 * the object cleared. The pointers that lookups return lead into the tables and end with the next
 * load or Clear.
 */
#include "script_vm/script/jab_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>

#include "foundation/files/file_image_analyser.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "foundation/compression/zlib_stream.h"
#include "script_vm/script/hll_binder.h"
#include "script_vm/storage/memory_file.h"
#include "script_vm/storage/memory_file_compress.h"
#include "script_vm/script/script_types.h"

namespace kolm3vm {

namespace {

using fileimage::CFileImageAnalyser;

// Puts the value together byte by byte, so neither the alignment of the image nor the byte order
// of the host matters.
std::uint32_t ReadU32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// A count of a table: zero or negative gives no entries. Every entry takes at
// least minBytes, so a count beyond what is left is malformed.
bool ReadCount(CFileImageAnalyser& reader, std::size_t minBytes, std::int32_t& count) {
    if (!reader.ReadInt(count))
        return false;
    if (count < 0)
        count = 0;
    // Dividing the remainder avoids an overflow that multiplying the count could cause. With 100
    // bytes left and 29 per entry, 3 entries pass and 4 fail. Callers size their vectors from this
    // count, so the test also bounds what they allocate.
    return static_cast<std::size_t>(count) <= reader.GetRemaining() / minBytes;
}

// The types whose initial value is stored as an integer in the GSET chunk. Apart from these,
// ReadGlobalInits takes only TYPE_FLOAT and TYPE_STRING, so a type missing here makes the load
// fail.
bool IsIntInitType(std::int32_t type) {
    switch (type) {
        case TYPE_INT:
        case TYPE_REF_INT:
        case TYPE_REF_FLOAT:
        case TYPE_REF_STRING:
        case TYPE_REF_STRUCT:
        case TYPE_REF_ARRAY_INT:
        case TYPE_REF_ARRAY_FLOAT:
        case TYPE_REF_ARRAY_STRING:
        case TYPE_REF_ARRAY_STRUCT:
        case TYPE_FUNCTYPE:
        case TYPE_REF_ARRAY_FUNCTYPE:
        case TYPE_BOOL:
        case TYPE_REF_BOOL:
        case TYPE_REF_ARRAY_BOOL:
            return true;
        default:
            return false;
    }
}

// The address equal to codeSize is already outside, although padding bytes follow there in m_code.
// The sign is tested first because the cast would turn a negative address into a large positive
// one.
bool InCode(std::int32_t address, std::uint32_t codeSize) {
    return address >= 0 && static_cast<std::uint32_t>(address) < codeSize;
}

// Parameter cells fit the call buffers and lie inside the locals.
bool ValidSignature(const CFunction& record) {
    // The last test ties the declared count to the records really read, so an index below
    // m_localCount is a valid index into m_variables.
    return record.m_paramCells >= 0 && record.m_paramCells <= CJabFile::kMaxParamCells &&
           record.m_localCount >= 0 && record.m_paramCells <= record.m_localCount &&
           static_cast<std::size_t>(record.m_localCount) == record.m_variables.size();
}

// Variable record: name, type, struct number, rank.
constexpr std::size_t kMinVariableBytes = 1 + 12;

// Reads the fields of the records that come by the thousand (functions and
// their variables) straight from the image, between the reader's cursor and
// its end, with the same bounds as the reader's own reads; Commit moves the
// reader's cursor past what was read.
class CFieldCursor {
public:
    // Takes a copy of the reader's position. The reader must not be used itself until Commit,
    // which would otherwise set it back.
    explicit CFieldCursor(const CFileImageAnalyser& reader)
        : m_at(reader.GetCursor()), m_end(reader.GetEnd()) {}

    // Four bytes, little-endian.
    bool Int(std::int32_t& value) {
        // Compares the distance left instead of moving the pointer first, so m_at never passes
        // m_end. A failed read leaves the position where it was.
        if (m_end - m_at < 4)
            return false;
        // The bytes 2C 01 00 00 give 300.
        value = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(m_at[0]) | static_cast<std::uint32_t>(m_at[1]) << 8 |
            static_cast<std::uint32_t>(m_at[2]) << 16 | static_cast<std::uint32_t>(m_at[3]) << 24);
        m_at += 4;
        return true;
    }
    // Bytes up to a 0 byte, which is skipped; false without one.
    bool Text(std::string& text) {
        // The search stops at m_end, so a text without its terminator fails instead of running out
        // of the image. An empty text is a lone 0 byte and still moves the cursor by one.
        const std::uint8_t* stop = m_at;
        while (stop < m_end && *stop != 0)
            ++stop;
        if (stop >= m_end)
            return false;
        text.assign(reinterpret_cast<const char*>(m_at), static_cast<std::size_t>(stop - m_at));
        m_at = stop + 1;
        return true;
    }
    void Commit(CFileImageAnalyser& reader) const { reader.SetCursor(m_at); }

private:
    const std::uint8_t* m_at;
    const std::uint8_t* m_end;
};

}  // namespace

// Even without a script the code buffer holds the padding, in the same form as ReadCode leaves it
// behind real code.
CJabFile::CJabFile() {
    m_code.assign(kCodePadding, 0xFF);
}

// Puts back the state without a script. LoadImage starts with it, so chunks absent from the new
// file keep these defaults, such as -1 for no main function or 100 for the game version. The index
// maps go together with the tables because m_functionNumbers holds views of the names in
// m_functions.
void CJabFile::Clear() {
    m_code.assign(kCodePadding, 0xFF);
    m_codeSize = 0;
    m_messages.Resize(0);
    m_stringOffsets.clear();
    m_stringPool.clear();
    m_fileNameOffsets.clear();
    m_fileNamePool.clear();
    m_functions.clear();
    m_functionCount = 0;
    m_functionTypes.clear();
    m_delegateTypes.clear();
    m_structs.clear();
    m_libraries.clear();
    m_globals.clear();
    m_globalInits.clear();
    m_owners.clear();
    m_switches.clear();
    m_groups.clear();
    m_functionNumbers.clear();
    m_structNumbers.clear();
    m_functionsByAddress.clear();
    m_structOwners.clear();
    m_keyCode = 0;
    m_version = 0;
    m_mainFunction = -1;
    m_messageFunction = -1;
    m_scenarioJump = 0;
    m_gameVersion = 100;
    m_firstStructOwner = 0;
    m_globalOwner = 0;
    // Built again once the tables are empty, so that the list is derived from the same state as
    // everything else here.
    m_funcList.Build(m_functions, m_functionNumbers);
}

// An unreadable file also clears the object, so a script loaded earlier does not stay behind after
// a failed Load.
bool CJabFile::Load(const std::string& path) {
    CMemoryFile file;
    if (!file.Load(path)) {
        Clear();
        return usernotice::ErrorBox(common::SJ("Ｊａｂファイル【 %s 】\nの読み込みに失敗しました").c_str(),
                                    path.c_str());
    }
    return LoadImage(path, file.GetData(), file.GetSize());
}

bool CJabFile::LoadImage(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
    Clear();
    // The length comes first because the header fields reach up to byte 15: the mark at 0, a word
    // at 4 that must be zero, the inflated size at 8 and the packed size at 12. The zlib data
    // starts at kHeaderSize.
    if (size <= 15 || std::memcmp(bytes, "VX2", 3) != 0 || ReadU32(bytes + 4) != 0) {
        return usernotice::ErrorBox(
            common::SJ(
                "Ｊａｂファイル【 %s 】\nの解析に失敗しました\n旧バージョンのファイルの可能性があります")
                .c_str(),
            path.c_str());
    }
    const std::uint32_t bodySize = ReadU32(bytes + 8);
    const std::uint32_t packedSize = ReadU32(bytes + 12);
    // The body is written whole by the inflater: no need to clear it first.
    std::unique_ptr<std::uint8_t[]> body;
    // Both sizes come from the file and are bounded before the allocation: the packed part must
    // lie inside the image, and the body may not be larger than that much packed data can inflate
    // to.
    bool inflated = packedSize <= size - kHeaderSize && bodySize <= MaxInflatedSize(packedSize);
    if (inflated) {
        // With nothrow a failed allocation gives null and ends in the same message box as bad
        // data, not in an exception. An empty body still asks for one byte.
        body.reset(new (std::nothrow) std::uint8_t[bodySize ? bodySize : 1]);
        inflated =
            body && nutria::InflateZlibStreamExactly(body.get(), bodySize, bytes + kHeaderSize, packedSize);
    }
    if (!inflated) {
        return usernotice::ErrorBox(common::SJ("Ｊａｂファイル【 %s 】\nの展開に失敗しました").c_str(),
                                    path.c_str());
    }

    // The reader only points into body, which is freed when this function returns, so each chunk
    // reader must copy whatever it keeps.
    CFileImageAnalyser reader(body.get(), bodySize);
    // The order matters: Validate compares tables from different chunks, and PrepareStringSwitches
    // needs both the switches and the string pool. The first step that fails skips the others.
    const bool loaded = ReadChunks(path, reader) && Validate() && PrepareStringSwitches() && BindLibraries();
    if (!loaded) {
        Clear();
        return false;
    }
    // The owner table stores addresses of elements of the finished tables, so it is built last,
    // when those tables no longer change.
    BuildOwnerTable();
    m_funcList.Build(m_functions, m_functionNumbers);
    return true;
}

// Reads a tag and then its payload until nothing is left. Chunks carry no length of their own, so
// each reader must consume exactly its payload; otherwise the next tag is read from the wrong
// place. A chunk that comes twice replaces the earlier table.
bool CJabFile::ReadChunks(const std::string& path, CFileImageAnalyser& reader) {
    m_version = 0;
    while (reader.GetRemaining() > 0) {
        char tag[4];
        if (!reader.ReadBytes(tag, sizeof tag)) {
            return usernotice::ErrorBox(
                common::SJ("Ｊａｂファイル【 %s 】でチャンク解析に失敗しました").c_str(), path.c_str());
        }
        const std::string_view name(tag, sizeof tag);
        bool ok = false;
        if (name == "VERS") {
            // Only a version that is present gets checked. Without a VERS chunk m_version stays 0
            // and the load goes on.
            ok = reader.ReadInt(m_version);
            if (ok && m_version != 6) {
                return usernotice::ErrorBox(
                    common::SJ("このJABファイルのバージョン【 %d 】は対応していません").c_str(), m_version);
            }
        } else if (name == "KEYC") {
            ok = reader.ReadInt(m_keyCode);
        } else if (name == "CODE") {
            ok = ReadCode(reader);
        } else if (name == "FUNC") {
            ok = ReadFunctions(reader);
        } else if (name == "GLOB") {
            ok = ReadGlobals(reader);
        } else if (name == "GSET") {
            ok = ReadGlobalInits(reader);
        } else if (name == "STRT") {
            ok = ReadStructs(reader);
        } else if (name == "MSG1") {
            ok = ReadMessages(reader);
        } else if (name == "MAIN") {
            ok = reader.ReadInt(m_mainFunction);
        } else if (name == "MSGF") {
            ok = reader.ReadInt(m_messageFunction);
        } else if (name == "HLL0") {
            ok = ReadLibraries(reader);
        } else if (name == "SWI0") {
            ok = ReadSwitches(reader);
        } else if (name == "GVER") {
            ok = reader.ReadInt(m_gameVersion);
        } else if (name == "STR0") {
            ok = ReadTexts(reader, m_stringOffsets, m_stringPool);
        } else if (name == "FNAM") {
            ok = ReadTexts(reader, m_fileNameOffsets, m_fileNamePool);
        } else if (name == "OJMP") {
            ok = reader.ReadInt(m_scenarioJump);
        } else if (name == "FNCT") {
            ok = ReadTypes(reader, m_functionTypes);
        } else if (name == "DELG") {
            ok = ReadTypes(reader, m_delegateTypes);
        } else if (name == "OBJG") {
            ok = ReadGroups(reader);
        } else {
            // An unknown tag ends the load, since without a length there is no way to skip its
            // payload. The four bytes have no terminator, so they are copied into a string before
            // %s prints them.
            const std::string shown(name);
            return usernotice::ErrorBox(
                common::SJ("Ｊａｂファイル【 %s 】の中に解析不能なチャンク【 %s 】が現れました").c_str(),
                path.c_str(), shown.c_str());
        }
        if (!ok)
            return false;
    }
    return true;
}

// Keeps the code followed by kCodePadding bytes of 0xFF. m_codeSize counts only the code, so
// InCode refuses addresses that fall in the padding.
bool CJabFile::ReadCode(CFileImageAnalyser& reader) {
    std::int32_t size = 0;
    if (!reader.ReadInt(size) || size < 0 || static_cast<std::size_t>(size) > reader.GetRemaining())
        return false;
    // Copied once, then the padding; the bytes are not cleared first.
    const std::uint8_t* start = reader.GetCursor();
    // Skip moves only the cursor; start still points at the first code byte in the image, and the
    // copy below reads from there.
    if (!reader.Skip(static_cast<std::size_t>(size)))
        return false;
    std::vector<std::uint8_t> code;
    // Room for code and padding is reserved together, so the second insert does not have to move
    // the code.
    code.reserve(static_cast<std::size_t>(size) + kCodePadding);
    code.insert(code.end(), start, start + size);
    code.insert(code.end(), kCodePadding, 0xFF);
    m_code = std::move(code);
    m_codeSize = static_cast<std::uint32_t>(size);
    return true;
}

// A count of zero or below gives an empty list and still succeeds. ReadStructs relies on this for
// its member count, while ReadFunction and ReadFunctionType turn a negative count away beforehand.
bool CJabFile::ReadVariables(std::vector<CVariable>& variables, std::int32_t count,
                             CFileImageAnalyser& reader) {
    variables.clear();
    if (count <= 0)
        return true;
    // Bounds the count before the resize: 130 bytes left allow at most 10 records of 13 bytes.
    if (static_cast<std::size_t>(count) > reader.GetRemaining() / kMinVariableBytes)
        return false;
    variables.resize(static_cast<std::size_t>(count));
    CFieldCursor fields(reader);
    for (CVariable& variable : variables) {
        if (!fields.Text(variable.m_name) || !fields.Int(variable.m_type) ||
            !fields.Int(variable.m_structNumber) || !fields.Int(variable.m_rank)) {
            return false;
        }
    }
    // Reached only when every record was read; after a failure the reader stays at the start of
    // the list and the load is given up.
    fields.Commit(reader);
    return true;
}

// Reads one function in file order: the entry comes before the name, and the variables follow the
// fixed fields. The number is not in the file but is the position in the table.
bool CJabFile::ReadFunction(CFunction& record, CFileImageAnalyser& reader, std::int32_t number) {
    record.m_number = number;
    CFieldCursor fields(reader);
    if (!fields.Int(record.m_entry) || !fields.Text(record.m_name) || !fields.Int(record.m_scenario) ||
        !fields.Int(record.m_returnType) || !fields.Int(record.m_returnStruct) ||
        !fields.Int(record.m_paramCells) || !fields.Int(record.m_localCount) || !fields.Int(record.m_crc)) {
        return false;
    }
    // Must come before ReadVariables, which opens its own cursor at the reader's position and
    // would otherwise read the fixed fields again as variables.
    fields.Commit(reader);
    if (record.m_localCount < 0)
        return false;
    // The signature can be checked only after the variables are in, as it compares the declared
    // count with the records read.
    if (!ReadVariables(record.m_variables, record.m_localCount, reader) || !ValidSignature(record))
        return false;
    record.PrepareLocals();
    return true;
}

// The record of a function or delegate type has no entry, scenario mark or checksum in the file,
// so these are set to 0. PrepareLocals is not called, which leaves both plain flags false.
bool CJabFile::ReadFunctionType(CFunction& record, CFileImageAnalyser& reader, std::int32_t number) {
    record.m_number = number;
    record.m_entry = 0;
    record.m_scenario = 0;
    record.m_crc = 0;
    if (!reader.ReadCString(record.m_name) || !reader.ReadInt(record.m_returnType) ||
        !reader.ReadInt(record.m_returnStruct) || !reader.ReadInt(record.m_paramCells) ||
        !reader.ReadInt(record.m_localCount)) {
        return false;
    }
    if (record.m_localCount < 0)
        return false;
    return ReadVariables(record.m_variables, record.m_localCount, reader) && ValidSignature(record);
}

bool CJabFile::ReadFunctions(CFileImageAnalyser& reader) {
    std::int32_t count = 0;
    // The smallest record is 29 bytes: an empty name with its terminator and seven integers.
    if (!ReadCount(reader, 1 + 28, count))
        return false;
    // Filled locally and moved into the member only when complete, so a failed read never leaves a
    // half-filled table. The other table readers work the same way.
    std::vector<CFunction> functions(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        if (!ReadFunction(functions[static_cast<std::size_t>(i)], reader, i))
            return false;
    }
    m_functions = std::move(functions);
    m_functionCount = static_cast<std::uint32_t>(m_functions.size());
    // Names are looked up as views of the records' own names, which stay put
    // from here on; for a name or an entry given twice the later number counts.
    m_functionNumbers.clear();
    m_functionNumbers.reserve(m_functions.size());
    m_functionsByAddress.clear();
    m_functionsByAddress.reserve(m_functions.size());
    for (const CFunction& function : m_functions) {
        // Assignment overwrites, which is what makes the later function win for a repeated name.
        // The earlier one can still be reached by number.
        m_functionNumbers[function.m_name] = function.m_number;
        m_functionsByAddress.emplace_back(function.m_entry, function.m_number);
    }
    // The sort must be stable, because the next step relies on equal entries staying in function
    // order. Functions 0, 1 and 2 with entries 40, 10 and 40 sort to (10,1), (40,0), (40,2), and
    // the merge below leaves (10,1), (40,2).
    std::stable_sort(m_functionsByAddress.begin(), m_functionsByAddress.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Of equal entries the last in function order stays.
    std::vector<std::pair<std::int32_t, std::int32_t>> unique;
    unique.reserve(m_functionsByAddress.size());
    for (const auto& entry : m_functionsByAddress) {
        if (!unique.empty() && unique.back().first == entry.first)
            unique.back() = entry;
        else
            unique.push_back(entry);
    }
    m_functionsByAddress = std::move(unique);
    return true;
}

// Serves both the FNCT and the DELG chunk. The first integer is read only to get past it; the
// count comes after. The smallest record is an empty name and four integers, 17 bytes.
bool CJabFile::ReadTypes(CFileImageAnalyser& reader, std::vector<CFunction>& types) {
    std::int32_t skipped = 0;
    std::int32_t count = 0;
    if (!reader.ReadInt(skipped) || !ReadCount(reader, 1 + 16, count))
        return false;
    std::vector<CFunction> records(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        if (!ReadFunctionType(records[static_cast<std::size_t>(i)], reader, i))
            return false;
    }
    types = std::move(records);
    return true;
}

bool CJabFile::ReadGlobals(CFileImageAnalyser& reader) {
    std::int32_t count = 0;
    if (!ReadCount(reader, kMinVariableBytes, count))
        return false;
    // The group field exists from version 5 on, as far as the body has told.
    const bool grouped = m_version >= 5;
    // Whether a group follows each global depends on m_version at this moment: with no VERS chunk
    // read before this one it is 0, and the records are read without the field.
    std::vector<CGlobalVariable> globals(static_cast<std::size_t>(count));
    for (CGlobalVariable& global : globals) {
        if (!reader.ReadCString(global.m_name) || !reader.ReadInt(global.m_type) ||
            !reader.ReadInt(global.m_structNumber) || !reader.ReadInt(global.m_rank)) {
            return false;
        }
        // -1 stands for no group, and FindGroup gives the same value for a name it does not know.
        global.m_group = -1;
        if (grouped && !reader.ReadInt(global.m_group))
            return false;
    }
    m_globals = std::move(globals);
    return true;
}

bool CJabFile::ReadGlobalInits(CFileImageAnalyser& reader) {
    std::int32_t count = 0;
    // Nine bytes are the slot, the type and the shortest value, an empty string that is only its
    // terminator.
    if (!ReadCount(reader, 9, count))
        return false;
    std::vector<CGlobalInit> inits(static_cast<std::size_t>(count));
    for (CGlobalInit& init : inits) {
        if (!reader.ReadInt(init.m_slot) || !reader.ReadInt(init.m_type))
            return false;
        // The type decides which of the three value fields is read and in what form. An unknown
        // type therefore cannot be skipped and ends the load with a message.
        if (IsIntInitType(init.m_type)) {
            if (!reader.ReadInt(init.m_int))
                return false;
        } else if (init.m_type == TYPE_FLOAT) {
            if (!reader.ReadFloat(init.m_float))
                return false;
        } else if (init.m_type == TYPE_STRING) {
            if (!reader.ReadCString(init.m_text))
                return false;
        } else {
            const std::string code = std::to_string(init.m_type);
            return usernotice::ErrorBox(
                common::SJ("グローバル変数初期化情報内に無効な型【 %s 】が現れました").c_str(), code.c_str());
        }
    }
    m_globalInits = std::move(inits);
    return true;
}

bool CJabFile::ReadStructs(CFileImageAnalyser& reader) {
    std::int32_t count = 0;
    if (!ReadCount(reader, 1 + 12, count))
        return false;
    std::vector<CStructDef> structs(static_cast<std::size_t>(count));
    for (CStructDef& def : structs) {
        // The member count is not bounded here; ReadVariables compares it with the bytes left
        // before it allocates.
        std::int32_t members = 0;
        if (!reader.ReadCString(def.m_name) || !reader.ReadInt(def.m_constructor) ||
            !reader.ReadInt(def.m_destructor) || !reader.ReadInt(members) ||
            !ReadVariables(def.m_members, members, reader)) {
            return false;
        }
    }
    m_structs = std::move(structs);
    m_structNumbers.clear();
    // For a struct name given twice the later definition takes over the lookup by name, and the
    // earlier one keeps its number.
    for (std::size_t i = 0; i < m_structs.size(); ++i)
        m_structNumbers[m_structs[i].m_name] = static_cast<std::int32_t>(i);
    return true;
}

// A second integer, which must be 0, stands between the count and the texts. That is why ReadCount
// is not used: the bound has to be taken after both are read.
bool CJabFile::ReadMessages(CFileImageAnalyser& reader) {
    std::int32_t count = 0;
    std::int32_t zero = 0;
    if (!reader.ReadInt(count) || !reader.ReadInt(zero) || zero != 0)
        return false;
    if (count < 0)
        count = 0;
    if (static_cast<std::size_t>(count) > reader.GetRemaining() / 4)
        return false;
    CMessageTextList messages;
    messages.Resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t length = 0;
        if (!reader.ReadInt(length) || length < 0 ||
            static_cast<std::size_t>(length) > reader.GetRemaining()) {
            return false;
        }
        // Copied once, straight from the image (the length is inside the bytes left).
        const std::uint8_t* start = reader.GetCursor();
        if (!reader.Skip(static_cast<std::size_t>(length)))
            return false;
        // The text is taken by its stored length and not up to a terminator, so a 0 byte inside a
        // message is kept.
        messages.At(static_cast<std::size_t>(i))
            .assign(reinterpret_cast<const char*>(start), static_cast<std::size_t>(length));
    }
    m_messages = std::move(messages);
    return true;
}

// Reads three nested levels: libraries, their functions and the argument types. Each count is
// checked against the smallest record of its level: 5 bytes for a library, 9 for a function, 5 for
// an argument.
bool CJabFile::ReadLibraries(CFileImageAnalyser& reader) {
    std::int32_t count = 0;
    if (!ReadCount(reader, 1 + 4, count))
        return false;
    std::vector<CHLLLibrary> libraries(static_cast<std::size_t>(count));
    std::string overText;
    for (CHLLLibrary& library : libraries) {
        std::int32_t functions = 0;
        if (!reader.ReadCString(library.m_name) || !ReadCount(reader, 1 + 8, functions))
            return false;
        library.m_functions.resize(static_cast<std::size_t>(functions));
        for (std::int32_t f = 0; f < functions; ++f) {
            CHLLFunction& function = library.m_functions[static_cast<std::size_t>(f)];
            function.m_number = f;
            std::int32_t arguments = 0;
            if (!reader.ReadCString(function.m_name) || !reader.ReadInt(function.m_returnType) ||
                !ReadCount(reader, 1 + 4, arguments)) {
                return false;
            }
            function.m_argumentTypes.resize(static_cast<std::size_t>(arguments));
            for (std::int32_t& type : function.m_argumentTypes) {
                // Argument names are read only to move the cursor past them; the types alone are
                // kept.
                std::string dropped;
                if (!reader.ReadCString(dropped) || !reader.ReadInt(type))
                    return false;
            }
            // A function with too many arguments does not stop the reading. The lines are gathered
            // so that one message box names every such function, and only then does the load fail.
            if (function.m_argumentTypes.size() > kMaxHLLArguments) {
                char line[1024];
                std::snprintf(line, sizeof line, "HLL [%s] Function [%s] Over NumofParameter [%d]\n",
                              library.m_name.c_str(), function.m_name.c_str(), arguments);
                overText += line;
            }
        }
    }
    // The gathered text goes through "%s" because it holds names from the file, in which a percent
    // sign would otherwise be taken as a format.
    if (!overText.empty())
        return usernotice::ErrorBox("%s", overText.c_str());
    m_libraries = std::move(libraries);
    return true;
}

// A table takes at least 12 bytes (kind, default address, case count) and each case 8 (value,
// address).
bool CJabFile::ReadSwitches(CFileImageAnalyser& reader) {
    std::int32_t count = 0;
    if (!ReadCount(reader, 12, count))
        return false;
    std::vector<CSwitchTable> switches(static_cast<std::size_t>(count));
    for (CSwitchTable& table : switches) {
        std::int32_t cases = 0;
        if (!reader.ReadInt(table.m_kind) || !reader.ReadInt(table.m_default) ||
            !ReadCount(reader, 8, cases)) {
            return false;
        }
        table.m_cases.resize(static_cast<std::size_t>(cases));
        for (auto& [value, address] : table.m_cases) {
            if (!reader.ReadInt(value) || !reader.ReadInt(address))
                return false;
            // emplace leaves an existing entry alone, so of two cases with the same value the
            // first one counts. The plain list in m_cases stays as read, since Validate and
            // PrepareStringSwitches go through it.
            table.m_intCases.emplace(value, address);
        }
    }
    m_switches = std::move(switches);
    return true;
}

// Stores all texts in one pool with their terminators, plus the offset at which each begins. The
// texts "ab", "" and "c" take 3, 1 and 2 bytes, which gives the offsets 0, 3 and 4.
bool CJabFile::ReadTexts(CFileImageAnalyser& reader, std::vector<std::uint32_t>& offsets, std::string& pool) {
    std::int32_t count = 0;
    if (!ReadCount(reader, 1, count))
        return false;
    std::vector<std::uint32_t> newOffsets;
    std::string newPool;
    newOffsets.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        // The text and its NUL, straight from the image into the pool.
        const std::uint8_t* start = reader.GetCursor();
        const std::size_t remaining = reader.GetRemaining();
        // memchr is not called when no bytes are left, so a count larger than the texts present
        // ends in a failure and not in a read past the end.
        const void* nul = remaining ? std::memchr(start, 0, remaining) : nullptr;
        if (!nul)
            return false;
        const auto length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - start);
        // The offset must be taken before the append, while the pool's size is still the start of
        // this text.
        newOffsets.push_back(static_cast<std::uint32_t>(newPool.size()));
        newPool.append(reinterpret_cast<const char*>(start), length + 1);
        reader.Skip(length + 1);
    }
    offsets = std::move(newOffsets);
    pool = std::move(newPool);
    return true;
}

bool CJabFile::ReadGroups(CFileImageAnalyser& reader) {
    std::int32_t count = 0;
    if (!ReadCount(reader, 1, count))
        return false;
    // The position of a name in this list is the group number that FindGroup returns.
    std::vector<std::string> groups(static_cast<std::size_t>(count));
    for (std::string& group : groups) {
        if (!reader.ReadCString(group))
            return false;
    }
    m_groups = std::move(groups);
    return true;
}

// Checks what the chunk readers cannot, since it depends on several chunks: every function entry
// and every switch target must lie inside the code, and structs must not contain themselves by
// value.
bool CJabFile::Validate() const {
    for (const CFunction& function : m_functions) {
        if (!InCode(function.m_entry, m_codeSize))
            return false;
    }
    for (const CSwitchTable& table : m_switches) {
        // -1 marks a switch without a default and is the only address outside the code that
        // passes.
        if (table.m_default != -1 && !InCode(table.m_default, m_codeSize))
            return false;
        for (const auto& entry : table.m_cases) {
            if (!InCode(entry.second, m_codeSize))
                return false;
        }
    }
    // Struct members held by value must not contain their own struct, directly
    // or through others: making such an object would never end.
    enum class Mark : std::uint8_t { Unvisited, Visiting, Done };
    // A depth-first walk with its own stack, so deeply nested structs do not use up the call
    // stack. Visiting marks a struct still on the path, Done one whose members are all checked. If
    // A holds B and B holds A, the walk meets A while it is Visiting and fails; if A holds B
    // twice, the second B is Done and passes.
    std::vector<Mark> marks(m_structs.size(), Mark::Unvisited);
    std::vector<std::pair<std::size_t, std::size_t>> path;  // struct, next member
    for (std::size_t start = 0; start < m_structs.size(); ++start) {
        if (marks[start] != Mark::Unvisited)
            continue;
        marks[start] = Mark::Visiting;
        path.emplace_back(start, 0);
        while (!path.empty()) {
            // These are references into the last element of path. The emplace_back below may move
            // that storage, so they must not be used after it; each round fetches them again.
            auto& [current, next] = path.back();
            const auto& members = m_structs[current].m_members;
            if (next == members.size()) {
                marks[current] = Mark::Done;
                path.pop_back();
                continue;
            }
            // The position moves on before the child is entered, so the walk continues with the
            // following member when it comes back here.
            const CVariable& member = members[next++];
            // Only members held by value with an existing definition lead further. References and
            // arrays are passed over, so a struct may refer to its own type through them.
            if (member.m_type != TYPE_STRUCT || member.m_structNumber < 0 ||
                static_cast<std::size_t>(member.m_structNumber) >= m_structs.size()) {
                continue;
            }
            const auto child = static_cast<std::size_t>(member.m_structNumber);
            if (marks[child] == Mark::Visiting)
                return false;
            if (marks[child] == Mark::Unvisited) {
                marks[child] = Mark::Visiting;
                path.emplace_back(child, 0);
            }
        }
    }
    return true;
}

// For string switches the case values are string numbers. They are turned into texts here, once,
// so that FindStringCase can look up by content. A number without a string makes the load fail.
bool CJabFile::PrepareStringSwitches() {
    for (CSwitchTable& table : m_switches) {
        if (table.m_kind != SWITCH_STRING)
            continue;
        table.m_textCases.clear();
        for (const auto& [value, address] : table.m_cases) {
            const char* text = GetString(value);
            if (!text)
                return usernotice::ErrorBox("%s", common::SJ("switchテーブル生成に失敗しました").c_str());
            table.m_textCases.emplace(text, address);
        }
    }
    return true;
}

// The result of BindLibrary can be ignored because it adds to the text whenever it returns false.
// All libraries are tried, so one message box lists everything that is missing.
bool CJabFile::BindLibraries() {
    std::string failures;
    for (CHLLLibrary& library : m_libraries)
        hllbinder::BindLibrary(library, failures);
    if (failures.empty())
        return true;
    return usernotice::ErrorBox(common::SJ("以下のHLL関数アドレス取得に失敗しました\n\n%s").c_str(),
                                failures.c_str());
}

// Gives functions, structs and the globals one common numbering, in that order. With 100 functions
// and 20 structs, function 7 is owner 7, struct 3 is owner 103 and the globals are owner 120. The
// entries point into the tables, which must not be resized afterwards.
void CJabFile::BuildOwnerTable() {
    m_owners.clear();
    m_owners.reserve(m_functions.size() + m_structs.size() + 1);
    for (const CFunction& function : m_functions) {
        COwnerEntry entry;
        entry.m_kind = OWNER_FUNCTION;
        entry.m_function = &function;
        m_owners.push_back(entry);
    }
    for (const CStructDef& def : m_structs) {
        COwnerEntry entry;
        entry.m_kind = OWNER_STRUCT;
        entry.m_struct = &def;
        m_owners.push_back(entry);
    }
    COwnerEntry globals;
    globals.m_kind = OWNER_GLOBALS;
    globals.m_globals = &m_globals;
    m_owners.push_back(globals);
    m_firstStructOwner = static_cast<std::int32_t>(m_functions.size());
    m_globalOwner = static_cast<std::int32_t>(m_functions.size() + m_structs.size());
    m_structOwners.clear();
    for (std::size_t i = 0; i < m_structs.size(); ++i) {
        m_structOwners[m_structs[i].m_name] = m_firstStructOwner + static_cast<std::int32_t>(i);
    }
}

// Leaves number untouched when the name is unknown, so a caller may preset its own default as
// FindFunctionNumber does.
bool CJabFile::FindFunction(const std::string& name, std::int32_t& number) const {
    auto it = m_functionNumbers.find(name);
    if (it == m_functionNumbers.end())
        return false;
    number = it->second;
    return true;
}

std::int32_t CJabFile::FindFunctionNumber(const std::string& name) const {
    std::int32_t number = -1;
    return FindFunction(name, number) ? number : -1;
}

// Finds the function whose entry is the closest at or below the offset. With entries at 10 and 40,
// offset 25 gives the function at 10 and offset 40 the one at 40. Function ends are not recorded,
// so any offset beyond the last entry gives the last function.
const CFunction* CJabFile::FindFunctionByAddress(std::int32_t codeOffset) const {
    auto it = std::upper_bound(m_functionsByAddress.begin(), m_functionsByAddress.end(), codeOffset,
                               [](std::int32_t offset, const auto& entry) { return offset < entry.first; });
    // The offset lies before the first entry, or there are no functions; there is no element to
    // step back to.
    if (it == m_functionsByAddress.begin())
        return nullptr;
    return GetFunction(std::prev(it)->second);
}

const CFunction* CJabFile::GetFunctionType(std::int32_t number) const {
    if (number < 0 || static_cast<std::size_t>(number) >= m_functionTypes.size())
        return nullptr;
    return &m_functionTypes[static_cast<std::size_t>(number)];
}

const CFunction* CJabFile::GetDelegateType(std::int32_t number) const {
    if (number < 0 || static_cast<std::size_t>(number) >= m_delegateTypes.size())
        return nullptr;
    return &m_delegateTypes[static_cast<std::size_t>(number)];
}

// A variable record without a struct has the default number -1, which gives null here like any
// other number out of range.
const CStructDef* CJabFile::GetStruct(std::int32_t number) const {
    if (number < 0 || static_cast<std::size_t>(number) >= m_structs.size())
        return nullptr;
    return &m_structs[static_cast<std::size_t>(number)];
}

std::int32_t CJabFile::FindStruct(const std::string& name) const {
    auto it = m_structNumbers.find(name);
    return it == m_structNumbers.end() ? -1 : it->second;
}

// The owner index is the struct's number shifted by the number of functions, so it is not
// interchangeable with the result of FindStruct: the two agree only in a script without functions.
std::int32_t CJabFile::FindOwnerIndex(const std::string& structName) const {
    auto it = m_structOwners.find(structName);
    return it == m_structOwners.end() ? -1 : it->second;
}

const CHLLLibrary* CJabFile::GetLibrary(std::int32_t number) const {
    if (number < 0 || static_cast<std::size_t>(number) >= m_libraries.size())
        return nullptr;
    return &m_libraries[static_cast<std::size_t>(number)];
}

const CHLLFunction* CJabFile::GetLibraryFunction(std::int32_t library, std::int32_t function) const {
    const CHLLLibrary* record = GetLibrary(library);
    if (!record || function < 0 || static_cast<std::size_t>(function) >= record->m_functions.size())
        return nullptr;
    return &record->m_functions[static_cast<std::size_t>(function)];
}

const CSwitchTable* CJabFile::GetSwitch(std::int32_t number) const {
    if (number < 0 || static_cast<std::size_t>(number) >= m_switches.size())
        return nullptr;
    return &m_switches[static_cast<std::size_t>(number)];
}

// Falls back to the default address when no case has the text. False means neither a case nor a
// default applies, or that the table is not a string switch; address is then unchanged.
bool CJabFile::FindStringCase(const CSwitchTable& table, const std::string& text,
                              std::int32_t& address) const {
    if (table.m_kind != SWITCH_STRING)
        return false;
    auto it = table.m_textCases.find(text);
    if (it != table.m_textCases.end()) {
        address = it->second;
        return true;
    }
    if (table.m_default == -1)
        return false;
    address = table.m_default;
    return true;
}

const COwnerEntry* CJabFile::GetOwnerEntry(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_owners.size())
        return nullptr;
    return &m_owners[static_cast<std::size_t>(index)];
}

// Returns a pointer into the shared pool. The offset leads to the start of the text, and the
// terminator stored by ReadTexts ends it there.
const char* CJabFile::GetString(std::int32_t number) const {
    if (number < 0 || static_cast<std::size_t>(number) >= m_stringOffsets.size() || m_stringPool.empty()) {
        return nullptr;
    }
    return m_stringPool.c_str() + m_stringOffsets[static_cast<std::size_t>(number)];
}

bool CJabFile::GetFileName(std::int32_t number, std::string& text) const {
    if (number < 0 || static_cast<std::size_t>(number) >= m_fileNameOffsets.size())
        return false;
    // The assignment copies from the offset up to the text's own terminator, so the following
    // names in the pool are not taken along.
    text = m_fileNamePool.c_str() + m_fileNameOffsets[static_cast<std::size_t>(number)];
    return true;
}

// An empty name gives -1 even if the list holds an empty entry. Of equal names the first counts,
// unlike the lookups of functions and structs, where the last one does.
std::int32_t CJabFile::FindGroup(const std::string& name) const {
    if (name.empty())
        return -1;
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i] == name)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

}  // namespace kolm3vm
