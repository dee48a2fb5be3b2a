/*
 * Runs small assembly programs on the script machine and checks the integers, texts and error
 * boxes they produce. A table row holds a code string, which the fixture wraps into a whole
 * program; after the run the result is read from global 0, or from global 1 when it is a text.
 * Rows that must fail are judged by the box shown and by the machine having halted. Tests that
 * need structs, globals or page setup of their own bring a full source or extra declarations,
 * whose globals follow the wrapper's two from index 2.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "values_test_support.h"

namespace {

using valuestest::ScriptFixture;

class Arithmetic : public ScriptFixture {};

// 1 + 2 + ... + 10, once through references and plain compares, once with the
// fused local instructions counting up, once counting down.
TEST_F(Arithmetic, SumsOneToTenInEveryLoopForm) {
    // The plain loop does not store to y first, so it relies on a new local reading 0; the later
    // loops clear y themselves. In the loop at up, the bottom test x < 100 holds for x = 2 to 11
    // and serves as the jump back, while the top test ends the loop at 11. In the loop at down, x
    // is added as 10 to 1; at 0 both the NE and the GE test must fall through, or the count would
    // run on past 0.
    ASSERT_TRUE(RunSource(Script(R"(
    PUSHLOCALPAGE
    PUSH lc:x
    PUSH 1
    ASSIGN
    POP
plain:
    PUSHLOCALPAGE
    PUSH lc:x
    REF
    PUSH 10
    GT
    IFNZ plainDone
    PUSHLOCALPAGE
    PUSH lc:y
    PUSHLOCALPAGE
    PUSH lc:x
    REF
    PLUSA
    POP
    PUSHLOCALPAGE
    PUSH lc:x
    INC
    JUMP plain
plainDone:
    PUSHGLOBALPAGE
    PUSH gl:plain
    SH_LOCALREF lc:y
    ASSIGN
    POP

    SH_LOCALASSIGN lc:y 0
    SH_LOCALASSIGN lc:x 1
up:
    SH_IF_LOC_GT_IMM lc:x 10 upDone
    PUSHLOCALPAGE
    PUSH lc:y
    SH_LOCALREF lc:x
    PLUSA
    POP
    SH_LOCALINC lc:x
    SH_IF_LOC_LT_IMM lc:x 100 up
upDone:
    PUSHGLOBALPAGE
    PUSH gl:fused
    SH_LOCALREF lc:y
    ASSIGN
    POP

    SH_LOCALASSIGN lc:y 0
    SH_LOCALASSIGN lc:x 10
down:
    PUSHLOCALPAGE
    PUSH lc:y
    SH_LOCALREF lc:x
    PLUSA
    POP
    SH_LOCAL_MINUSA_IMM lc:x 1
    SH_IF_LOC_NE_IMM lc:x 0 down
    SH_IF_LOC_GE_IMM lc:x 1 down
    PUSHGLOBALPAGE
    PUSH gl:down
    SH_LOCALREF lc:y
    ASSIGN
    POP
)",
                                 ".global int plain\n.global int fused\n.global int down")));
    EXPECT_TRUE(EndedCleanly()) << FirstBox();
    EXPECT_EQ(Global(2), 55);
    EXPECT_EQ(Global(3), 55);
    EXPECT_EQ(Global(4), 55);
}

struct ValueCase {
    // Becomes the test's name through the generator below, so it must be unique in the table and
    // hold just letters, digits and underscores.
    const char* name;
    const char* code;  // leaves one value on the stack
    // Compared with the raw 32-bit slot. A float result is therefore turned into an integer by
    // FTOI or a compare, or expected as its bit pattern: 0 stands for +0.0, while -0.0 would read
    // back as 0x80000000 and fail.
    std::int32_t expected;
};

// x is local 0 and y local 1; floats are given by their bits where it matters.
const ValueCase kValues[] = {
    // Division truncates toward zero; the remainder takes the dividend's sign.
    {"Div7ByMinus2", "PUSH 7\nPUSH -2\nDIV", -3},
    {"Mod7ByMinus2", "PUSH 7\nPUSH -2\nMOD", 1},
    {"ModMinus7By2", "PUSH -7\nPUSH 2\nMOD", -1},
    {"Div5By0", "PUSH 5\nPUSH 0\nDIV", 0},
    {"Mod5By0", "PUSH 5\nPUSH 0\nMOD", 0},
    {"DivMinimumByMinus1", "PUSH 0x80000000\nPUSH -1\nDIV", INT32_MIN},
    {"ModMinimumByMinus1", "PUSH 0x80000000\nPUSH -1\nMOD", 0},
    {"DivMinimumBy1", "PUSH 0x80000000\nPUSH 1\nDIV", INT32_MIN},
    {"DivaMinimumByMinus1", "SH_LOCALASSIGN lc:x 0x80000000\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH -1\nDIVA",
     INT32_MIN},
    {"DivaStoresTheMinimum",
     "SH_LOCALASSIGN lc:x 0x80000000\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH -1\nDIVA\nPOP\nSH_LOCALREF lc:x",
     INT32_MIN},
    {"ModaMinimumByMinus1", "SH_LOCALASSIGN lc:x 0x80000000\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH -1\nMODA", 0},
    {"DivaBy0", "SH_LOCALASSIGN lc:x 9\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH 0\nDIVA\nPOP\nSH_LOCALREF lc:x", 0},
    {"ModaBy0Pushes0", "SH_LOCALASSIGN lc:x 9\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH 0\nMODA", 0},
    {"ModaBy0Stores0", "SH_LOCALASSIGN lc:x 9\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH 0\nMODA\nPOP\nSH_LOCALREF lc:x",
     0},
    {"Moda", "SH_LOCALASSIGN lc:x -9\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH 4\nMODA", -1},
    // Compound assignments push the new value and wrap modulo 2^32.
    {"PlusaWraps", "SH_LOCALASSIGN lc:x 0x7FFFFFFF\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH 1\nPLUSA", INT32_MIN},
    {"Minusa", "SH_LOCALASSIGN lc:x 3\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH 5\nMINUSA", -2},
    {"Mula", "SH_LOCALASSIGN lc:x 0x10000\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH 0x10001\nMULA", 0x10000},
    {"AndaOraXora",
     "SH_LOCALASSIGN lc:x 12\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH 10\nANDA\nPOP\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH "
     "1\nORA\n"
     "POP\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH 3\nXORA",
     10},
    {"LshiftaBy33ShiftsBy1", "SH_LOCALASSIGN lc:x 3\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH 33\nLSHIFTA", 6},
    {"RshiftaIsArithmetic", "SH_LOCALASSIGN lc:x -8\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH 1\nRSHIFTA", -4},
    {"IncAndDecPushNothing",
     "SH_LOCALASSIGN lc:x 5\nPUSHLOCALPAGE\nPUSH lc:x\nINC\nPUSHLOCALPAGE\nPUSH "
     "lc:x\nINC\nPUSHLOCALPAGE\nPUSH "
     "lc:x\nDEC\nSH_LOCALREF lc:x",
     6},
    {"LocalMinusImmediate", "SH_LOCALASSIGN lc:x 5\nSH_LOCAL_MINUSA_IMM lc:x 7\nSH_LOCALREF lc:x", -2},
    // Floats.
    {"FloatAssignments",
     "PUSHLOCALPAGE\nPUSH lc:x\nF_PUSH 1.5\nF_ASSIGN\nPOP\nPUSHLOCALPAGE\nPUSH lc:x\nF_PUSH "
     "2.25\nF_PLUSA\nPOP\n"
     "PUSHLOCALPAGE\nPUSH lc:x\nF_PUSH 0.75\nF_MINUSA\nPOP\nPUSHLOCALPAGE\nPUSH lc:x\nF_PUSH "
     "4.0\nF_MULA\nPOP\n"
     "PUSHLOCALPAGE\nPUSH lc:x\nF_PUSH 0.5\nF_DIVA\nFTOI",
     24},
    {"FloatDivaByMinusZero",
     "PUSHLOCALPAGE\nPUSH lc:x\nF_PUSH 5.0\nF_ASSIGN\nPOP\nPUSHLOCALPAGE\nPUSH lc:x\nPUSH 0x80000000\nF_DIVA",
     0},
    {"FloatDivaStoresZero",
     "PUSHLOCALPAGE\nPUSH lc:x\nF_PUSH 5.0\nF_ASSIGN\nPOP\nPUSHLOCALPAGE\nPUSH lc:x\nF_PUSH "
     "0.0\nF_DIVA\nPOP\n"
     "SH_LOCALREF lc:x",
     0},
    {"FloatDiv", "F_PUSH 7.0\nF_PUSH 2.0\nF_DIV\nF_PUSH 2.0\nF_MUL\nFTOI", 7},
    {"FloatDivByMinusZeroIsPlusZero", "F_PUSH 1.0\nPUSH 0x80000000\nF_DIV", 0},
    {"FloatDivByNaNIsNaN", "F_PUSH 1.0\nPUSH 0x7FC00000\nF_DIV\nDUP\nF_NE", 1},
    {"FloatLt", "F_PUSH 1.0\nF_PUSH 2.0\nF_LT", 1},
    {"FloatGt", "F_PUSH 1.0\nF_PUSH 2.0\nF_GT", 0},
    {"FloatLteEqual", "F_PUSH 2.0\nF_PUSH 2.0\nF_LTE", 1},
    {"FloatGte", "F_PUSH 1.0\nF_PUSH 2.0\nF_GTE", 0},
    {"FloatEqOfTheZeros", "F_PUSH 0.0\nPUSH 0x80000000\nF_EQ", 1},
    {"FloatNe", "F_PUSH 1.0\nF_PUSH 2.0\nF_NE", 1},
    {"NaNLt", "PUSH 0x7FC00000\nF_PUSH 1.0\nF_LT", 0},
    {"NaNGte", "PUSH 0x7FC00000\nF_PUSH 1.0\nF_GTE", 0},
    {"NaNEq", "PUSH 0x7FC00000\nPUSH 0x7FC00000\nF_EQ", 0},
    {"NaNNe", "PUSH 0x7FC00000\nF_PUSH 1.0\nF_NE", 1},
    // References and stack shapes.
    {"RefEqOfNoPages", "PUSH -1\nPUSH 3\nPUSH -1\nPUSH 5\nR_EQ", 0},
    {"RefNeOfNoPages", "PUSH -1\nPUSH 3\nPUSH -1\nPUSH 5\nR_NE", 0},
    {"RefNeOfOtherSlots", "PUSH 2\nPUSH 3\nPUSH 2\nPUSH 5\nR_NE", 1},
    {"RefEqOfTheSamePair", "PUSH 2\nPUSH 3\nPUSH 2\nPUSH 3\nR_EQ", 1},
    {"DupX2", "PUSH 1\nPUSH 2\nPUSH 3\nDUP_X2\nSUB\nSUB\nMUL", 6},
    {"RefRef", "SH_LOCALASSIGN lc:x 4\nSH_LOCALASSIGN lc:y 9\nPUSHLOCALPAGE\nPUSH lc:x\nREFREF\nSUB", -5},
    {"LocalRefRef", "SH_LOCALASSIGN lc:x 4\nSH_LOCALASSIGN lc:y 9\nSH_LOCALREFREF lc:x\nSUB", -5},
    {"RefAssignWritesThePair",
     "PUSHLOCALPAGE\nPUSH lc:x\nPUSH 7\nPUSH 9\nR_ASSIGN\nPOP\nPOP\nSH_LOCALREF lc:x\nSH_LOCALREF lc:y\nSUB",
     -2},
    {"RefAssignToNoPageKeepsTheAddress", "PUSH -1\nPUSH 3\nPUSH 7\nPUSH 8\nR_ASSIGN\nADD", 2},
    // Conversions.
    {"StoiOfFullWidthDigits", "S_PUSH \"１２3\"\nSTOI", 123},
    {"StoiOfLetters", "S_PUSH \"abc\"\nSTOI", 0},
    {"StoiOfANegativeFullWidth", "S_PUSH \"-４２\"\nSTOI", -42},
    {"StoiSkipsSpaceAndStopsAtTheFirstNonDigit", "S_PUSH \"  ７x9\"\nSTOI", 7},
    {"StoiKeepsOtherDoubleByteCharacters", "S_PUSH \"あ1\"\nSTOI", 0},
    {"StoiOfTheEmptyText", "S_PUSH \"\"\nSTOI", 0},
};

// Some rows worked by hand: DupX2 turns 1 2 3 into 3 1 2 3, then 2 - 3 = -1, 1 - -1 = 2 and 3 * 2
// = 6. AndaOraXora goes 12 & 10 = 8, 8 | 1 = 9, 9 ^ 3 = 10. Mula computes 0x100010000, whose low
// 32 bits are 0x10000. LshiftaBy33 uses the low five bits of the count, 33 & 31 = 1.
class Values : public ScriptFixture, public ::testing::WithParamInterface<ValueCase> {};

// RunValue moves the one value left on the stack into global 0, so a row has to drop the rest
// itself. RefAssignWritesThePair pops both words that R_ASSIGN leaves, then loads x and y for 7 -
// 9 = -2.
TEST_P(Values, LeaveTheirResult) {
    ASSERT_TRUE(RunValue(GetParam().code));
    EXPECT_TRUE(EndedCleanly()) << FirstBox();
    EXPECT_EQ(Global(0), GetParam().expected);
    // Every temporary string went back: only the globals' text page is left.
    EXPECT_EQ(m_vm->GetPageManager().GetPageCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Instructions, Values, ::testing::ValuesIn(kValues),
                         [](const auto& info) { return std::string(info.param.name); });

// The fused jumps, each taken and not taken: a taken jump skips the increment.
struct JumpCase {
    const char* instruction;
    std::int32_t value;
    // The immediate to compare with. For SH_IF_MEM_NE_LOC it is stored in the local instead, and
    // for SH_IF_MEM_Z it goes unused.
    std::int32_t operand;
    bool taken;
};

// Equal operands sit on the edge of an ordering: 4 < 4 is not taken, 4 >= 4 is. An instruction can
// have one row per outcome, because the test name is made of these two fields and GoogleTest
// rejects a repeated name.
const JumpCase kJumps[] = {
    {"SH_IF_LOC_LT_IMM", -3, 4, true},   {"SH_IF_LOC_LT_IMM", 4, 4, false}, {"SH_IF_LOC_GE_IMM", 4, 4, true},
    {"SH_IF_LOC_GE_IMM", 3, 4, false},   {"SH_IF_LOC_GT_IMM", 5, 4, true},  {"SH_IF_LOC_GT_IMM", 4, 4, false},
    {"SH_IF_LOC_NE_IMM", 3, 4, true},    {"SH_IF_LOC_NE_IMM", 4, 4, false}, {"SH_IF_MEM_GT_IMM", 5, -1, true},
    {"SH_IF_MEM_GT_IMM", -1, -1, false}, {"SH_IF_MEM_NE_IMM", 1, 2, true},  {"SH_IF_MEM_NE_IMM", 2, 2, false},
    {"SH_IF_MEM_EQ_IMM", 2, 2, true},    {"SH_IF_MEM_EQ_IMM", 3, 2, false}, {"SH_IF_MEM_NE_LOC", 3, 4, true},
    {"SH_IF_MEM_NE_LOC", 4, 4, false},   {"SH_IF_MEM_Z", 0, 0, true},       {"SH_IF_MEM_Z", 7, 0, false},
};

class FusedJumps : public ScriptFixture, public ::testing::WithParamInterface<JumpCase> {};

// The method Cell@Test(v) stores v in the member and in its local l, sets
// the local to the operand for SH_IF_MEM_NE_LOC, and runs one fused jump.
TEST_P(FusedJumps, JumpWhenTheirConditionHolds) {
    const JumpCase& c = GetParam();
    const std::string name = c.instruction;
    std::string jump;
    // SH_IF_MEM_NE_LOC has to be matched by its whole name: it ends in _LOC with no underscore
    // after it, so the search for _LOC_ below misses it and the last branch would put a number
    // where the local belongs.
    if (name == "SH_IF_MEM_NE_LOC") {
        jump = "SH_LOCALASSIGN lc:l " + std::to_string(c.operand) +
               "\n    SH_IF_MEM_NE_LOC mb:Cell.value lc:l skip";
    } else if (name == "SH_IF_MEM_Z") {
        jump = "SH_IF_MEM_Z mb:Cell.value skip";
    } else if (name.find("_LOC_") != std::string::npos) {
        jump = name + " lc:l " + std::to_string(c.operand) + " skip";
    } else {
        jump = name + " mb:Cell.value " + std::to_string(c.operand) + " skip";
    }
    // The method stores v in both places, so one row format serves jumps that read the member and
    // jumps that read the local. The text in jump goes in after both stores; before them, the
    // operand given to l would be overwritten by v.
    ASSERT_TRUE(RunSource(R"(
.global int result
.global struct:Cell cell
.struct Cell
.member int value
.endstruct
.function void Cell@Test
    .param int v
    .local int l
    SH_MEM_ASSIGN_IMM mb:Cell.value 0
    PUSHSTRUCTPAGE
    PUSH mb:Cell.value
    SH_LOCALREF lc:v
    ASSIGN
    POP
    PUSHLOCALPAGE
    PUSH lc:l
    SH_LOCALREF lc:v
    ASSIGN
    POP
    )" + jump + R"(
    SH_GLOBAL_ASSIGN_IMM gl:result 1
skip:
    RETURN
.function void main
    SH_GLOBALREF gl:cell
    PUSH )" + std::to_string(c.value) +
                          R"(
    CALLMETHOD fn:Cell@Test
    RETURN
.main main
)"));
    EXPECT_TRUE(EndedCleanly()) << FirstBox();
    // Nothing writes result before the jump, so it still reads 0 when the jump skips the store.
    // Value 5 with SH_IF_LOC_GT_IMM 4 jumps and leaves 0; value 4 falls through and stores 1.
    EXPECT_EQ(Global(0), c.taken ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Instructions, FusedJumps, ::testing::ValuesIn(kJumps), [](const auto& info) {
    return std::string(info.param.instruction) + (info.param.taken ? "_Taken" : "_NotTaken");
});

struct TextCase {
    const char* name;
    const char* code;  // leaves one string page on the stack
    const char* expected;
};

// FTOS takes the digit count from the top of the stack. 2.5 with no digits gives 2, since an exact
// tie goes to the even neighbour as in printf, and a negative count gives printf's default of six
// digits.
const TextCase kTexts[] = {
    {"IStringOfTheMinimum", "PUSH 0x80000000\nI_STRING", "-2147483648"},
    {"IString", "PUSH 42\nI_STRING", "42"},
    {"FtosWithTwoDigits", "F_PUSH 1.5\nPUSH 2\nFTOS", "1.50"},
    {"FtosWithDefaultDigits", "F_PUSH 1.5\nPUSH -1\nFTOS", "1.500000"},
    {"FtosWithNoDigits", "F_PUSH 2.5\nPUSH 0\nFTOS", "2"},
    // Any negative count is the default, not an undefined format.
    {"FtosBelowMinusOne", "F_PUSH 1.5\nPUSH -5\nFTOS", "1.500000"},
    {"FtosOfTheMinimumCount", "F_PUSH 1.5\nPUSH 0x80000000\nFTOS", "1.500000"},
};

class Texts : public ScriptFixture, public ::testing::WithParamInterface<TextCase> {};

TEST_P(Texts, LeaveTheirText) {
    ASSERT_TRUE(RunText(GetParam().code));
    EXPECT_TRUE(EndedCleanly()) << FirstBox();
    EXPECT_EQ(GlobalText(1), GetParam().expected);
    // The two pages left are the globals' page and the page of its text, so a leaked temporary
    // makes this 3.
    EXPECT_EQ(m_vm->GetPageManager().GetPageCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Conversions, Texts, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Arithmetic, FtosClampsAVeryLargeDigitCountToTheTextLimit) {
    ASSERT_TRUE(RunText("F_PUSH 1.5\nPUSH 0x7FFFFFFF\nFTOS"));
    EXPECT_TRUE(EndedCleanly()) << FirstBox();
    const std::string text = GlobalText(1);
    // 255 characters are the 1, the point and 253 digits: the end of the text is cut and its start
    // kept.
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.substr(0, 6), "1.5000");
}

using vmtest::ErrorCase;

// Several rows rest on the wrapper's layout: text is the last global slot, 1, so slot 2 is outside
// the page, and t is local 3, so slot 4 is. A variable added to the wrapper would make those
// accesses valid and the rows fail. The member rows run in a plain function, where there is no
// object to read.
const ErrorCase kArithmeticErrors[] = {
    {"PlusaOnNoPage", "PUSH 99\nPUSH 0\nPUSH 1\nPLUSA", "ページエラー：命令コード【 PLUSA 】"},
    {"DivaOutsideThePage", "PUSHGLOBALPAGE\nPUSH 5\nPUSH 1\nDIVA", "変数エラー：命令コード【 DIVA 】"},
    {"IncOnNoPage", "PUSH 99\nPUSH 0\nINC", "ページエラー：命令コード【 INC 】"},
    {"FloatAssignOutsideThePage", "PUSHGLOBALPAGE\nPUSH -1\nF_PUSH 1.0\nF_ASSIGN",
     "変数エラー：命令コード【 F_ASSIGN 】"},
    {"RefRefOnTheLastSlot", "PUSHGLOBALPAGE\nPUSH gl:text\nREFREF",
     "【 REFREF 】命令\n取得範囲外エラー Page=0,Index=1,2\n"},
    {"RefAssignOnTheLastSlot", "PUSHGLOBALPAGE\nPUSH gl:text\nPUSH 1\nPUSH 2\nR_ASSIGN",
     "【 R_ASSIGN 】命令\n変数範囲外エラー Page=0,Index=1,2"},
    {"DivUnderflow", "PUSH 1\nDIV", "【 DIV 】命令\nオペランドスタックに値がありません"},
    {"StoiOfNoPage", "PUSH 99\nSTOI", "【 STOI 】命令\n関数ページの取得に失敗99"},
    // The fused instructions test their slots and pages.
    {"LocalJumpOutsideThePage", "SH_IF_LOC_LT_IMM 7 0 0",
     "【 SH_IF_LOC_LT_IMM 】命令\nページ範囲外の変数【 7 】にアクセスしようとしました"},
    {"LocalJumpWithANegativeSlot", "SH_IF_LOC_NE_IMM -1 0 0",
     "【 SH_IF_LOC_NE_IMM 】命令\nページ範囲外の変数【 -1 】"},
    {"MemberJumpOutsideAMethod", "SH_IF_MEM_Z 0 0", "【 SH_IF_MEM_Z 】命令\nページ範囲外の変数【 0 】"},
    {"MemberLocalJumpOutsideAMethod", "SH_IF_MEM_NE_LOC 0 0 0", "【 SH_IF_MEM_NE_LOC 】命令"},
    {"MemberGreaterJumpOutsideAMethod", "SH_IF_MEM_GT_IMM 0 0 0", "【 SH_IF_MEM_GT_IMM 】命令"},
    {"StructRefOutsideAMethod", "SH_STRUCTREF 0", "【 SH_STRUCTREF 】命令\nページ範囲外の変数【 0 】"},
    {"GlobalRefOutsideThePage", "SH_GLOBALREF 2", "【 SH_GLOBALREF 】命令\nページ範囲外の変数【 2 】"},
    {"LocalRefRefOnTheLastSlot", "SH_LOCALREFREF lc:t",
     "【 SH_LOCALREFREF 】命令\nページ範囲外の変数【 3 】"},
    {"LocalMinusOutsideThePage", "SH_LOCAL_MINUSA_IMM 4 1",
     "【 SH_LOCAL_MINUSA_IMM 】命令\nページ範囲外の変数【 4 】"},
    {"LocalCreateOfNoStruct", "SH_LOCALCREATE lc:x 99",
     "【 SH_LOCALCREATE 】命令\n構造体ページの作成に失敗しました StructNum = 99"},
    {"LocalCreateOutsideThePage", "SH_LOCALCREATE 9 0",
     "【 SH_LOCALCREATE 】命令\nページ範囲外の変数【 9 】"},
    {"LocalDeleteOutsideThePage", "SH_LOCALDELETE 9",
     "【 SH_LOCALDELETE 】命令\n範囲外アクセスエラー (Index = 9)"},
    {"LocalStringAssignOfAnIntSlot", "SH_LOCALREF_SASSIGN_LOCALSREF lc:s lc:x",
     "【 SH_LOCALREF_SASSIGN_LOCALSREF 】命令\ncopyStringに失敗しました"},
    {"LocalStringAssignOutsideThePage", "SH_LOCALREF_SASSIGN_LOCALSREF lc:s 8",
     "【 SH_LOCALREF_SASSIGN_LOCALSREF 】命令\nページ範囲外の変数【 8 】"},
};

class Errors : public ScriptFixture, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(Errors, HaltWithTheirText) {
    // RunSource returns true even though these scripts stop with an error, so this assertion
    // covers getting the program loaded and started; the checks below judge how it ended.
    ASSERT_TRUE(RunSource(Script(GetParam().code)));
    EXPECT_TRUE(Shown(GetParam().message)) << FirstBox();
    // One box exactly: the halt must prevent later instructions from running and reporting faults
    // of their own.
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
    EXPECT_TRUE(m_vm->IsHalted());
    EXPECT_FALSE(Shown("main関数の処理が終わりました"));
}

INSTANTIATE_TEST_SUITE_P(Instructions, Errors, ::testing::ValuesIn(kArithmeticErrors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Arithmetic, AssignOutsideAnArrayNamesItsElementCount) {
    // StartSource loads the program without running it, which leaves room to allocate the array
    // before the ASSIGN executes.
    ASSERT_TRUE(StartSource(Script("    SH_GLOBALREF gl:numbers\n    PUSH 10\n    PUSH 1\n    ASSIGN",
                                   ".global array@int numbers")));
    // Global() reads through this page number, so it has to be set before the first Global(2)
    // below.
    m_globalPage = m_vm->GetGlobalPageNumber();
    const std::int32_t sizes[] = {3};
    ASSERT_TRUE(m_vm->GetPageManager().GetPage(Global(2))->Alloc(1, sizes, false));
    m_vm->Run();
    const std::string expected =
        "【 ASSIGN 】命令\n配列への範囲外代入エラー\nData(Page : " + std::to_string(Global(2)) +
        ", Index : 10) = 1\n要素数 = 3";
    EXPECT_TRUE(Shown(expected)) << FirstBox();
}

// Local struct objects: made with their constructor, deleted with their
// destructor, the slot back at -1.
TEST_F(Arithmetic, LocalObjectsAreCreatedAndDeleted) {
    // The second SH_LOCALDELETE meets a slot that already holds -1 and has to pass quietly; an
    // error box there would fail EndedCleanly. The slot is copied to slotAfter inside main because
    // the locals are gone once main returns.
    ASSERT_TRUE(RunSource(R"(
.global int constructed
.global int destroyed
.global int slotAfter
.struct Box ctor=Box@Box dtor=Box@~Box
.member int value
.endstruct
.function void Box@Box
    SH_GLOBAL_ASSIGN_IMM gl:constructed 1
    RETURN
.function void Box@~Box
    SH_GLOBAL_ASSIGN_IMM gl:destroyed 1
    RETURN
.function void main
    .local struct:Box box
    SH_LOCALCREATE lc:box st:Box
    SH_LOCALDELETE lc:box
    SH_LOCALDELETE lc:box
    PUSHGLOBALPAGE
    PUSH gl:slotAfter
    SH_LOCALREF lc:box
    ASSIGN
    POP
    RETURN
.main main
)"));
    EXPECT_TRUE(EndedCleanly()) << FirstBox();
    EXPECT_EQ(Global(0), 1);
    EXPECT_EQ(Global(1), 1);
    EXPECT_EQ(Global(2), -1);
    // This program declares no text global, so the globals' page is the one page left, against two
    // in the wrapped programs.
    EXPECT_EQ(m_vm->GetPageManager().GetPageCount(), 1);
}

TEST_F(Arithmetic, LocalStringAssignCopiesTheText) {
    // The text travels from the literal to t, from t to s by the fused instruction, and from s to
    // the global, which outlives the locals and can be read after the run.
    ASSERT_TRUE(RunSource(Script(
        "    PUSHLOCALPAGE\n    PUSH lc:t\n    REF\n    S_PUSH \"copied\"\n    S_ASSIGN\n    S_POP\n"
        "    SH_LOCALREF_SASSIGN_LOCALSREF lc:s lc:t\n"
        "    PUSHGLOBALPAGE\n    PUSH gl:text\n    REF\n    SH_LOCALREF lc:s\n    S_ASSIGN\n    POP")));
    EXPECT_TRUE(EndedCleanly()) << FirstBox();
    EXPECT_EQ(GlobalText(1), "copied");
}

}  // namespace
