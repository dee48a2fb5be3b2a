/*
 * Tests the script assembler and the file writer byte by byte. Sources are assembled from strings,
 * then the code bytes, resolved operand numbers and error texts are compared; the writer is given
 * a default image and its header, body chunks and debug head are checked. The expected offsets
 * follow from the encoding: two opcode bytes, then four bytes for each operand.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "script_vm/script/opcode_table.h"
#include "testing/vxb_assembler.h"
#include "testing/vxb_writer.h"

namespace {

using testsupport::CVxbAssembler;
using testsupport::VxbImage;

// Copies the bytes out because operands need not be aligned; the first one already sits at offset
// 2.
std::int32_t OperandAt(const VxbImage& image, std::size_t offset) {
    std::int32_t value = 0;
    std::memcpy(&value, image.code->data() + offset, 4);
    return value;
}

TEST(VxbAssembler, EncodesInstructionsAndResolvesNames) {
    CVxbAssembler assembler;
    VxbImage image;
    std::string error;
    ASSERT_TRUE(assembler.Assemble(R"(
.global int a
.global int b
.hll Math float Sin float
.hll Math int Abs int
.function void main            ; entry 0
    .local int x
    .local int y
    PUSH 0x10                  ; 0
    F_PUSH 1.5                 ; 6
    JUMP later                 ; 12
    CALLHLL hll:Math.Abs       ; 18
    SH_LOCALASSIGN lc:y gl:b   ; 28
later:
    CALLFUNC fn:main           ; 38
    S_PUSH "hello"             ; 44
.main main
)",
                                   image, error))
        << error;
    // Five instructions with one operand take 6 bytes each and two with two operands take 10, so 5
    // × 6 + 2 × 10 = 50.
    ASSERT_EQ(image.code->size(), 50u);
    EXPECT_EQ((*image.code)[0], kolm3vm::OP_PUSH);
    EXPECT_EQ(OperandAt(image, 2), 16);
    float half = 0;
    const std::int32_t bits = OperandAt(image, 8);
    std::memcpy(&half, &bits, 4);
    EXPECT_EQ(half, 1.5f);
    EXPECT_EQ((*image.code)[12], kolm3vm::OP_JUMP);
    // The jump is written before its label is known, so this checks that the placeholder was
    // patched with the byte offset of "later".
    EXPECT_EQ(OperandAt(image, 14), 38);
    EXPECT_EQ(OperandAt(image, 20), 0);  // library Math
    EXPECT_EQ(OperandAt(image, 24), 1);  // function Abs
    EXPECT_EQ(OperandAt(image, 30), 1);  // local y
    EXPECT_EQ(OperandAt(image, 34), 1);  // global b
    EXPECT_EQ(OperandAt(image, 40), 0);  // function main
    EXPECT_EQ(OperandAt(image, 46), 0);  // string 0
    EXPECT_EQ((*image.strings)[0], "hello");
    EXPECT_EQ(image.mainFunction, 0);
    EXPECT_EQ(assembler.GetLabels().at("later"), 38);
    EXPECT_EQ((*image.functions)[0].variables.size(), 2u);
}

TEST(VxbAssembler, ReportsTheLineOfAnError) {
    struct Case {
        const char* source;
        const char* error;
    };
    // The text is searched for rather than compared whole. The .main case leaves out the line
    // number, since that name is looked up only after the last line has been read.
    const Case cases[] = {
        {".function void main\nNOSUCH 1\n", "line 2: unknown instruction NOSUCH"},
        {".function void main\nPUSH\n", "line 2: PUSH takes 1 operand(s)"},
        {".function void main\nJUMP nowhere\n", "line 2: unknown name 'nowhere'"},
        {"a:\na:\n", "line 2: label 'a' defined twice"},
        {".global widget w\n", "line 1: unknown type 'widget'"},
        {".global struct:Nope w\n", "line 1: unknown struct 'Nope'"},
        {".main missing\n", "unknown function 'missing'"},
        {".string s \"open\n", "line 1: unterminated string"},
    };
    for (const Case& c : cases) {
        CVxbAssembler assembler;
        VxbImage image;
        std::string error;
        EXPECT_FALSE(assembler.Assemble(c.source, image, error)) << c.source;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(VxbWriter, HeaderAndDebugHead) {
    VxbImage image;
    const std::vector<std::uint8_t> file = testsupport::CVxbWriter::Build(image);
    ASSERT_GT(file.size(), 16u);
    // The length is given explicitly because the eight-byte signature contains zero bytes that
    // would end a string comparison. The body size follows at offset 8, the packed size at 12 and
    // the packed body at 16.
    EXPECT_EQ(std::memcmp(file.data(), "VX2\0\0\0\0\0", 8), 0);
    const std::vector<std::uint8_t> body = testsupport::CVxbWriter::BuildBody(image);
    std::uint32_t bodySize = 0;
    std::uint32_t packedSize = 0;
    std::memcpy(&bodySize, file.data() + 8, 4);
    std::memcpy(&packedSize, file.data() + 12, 4);
    EXPECT_EQ(bodySize, body.size());
    EXPECT_EQ(packedSize, file.size() - 16);
    // VERS 6, an empty CODE chunk and an empty FUNC chunk.
    const std::uint8_t expected[] = {'V', 'E', 'R', 'S', 6,   0,   0,   0,   'C', 'O', 'D', 'E',
                                     0,   0,   0,   0,   'F', 'U', 'N', 'C', 0,   0,   0,   0};
    EXPECT_EQ(body, std::vector<std::uint8_t>(std::begin(expected), std::end(expected)));

    // The key code is stored low byte first, so 0x01020304 ends the head as 4, 3, 2, 1.
    const std::vector<std::uint8_t> head = testsupport::BuildDebugInfoHead(0x01020304);
    const std::uint8_t head_expected[] = {'J', 'D', 'B', 'G', 3, 0, 0, 0, 'K', 'E', 'Y', 'C', 4, 3, 2, 1};
    EXPECT_EQ(head, std::vector<std::uint8_t>(std::begin(head_expected), std::end(head_expected)));
}

}  // namespace
