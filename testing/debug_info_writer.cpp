/*
 * Turns a description into a debug-information file in two stages. BuildDebugBody writes the
 * sections in a fixed order, each list behind its count, and BuildDebugInfo compresses that body
 * and puts the head with both sizes in front. ApplyLineMarks is an optional step before either,
 * filling the address maps from the sources already in the description.
 */
#include "testing/debug_info_writer.h"

#include <algorithm>
#include <cstring>

#include "foundation/files/file_image_maker.h"
#include "testing/writer_support.h"

namespace testsupport {
namespace {

// Copies the float's bit pattern into an integer, so it is written as WriteInt writes any other
// value: 1.0f goes out as 0x3F800000.
void WriteFloat(fileimage::CFileImageMaker& out, float value) {
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    out.WriteInt(bits);
}

void WriteFunction(fileimage::CFileImageMaker& out, const DebugFunction& function) {
    out.WriteInt(function.number);
    out.WriteString(function.name);
    out.WriteInt(function.hashMark);
    out.WriteInt(function.returnType);
    out.WriteInt(function.returnStructNumber);
    out.WriteString(function.returnStructName);
    out.WriteInt(static_cast<std::int32_t>(function.arguments.size()));
    for (const DebugArgument& argument : function.arguments) {
        out.WriteInt(argument.type);
        out.WriteInt(argument.rank);
        out.WriteString(argument.structName);
        out.WriteString(argument.name);
    }
    out.WriteString(function.file);
    out.WriteInt(function.line);
}

}  // namespace

// A final line feed opens one more, empty line: "a\nb\n" counts 3 and an empty text counts 1.
std::int32_t CountSourceLines(const std::string& text) {
    return static_cast<std::int32_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

std::vector<std::uint8_t> BuildDebugBody(const DebugInfoDescription& d) {
    fileimage::CFileImageMaker out;
    // An override changes only the number written; the maps that follow are still those in
    // addressMaps.
    out.WriteInt(d.fileCount.value_or(static_cast<std::int32_t>(d.addressMaps.size())));
    for (const auto& map : d.addressMaps) {
        out.WriteInt(static_cast<std::int32_t>(map.size()));
        for (std::int32_t address : map)
            out.WriteInt(address);
    }
    out.WriteInt(static_cast<std::int32_t>(d.sources.size()));
    for (const DebugSource& source : d.sources) {
        out.WriteString(source.name);
        out.WriteInt(source.claimedSize.value_or(static_cast<std::int32_t>(source.text.size())));
        out.WriteStringBody(source.text);
    }
    out.WriteInt(static_cast<std::int32_t>(d.functions.size()));
    for (const DebugFunction& function : d.functions)
        WriteFunction(out, function);
    out.WriteInt(static_cast<std::int32_t>(d.classes.size()));
    for (const DebugClass& record : d.classes) {
        out.WriteString(record.name);
        out.WriteString(record.file);
        out.WriteInt(record.line);
        out.WriteInt(static_cast<std::int32_t>(record.methods.size()));
        for (const DebugFunction& method : record.methods)
            WriteFunction(out, method);
    }
    out.WriteStringBody(d.varTag);
    out.WriteInt(d.varVersion);
    out.WriteInt(static_cast<std::int32_t>(d.varSources.size()));
    for (const auto& list : d.varSources) {
        out.WriteInt(static_cast<std::int32_t>(list.size()));
        for (const DebugVarSource& v : list) {
            out.WriteInt(v.kind);
            out.WriteString(v.name);
            out.WriteInt(v.startColumn);
            out.WriteInt(v.line);
            out.WriteInt(v.endColumn);
            out.WriteInt(v.unread1);
            out.WriteInt(v.index);
            out.WriteInt(v.type);
            out.WriteInt(v.unread2);
            out.WriteString(v.structName);
            out.WriteInt(v.function);
            // The section's version decides the record's length, so a reader has to go by
            // varVersion to find the next record.
            if (d.varVersion >= 1) {
                out.WriteInt(v.unread3);
                out.WriteInt(v.intValue);
                WriteFloat(out, v.floatValue);
                out.WriteString(v.stringValue);
            }
        }
    }
    std::vector<std::uint8_t> body = out.GetVector();
    // A cut at or beyond the body's end does nothing. The cut comes before packing, so the stream
    // still unpacks properly, just to a shorter body.
    if (d.bodyCut && *d.bodyCut < body.size())
        body.resize(*d.bodyCut);
    return body;
}

std::vector<std::uint8_t> BuildDebugInfo(const DebugInfoDescription& d) {
    const std::vector<std::uint8_t> body = BuildDebugBody(d);
    std::vector<std::uint8_t> packed = ZlibCompress(body);
    // Spares the first two and last four bytes, the header and checksum of a zlib stream, and
    // flips bits in every third byte between. A stream of 12 bytes is changed at 2 and 5. The size
    // test keeps the subtraction from reaching into the header, and the stream's length stays the
    // same.
    if (d.damageStream && packed.size() > 6) {
        for (std::size_t i = 2; i < packed.size() - 4; i += 3)
            packed[i] ^= 0x5A;
    }
    fileimage::CFileImageMaker out;
    out.WriteStringBody(d.magic);
    out.WriteInt(d.version);
    out.WriteStringBody(d.keyTag);
    out.WriteInt(d.keyCode);
    out.WriteInt(d.packedSize.value_or(static_cast<std::int32_t>(packed.size())));
    // Without an override this is the size after any bodyCut, so a shortened body still agrees
    // with its head.
    out.WriteInt(d.unpackedSize.value_or(static_cast<std::int32_t>(body.size())));
    // The length is passed explicitly because packed bytes may contain zeros, which would end a C
    // string early.
    out.WriteStringBody(std::string_view(reinterpret_cast<const char*>(packed.data()), packed.size()));
    return out.GetVector();
}

void ApplyLineMarks(DebugInfoDescription& d, const std::vector<SourceLineMark>& marks) {
    // Earlier maps are discarded and the new ones sized from the current texts, so the sources
    // must be complete before this runs.
    d.addressMaps.assign(d.sources.size(), {});
    for (std::size_t i = 0; i < d.sources.size(); ++i)
        d.addressMaps[i].assign(static_cast<std::size_t>(CountSourceLines(d.sources[i].text)), -1);
    for (const SourceLineMark& mark : marks) {
        for (std::size_t i = 0; i < d.sources.size(); ++i) {
            if (d.sources[i].name != mark.source)
                continue;
            auto& map = d.addressMaps[i];
            if (mark.line >= 0 && static_cast<std::size_t>(mark.line) < map.size() &&
                map[static_cast<std::size_t>(mark.line)] == -1) {
                map[static_cast<std::size_t>(mark.line)] = mark.address;
            }
        }
    }
}

}  // namespace testsupport
