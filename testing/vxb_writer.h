#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/writer_support.h"

// Builds compiled scripts (VXB files) for tests: a 16-byte header and a zlib
// body of tagged chunks, in the layout the script reader expects. Every field
// the reader checks can be set to make damaged files. Texts are Shift-JIS.
namespace testsupport {

struct VxbVariable {
    std::string name;
    std::int32_t type = 10;
    std::int32_t structNumber = -1;
    std::int32_t rank = 0;
};

struct VxbFunction {
    std::int32_t entry = 0;
    std::string name;
    std::int32_t scenario = 0;
    std::int32_t returnType = 0;
    std::int32_t returnStruct = -1;
    std::int32_t paramCells = 0;
    std::optional<std::int32_t> localCount;  // the number of variables unless set
    std::int32_t crc = 0;
    std::vector<VxbVariable> variables;  // parameters first
};

struct VxbGlobal {
    std::string name;
    std::int32_t type = 10;
    std::int32_t structNumber = -1;
    std::int32_t rank = 0;
    std::int32_t group = -1;  // written only after a VERS chunk of 5 or more
};

struct VxbGlobalInit {
    std::int32_t slot = 0;
    std::int32_t type = 10;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string text;
};

struct VxbStruct {
    std::string name;
    std::int32_t constructor = -1;
    std::int32_t destructor = -1;
    std::vector<VxbVariable> members;
};

struct VxbLibraryFunction {
    std::string name;
    std::int32_t returnType = 0;
    std::vector<std::pair<std::string, std::int32_t>> arguments;  // name, type
};

struct VxbLibrary {
    std::string name;
    std::vector<VxbLibraryFunction> functions;
};

struct VxbSwitch {
    std::int32_t kind = 2;
    std::int32_t defaultAddress = -1;
    std::vector<std::pair<std::int32_t, std::int32_t>> cases;  // value, address
};

// Everything a compiled script holds. Chunks with no value set are left out.
struct VxbImage {
    std::optional<std::int32_t> version = 6;
    std::optional<std::int32_t> keyCode;
    std::optional<std::vector<std::uint8_t>> code = std::vector<std::uint8_t>{};
    std::optional<std::vector<VxbFunction>> functions = std::vector<VxbFunction>{};
    std::optional<std::vector<VxbGlobal>> globals;
    std::optional<std::vector<VxbGlobalInit>> globalInits;
    std::optional<std::vector<VxbStruct>> structs;
    // Plain texts; the writer scrambles them as the reader expects.
    std::optional<std::vector<std::string>> messages;
    std::int32_t messageSecondInt = 0;
    std::optional<std::int32_t> mainFunction;
    std::optional<std::int32_t> messageFunction;
    std::optional<std::vector<VxbLibrary>> libraries;
    std::optional<std::vector<VxbSwitch>> switches;
    std::optional<std::int32_t> gameVersion;
    std::optional<std::vector<std::string>> strings;
    std::optional<std::vector<std::string>> fileNames;
    std::optional<std::int32_t> scenarioJump;
    std::optional<std::vector<VxbFunction>> functionTypes;
    std::optional<std::vector<VxbFunction>> delegateTypes;
    std::optional<std::vector<std::string>> groups;
    // Chunks written after the ones above, as they are (tag and payload).
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> extraChunks;
    // The order of the chunks by tag; tags without a value are skipped.
    std::vector<std::string> chunkOrder = {"VERS", "KEYC", "OBJG", "CODE", "FUNC", "STRT", "GLOB",
                                           "GSET", "MSG1", "MAIN", "MSGF", "HLL0", "SWI0", "GVER",
                                           "STR0", "FNAM", "OJMP", "FNCT", "DELG"};
};

// Header knobs for damaged files; unset fields follow from the body.
struct VxbHeader {
    std::string magic = "VX2";
    std::uint8_t fourthByte = 0;
    std::uint32_t zero = 0;
    std::optional<std::uint32_t> bodySize;
    std::optional<std::uint32_t> packedSize;
};

class CVxbWriter {
public:
    // The uncompressed body: the chunks in order.
    static std::vector<std::uint8_t> BuildBody(const VxbImage& image);
    // The whole file.
    static std::vector<std::uint8_t> Build(const VxbImage& image, const VxbHeader& header = {});
    static bool Save(const VxbImage& image, const std::string& hostPath, const VxbHeader& header = {});

    // A message as stored: byte i is text byte i + i + the scramble constant.
    static std::string ScrambleMessage(const std::string& text);
};

// The head of a debug information file: "JDBG", the version, "KEYC", the key.
std::vector<std::uint8_t> BuildDebugInfoHead(std::int32_t keyCode, std::int32_t version = 3);

}  // namespace testsupport
