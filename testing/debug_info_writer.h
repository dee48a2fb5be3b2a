#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testing/vxb_assembler.h"

// Writes the compiler's debug-information files (".DebugA") from a
// description. Texts are Shift-JIS bytes as given. Knobs damage the head, the
// sizes, the stream or the body for the reader's tests.
namespace testsupport {

struct DebugArgument {
    std::int32_t type = 10;
    std::int32_t rank = 0;
    std::string structName;
    std::string name;
};

struct DebugFunction {
    std::int32_t number = 0;
    std::string name;
    std::int32_t hashMark = 0;
    std::int32_t returnType = 0;
    std::int32_t returnStructNumber = -1;
    std::string returnStructName;
    std::vector<DebugArgument> arguments;
    std::string file;
    std::int32_t line = 1;  // from 1
};

struct DebugClass {
    std::string name;
    std::string file;
    std::int32_t line = 1;
    std::vector<DebugFunction> methods;
};

struct DebugVarSource {
    std::int32_t kind = 0;  // 0 global, 1 local, 2 constant, 3 member
    std::string name;
    std::int32_t startColumn = 0;
    std::int32_t line = 0;  // from 0
    std::int32_t endColumn = 0;
    std::int32_t unread1 = 0;
    std::int32_t index = 0;
    std::int32_t type = 10;
    std::int32_t unread2 = 0;
    std::string structName;
    std::int32_t function = -1;
    // Written only when the section's version is at least 1.
    std::int32_t unread3 = -1;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

struct DebugSource {
    std::string name;
    std::string text;
    // Written in place of the text's size (the text's bytes follow as given).
    std::optional<std::int32_t> claimedSize;
};

struct DebugInfoDescription {
    std::int32_t keyCode = 0;
    // Per file: the address of each line, -1 for a line without code.
    std::vector<std::vector<std::int32_t>> addressMaps;
    std::vector<DebugSource> sources;
    std::vector<DebugFunction> functions;
    std::vector<DebugClass> classes;
    std::int32_t varVersion = 1;
    std::vector<std::vector<DebugVarSource>> varSources;  // per source index

    // Damage knobs.
    std::string magic = "JDBG";
    std::int32_t version = 3;
    std::string keyTag = "KEYC";
    std::string varTag = "JDG2";
    std::optional<std::int32_t> fileCount;  // in place of addressMaps.size()
    std::optional<std::int32_t> packedSize;
    std::optional<std::int32_t> unpackedSize;
    std::optional<std::size_t> bodyCut;  // body bytes kept before packing
    bool damageStream = false;           // flips bytes in the packed stream
};

// The body (five sections) before packing.
std::vector<std::uint8_t> BuildDebugBody(const DebugInfoDescription& description);
// The whole file.
std::vector<std::uint8_t> BuildDebugInfo(const DebugInfoDescription& description);

// The number of lines a source text has for the debugger: one more than its
// line feeds.
std::int32_t CountSourceLines(const std::string& text);

// Fills the address maps from the assembler's line marks: one map per source
// of the description (matched by name byte for byte), sized by its text's
// lines; the first mark of a line gives its address.
void ApplyLineMarks(DebugInfoDescription& description, const std::vector<SourceLineMark>& marks);

}  // namespace testsupport
