/*
 * Unpacks a compressed debug-information file into address maps, source texts, functions, classes
 * and variable occurrences, and then translates between addresses and source lines. Load checks a
 * small header, inflates the body and reads five sections in sequence, testing counts against the
 * bytes left before it allocates for them. A source is known by its position, the same number in
 * the address maps, the texts and the shared state's names. The two lookups work on the address
 * maps alone.
 */
#include "tools/script_debugger/debug_info.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "foundation/files/file_image_analyser.h"
#include "foundation/compression/zlib_stream.h"
#include "tools/script_debugger/shared_state.h"

namespace dpanalysis {
namespace {

bool Tag(fileimage::CFileImageAnalyser& in, const char* tag) {
    char bytes[4];
    return in.ReadBytes(bytes, 4) && std::memcmp(bytes, tag, 4) == 0;
}

// A count that the rest of the body can hold, each entry taking at least
// `entryBytes`.
bool Count(fileimage::CFileImageAnalyser& in, std::size_t entryBytes, std::int32_t& count) {
    // The product is taken in 64 bits, so a large count cannot wrap round and pass. With 100 bytes
    // left and 27 per entry, 3 entries (81 bytes) pass and 4 (108 bytes) fail.
    return in.ReadInt(count) && count >= 0 &&
           static_cast<std::uint64_t>(count) * entryBytes <= in.GetRemaining();
}

// The stream inflated into exactly `size` bytes; a stream that ends early
// leaves zero bytes behind it, one that does not end within them fails.
bool Inflate(const std::uint8_t* packed, std::size_t packedSize, std::vector<std::uint8_t>& body) {
    return nutria::InflateZlibStream(body.data(), body.size(), packed, packedSize).has_value();
}

bool ReadFunctionInfo(fileimage::CFileImageAnalyser& in, SFunctionInfo& info) {
    std::int32_t count = 0;
    // An argument takes at least 10 bytes: two 4-byte integers and two empty strings of one end
    // byte. The whole record takes at least 27, six integers and three empty strings, which is the
    // figure Load passes to Count for functions and methods.
    if (!in.ReadInt(info.number) || !in.ReadCString(info.name) || !in.ReadInt(info.hashMark) ||
        !in.ReadInt(info.returnType) || !in.ReadInt(info.returnStructNumber) ||
        !in.ReadCString(info.returnStructName) || !Count(in, 10, count)) {
        return false;
    }
    info.arguments.resize(static_cast<std::size_t>(count));
    for (SArgumentInfo& argument : info.arguments) {
        if (!in.ReadInt(argument.type) || !in.ReadInt(argument.rank) ||
            !in.ReadCString(argument.structName) || !in.ReadCString(argument.name)) {
            return false;
        }
    }
    return in.ReadCString(info.file) && in.ReadInt(info.line);
}

bool ReadVarSource(fileimage::CFileImageAnalyser& in, std::int32_t version, CVarSourceRecord& r) {
    if (!in.ReadInt(r.m_kind) || !in.ReadCString(r.m_name) || !in.ReadInt(r.m_startColumn) ||
        !in.ReadInt(r.m_line) || !in.ReadInt(r.m_endColumn) || !in.ReadInt(r.m_unread1) ||
        !in.ReadInt(r.m_index) || !in.ReadInt(r.m_type) || !in.ReadInt(r.m_unread2) ||
        !in.ReadCString(r.m_structName) || !in.ReadInt(r.m_function)) {
        return false;
    }
    // Records below version 1 end here, at no less than 38 bytes: nine integers and two empty
    // strings. Later ones carry four more fields, so 38 remains a valid lower bound for Count in
    // both layouts.
    if (version < 1) {
        r.m_unread3 = -1;
        r.m_intValue = 0;
        r.m_floatValue = 0.0f;
        r.m_stringValue.clear();
        return true;
    }
    return in.ReadInt(r.m_unread3) && in.ReadInt(r.m_intValue) && in.ReadFloat(r.m_floatValue) &&
           in.ReadCString(r.m_stringValue);
}

}  // namespace

// The sections are read one after another from a single cursor, so their order is fixed and an
// error in one stops the load. A false return keeps what has been stored up to that point and does
// not bring back the earlier contents.
bool CDebugInfo::Load(const std::uint8_t* bytes, std::size_t size, CFunctionList& index) {
    m_functions.clear();
    m_classes.clear();
    fileimage::CFileImageAnalyser head(bytes, size);
    std::int32_t version = 0, key = 0, packedSize = 0, unpackedSize = 0;
    // Both sizes are tested for being positive before they are cast to unsigned types, where a
    // negative one would become huge.
    if (!Tag(head, "JDBG") || !head.ReadInt(version) || version != 3 || !Tag(head, "KEYC") ||
        !head.ReadInt(key) || !head.ReadInt(packedSize) || !head.ReadInt(unpackedSize) || packedSize <= 0 ||
        unpackedSize <= 0 || static_cast<std::size_t>(packedSize) > head.GetRemaining()) {
        return false;
    }
    // The body may not claim more than deflate can give from the stream (a
    // ratio of about 1032), so a forged size allocates nothing large.
    if (static_cast<std::uint64_t>(unpackedSize) > static_cast<std::uint64_t>(packedSize) * 1032 + 64)
        return false;
    // A packed size of 100 lets the body claim at most 103264 bytes.
    std::vector<std::uint8_t> body(static_cast<std::size_t>(unpackedSize), 0);
    if (!Inflate(head.GetCursor(), static_cast<std::size_t>(packedSize), body))
        return false;
    fileimage::CFileImageAnalyser in(body);

    std::int32_t count = 0;
    // Section 1: address maps.
    if (!Count(in, 4, count))
        return false;
    m_addressMaps.assign(static_cast<std::size_t>(count), {});
    for (CAddressMap& map : m_addressMaps) {
        std::int32_t lines = 0;
        if (!Count(in, 4, lines))
            return false;
        std::vector<std::int32_t> addresses(static_cast<std::size_t>(lines), -1);
        for (std::int32_t& address : addresses) {
            if (!in.ReadInt(address))
                return false;
        }
        map.Set(std::move(addresses));
    }
    // Section 2: source files.
    if (!Count(in, 5, count))
        return false;
    m_texts.assign(static_cast<std::size_t>(count), {});
    // The count goes to the shared state before the names, which are then set by index.
    SetSourceCount(count);
    for (std::int32_t i = 0; i < count; ++i) {
        CTextMemory& text = m_texts[static_cast<std::size_t>(i)];
        std::string name;
        std::int32_t textSize = 0;
        if (!in.ReadCString(name))
            return false;
        // The name is set before the size is known, so a source with an empty text still has one.
        text.SetName(name);
        SetSourceName(i, name);
        if (!in.ReadInt(textSize))
            return false;
        if (textSize == 0)
            continue;
        if (textSize < 0 || textSize > 0x7FFFFFFE || static_cast<std::size_t>(textSize) > in.GetRemaining())
            return false;
        text.SetText(name, reinterpret_cast<const char*>(in.GetCursor()), static_cast<std::size_t>(textSize));
        // Reading the text through the cursor does not move it, so the next entry is reached by
        // this skip.
        in.Skip(static_cast<std::size_t>(textSize));
    }
    // Section 3: functions.
    if (!Count(in, 27, count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        SFunctionInfo info;
        if (!ReadFunctionInfo(in, info))
            return false;
        m_functions.push_back(info);
        // A repeated name overwrites the earlier entry in the index, while m_functions keeps both
        // records.
        index.GetOrAdd(info.name) = info;
    }
    // Section 4: classes.
    if (!Count(in, 10, count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        SClassInfo record;
        std::int32_t methods = 0;
        if (!in.ReadCString(record.name) || !in.ReadCString(record.file) || !in.ReadInt(record.line) ||
            !Count(in, 27, methods)) {
            return false;
        }
        record.methods.resize(static_cast<std::size_t>(methods));
        // Methods stay with their class and are not entered in the function index.
        for (SFunctionInfo& method : record.methods) {
            if (!ReadFunctionInfo(in, method))
                return false;
        }
        m_classes.push_back(std::move(record));
    }
    // Section 5: variable occurrences.
    if (!Tag(in, "JDG2") || !in.ReadInt(m_varSourceVersion) || !Count(in, 4, count))
        return false;
    m_varSources.Reset(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t records = 0;
        if (!Count(in, 38, records))
            return false;
        auto& list = m_varSources.At(static_cast<std::size_t>(i)).m_records;
        list.resize(static_cast<std::size_t>(records));
        for (CVarSourceRecord& record : list) {
            if (!ReadVarSource(in, m_varSourceVersion, record))
                return false;
        }
    }
    return true;
}

void CDebugInfo::FindLine(std::uint32_t address, std::int32_t& source, std::int32_t& line) const {
    std::uint32_t begin = 0, end = 0;
    FindLine(address, source, line, begin, end);
}

// Files are asked in index order and the first with a line for the address wins. The range
// returned with the answer lets a caller skip repeated lookups, so it may be too small but must
// not reach an address with a different answer.
void CDebugInfo::FindLine(std::uint32_t address, std::int32_t& source, std::int32_t& line,
                          std::uint32_t& begin, std::uint32_t& end) const {
    // Where no file has a line: the gaps around the address common to all files.
    std::uint32_t noneBegin = 0, noneEnd = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < m_addressMaps.size(); ++i) {
        const std::int32_t found = m_addressMaps[i].FindLine(address, begin, end);
        if (found < 0) {
            // If one file has no line in [0, 0x100) and another none in [0x40, 0x200), both have
            // none in [0x40, 0x100).
            noneBegin = std::max(noneBegin, begin);
            noneEnd = std::min(noneEnd, end);
            continue;
        }
        source = static_cast<std::int32_t>(i);
        line = found;
        // An earlier file whose span meets the range could claim part of it.
        for (std::size_t k = 0; k < i; ++k) {
            // The test uses the earlier file's whole span, gaps included, so it may give up a
            // usable range but keeps no wrong one. An entry of -1 raises the highest address to
            // 0xFFFFFFFF, and the span then meets any range that ends above its lowest address.
            // The emptied range 0, 0 makes the caller look up the next address again.
            const CAddressMap& earlier = m_addressMaps[k];
            if (!earlier.GetLines().empty() && earlier.GetLowest() < end && begin <= earlier.GetHighest())
                begin = end = 0;
        }
        return;
    }
    source = -1;
    line = -1;
    // Gaps with nothing in common give the empty range 0, 0.
    begin = noneBegin < noneEnd ? noneBegin : 0;
    end = noneBegin < noneEnd ? noneEnd : 0;
}

// The line comes before the source here, while FindLine returns the source first; both are plain
// integers, so swapped arguments would still compile.
bool CDebugInfo::FindAddress(std::int32_t line, std::int32_t source, std::int32_t& address) const {
    if (source < 0 || static_cast<std::size_t>(source) >= m_addressMaps.size())
        return false;
    return m_addressMaps[static_cast<std::size_t>(source)].FindAddress(line, address);
}

}  // namespace dpanalysis
