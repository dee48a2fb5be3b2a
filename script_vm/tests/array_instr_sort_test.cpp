/*
 * Checks the script VM's array sort and find instructions by running small assembly scripts and
 * then reading the VM's heap. Helpers glue together global declarations, compare functions and
 * array-filling code into one source text, which the fixture runs. Tests then look up globals by
 * slot number, so the order of the .global lines decides which index each check uses. The
 * table-driven tests share one script body and vary only the instruction sequence and the expected
 * result. Page counts after a run show whether temporaries of the compare calls were released. The
 * last test runs the assembled script through the separate runner program instead.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "array_instr_test_support.h"

namespace {

using arraytest::ArrayFixture;
using arraytest::Expand;
using arraytest::FillGlobalArray;
using Ints = std::vector<std::int32_t>;
using TextList = std::vector<std::string>;

class ArraySort : public ArrayFixture {};

// Compare functions: f(a, b) > 0 moves b before a.
const char* kCompareFunctions = R"(
.function int greater
    .param int a
    .param int b
    SH_LOCALREF lc:a
    SH_LOCALREF lc:b
    GT
    RETURN
.function int less
    .param int a
    .param int b
    SH_LOCALREF lc:a
    SH_LOCALREF lc:b
    LT
    RETURN
.function int never
    .param int a
    .param int b
    PUSH 0
    RETURN
.function int ialways
    .param int a
    .param int b
    PUSH 1
    RETURN
.function int always
    .param string a
    .param string b
    PUSH 1
    RETURN
.function int fgreater
    .param float a
    .param float b
    SH_LOCALREF lc:a
    SH_LOCALREF lc:b
    F_GT
    RETURN
; a compare function that fails inside
.function int broken
    .param int a
    .param int b
    POP
    PUSH 1
    RETURN
; one that frees the array it is sorting
.function int freeing
    .param int a
    .param int b
    PUSHGLOBALPAGE
    PUSH gl:arr
    A_FREE
    PUSH 1
    RETURN
)";

struct SortCase {
    // Becomes the gtest name suffix, so it must be unique in its table and use only letters,
    // digits and underscores.
    const char* name;
    Ints initial;
    const char* function;  // "0" or fn:NAME
    Ints expected;         // empty: not allocated
};

// With fn:greater, f(3, -1) returns 1, so -1 moves before 3; fn:less returns 0 for the same pair
// and 3 stays in front. fn:freeing returns 1 after A_FREE, so the sort is told to move elements of
// an array that no longer exists.
const SortCase kIntSorts[] = {
    {"WithoutAFunction", {3, -1, 2}, "0", {-1, 2, 3}},
    {"Ascending", {3, -1, 2}, "fn:greater", {-1, 2, 3}},
    {"Descending", {3, -1, 2}, "fn:less", {3, 2, -1}},
    {"NeverMoves", {3, -1, 2}, "fn:never", {3, -1, 2}},
    {"LongerAscending", {5, 3, 9, -7, 3, 0, 12, 1}, "fn:greater", {-7, 0, 1, 3, 3, 5, 9, 12}},
    // Every element passes every earlier one, so the array comes out reversed,
    // as the insertion order gives it.
    {"AlwaysMovingReverses", {1, 2, 3, 4, 5, 6, 7}, "fn:ialways", {7, 6, 5, 4, 3, 2, 1}},
    {"OddLengthDescending", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1}, "fn:greater",
     {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    // The array went away under the sort: nothing is written into it.
    {"FunctionFreesTheArray", {3, -1, 2}, "fn:freeing", {}},
};

class IntSort : public ArrayFixture, public ::testing::WithParamInterface<SortCase> {};

TEST_P(IntSort, Orders) {
    // The operands of A_SORT go on the stack as page, slot, function. A function of "0" selects
    // the built-in order for these int arrays, while "fn:greater" is a function reference that the
    // assembler resolves.
    ASSERT_TRUE(RunSource(std::string(".global array@int arr\n") + kCompareFunctions +
                          ".function void main\n" + FillGlobalArray("arr", GetParam().initial) +
                          "    PUSHGLOBALPAGE\n    PUSH gl:arr\n" + "    PUSH " + GetParam().function +
                          "\n    A_SORT\n    RETURN\n.main main\n"));
    ASSERT_TRUE(EndedNormally());
    // arr is the first global declared, hence slot 0. A freed array still has its page: Slots()
    // reports a failure for a null page and returns nullopt only when the page is there but not
    // allocated.
    const auto elements = GlobalArray(0);
    // An empty list stands for "not allocated", so a row can't ask for an array that is allocated
    // with zero elements.
    if (GetParam().expected.empty()) {
        EXPECT_EQ(elements, std::nullopt);
    } else {
        EXPECT_EQ(elements, GetParam().expected);
    }
    // Every local page of the compare calls went back.
    EXPECT_EQ(m_vm->GetPageManager().GetPageCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Scripts, IntSort, ::testing::ValuesIn(kIntSorts),
                         [](const auto& info) { return std::string(info.param.name); });

// Array slots are read as raw 32-bit integers, so the float has to be rebuilt from its bits; a
// numeric cast would turn the slot of 0.5 into 1056964608.0. An unallocated array gives an empty
// vector, which then fails the comparison with the four expected values.
std::vector<float> AsFloats(const std::optional<Ints>& slots) {
    std::vector<float> values;
    for (std::int32_t bits : slots.value_or(Ints{})) {
        float value;
        std::memcpy(&value, &bits, 4);
        values.push_back(value);
    }
    return values;
}

TEST_F(ArraySort, FloatsSortWithAndWithoutAFunction) {
    // NAME is a placeholder filled in by fillOf. The four elements are 2.5, -1.0, 0.5 and -1.0, so
    // the sort also meets a duplicate and negative values.
    const std::string fill = R"(
    PUSHGLOBALPAGE
    PUSH gl:NAME
    PUSH 4
    PUSH 1
    A_ALLOC
    SH_GLOBALREF gl:NAME
    PUSH 0
    F_PUSH 2.5
    ASSIGN
    POP
    SH_GLOBALREF gl:NAME
    PUSH 1
    F_PUSH -1.0
    ASSIGN
    POP
    SH_GLOBALREF gl:NAME
    PUSH 2
    F_PUSH 0.5
    ASSIGN
    POP
    SH_GLOBALREF gl:NAME
    PUSH 3
    F_PUSH -1.0
    ASSIGN
    POP
)";
    auto fillOf = [&fill](const std::string& name) {
        std::string code = fill;
        // The search restarts at the beginning after each replacement, so it ends only because the
        // names passed in don't contain NAME themselves.
        for (std::size_t at; (at = code.find("NAME")) != std::string::npos;)
            code.replace(at, 4, name);
        return code;
    };
    // Both arrays get the same contents, one to be sorted through fgreater and the other with
    // function 0, so the two results must agree.
    ASSERT_TRUE(RunSource(std::string(".global array@float arr\n.global array@float plain\n") +
                          kCompareFunctions + ".function void main\n" + fillOf("arr") + fillOf("plain") + R"(
    PUSHGLOBALPAGE
    PUSH gl:arr
    PUSH fn:fgreater
    A_SORT
    PUSHGLOBALPAGE
    PUSH gl:plain
    PUSH 0
    A_SORT
    RETURN
.main main
)"));
    ASSERT_TRUE(EndedNormally());
    EXPECT_EQ(AsFloats(GlobalArray(0)), (std::vector<float>{-1.0f, -1.0f, 0.5f, 2.5f}));
    EXPECT_EQ(AsFloats(GlobalArray(1)), (std::vector<float>{-1.0f, -1.0f, 0.5f, 2.5f}));
}

// Pushes the texts onto the string array in global NAME.
std::string PushTexts(const std::string& name, const TextList& texts) {
    // There is no A_ALLOC here: the first A_PUSHBACK works on an array that has not been allocated
    // yet. The text goes between double quotes unescaped, so it must not contain a quote.
    std::string code;
    for (const std::string& text : texts)
        code += "    PUSHGLOBALPAGE\n    PUSH gl:" + name + "\n    S_PUSH \"" + text + "\"\n    A_PUSHBACK\n";
    return code;
}

TEST_F(ArraySort, StringsSortInByteOrderOrThroughTheFunction) {
    // The int global arr is not sorted here. It is declared because freeing, one of the functions
    // in kCompareFunctions, names gl:arr; a script that includes that text needs a global of this
    // name.
    ASSERT_TRUE(RunSource(
        std::string(".global array@string plain\n.global array@string reversed\n.global int arr\n") +
        kCompareFunctions + ".function void main\n" + PushTexts("plain", {"b", "a", "B", "ab"}) +
        PushTexts("reversed", {"x", "y", "z"}) + R"(
    PUSHGLOBALPAGE
    PUSH gl:plain
    PUSH 0
    A_SORT
    ; f always 1: every element moves to the front
    PUSHGLOBALPAGE
    PUSH gl:reversed
    PUSH fn:always
    A_SORT
    RETURN
.main main
)"));
    ASSERT_TRUE(EndedNormally());
    // Upper case sorts first because B is byte 0x42 and a is 0x61; "a" comes before "ab" as its
    // prefix. Global(0) is the array's page number, and Texts follows each slot to a string page.
    EXPECT_EQ(Texts(Global(0)), (TextList{"B", "a", "ab", "b"}));
    EXPECT_EQ(Texts(Global(1)), (TextList{"z", "y", "x"}));
    // The copies handed to the function were released by it: the global page,
    // two arrays, seven texts.
    EXPECT_EQ(m_vm->GetPageManager().GetPageCount(), 10);
}

// U has a key, a float, a name and a tag telling the elements apart.
const char* kStructU = R"(
.struct U
.member int key
.member float weight
.member string name
.member int tag
.member array@int extra
.endstruct
; byKey(a, b): a.key > b.key; it is function 0
.function int byKey
    .param ref:struct:U a
    .param ref:struct:U b
    SH_LOCALREF lc:a
    PUSH mb:U.key
    REF
    SH_LOCALREF lc:b
    PUSH mb:U.key
    REF
    GT
    RETURN
; sameKey(a, b): a.key == b.key
.function int sameKey
    .param ref:struct:U a
    .param ref:struct:U b
    SH_LOCALREF lc:a
    PUSH mb:U.key
    REF
    SH_LOCALREF lc:b
    PUSH mb:U.key
    REF
    EQ
    RETURN
)";

// Four elements: keys 2 1 2 1, weights 2.5 -1 0.5 -3, names b a B ab, tags 0 1 2 3.
const char* kFillU = R"(
    PUSHGLOBALPAGE
    PUSH gl:list
    PUSH 4
    PUSH 1
    A_ALLOC
)";

// The first REF turns (list page, index) into the struct's page number. That page and the member's
// slot form the address ASSIGN writes to, with the value supplied by `push`. The final POP drops
// what ASSIGN leaves, keeping the stack level between calls.
std::string SetMember(int index, const char* member, const std::string& push) {
    return "    SH_GLOBALREF gl:list\n    PUSH " + std::to_string(index) + "\n    REF\n    PUSH mb:U." +
           member + "\n    " + push + "\n    ASSIGN\n    POP\n";
}

// A string member's slot holds the number of a string page, so a second REF is needed to reach it,
// and the string forms S_ASSIGN and S_POP take the place of ASSIGN and POP.
std::string SetName(int index, const char* text) {
    return "    SH_GLOBALREF gl:list\n    PUSH " + std::to_string(index) +
           "\n    REF\n    PUSH mb:U.name\n    REF\n    S_PUSH \"" + text + "\"\n    S_ASSIGN\n    S_POP\n";
}

std::string FillU() {
    const int keys[] = {2, 1, 2, 1};
    const char* weights[] = {"2.5", "-1.0", "0.5", "-3.0"};
    const char* names[] = {"b", "a", "B", "ab"};
    // The allocation has to come first, since each setter below goes through an existing element
    // of list.
    std::string code = kFillU;
    // The bound must match the length allocated in kFillU and the three tables above. The tag is
    // the element's starting index, so the tags read after a sort show where each element came
    // from.
    for (int i = 0; i < 4; ++i) {
        code += SetMember(i, "key", "PUSH " + std::to_string(keys[i]));
        code += SetMember(i, "weight", std::string("F_PUSH ") + weights[i]);
        code += SetMember(i, "tag", "PUSH " + std::to_string(i));
        code += SetName(i, names[i]);
    }
    return code;
}

struct MemberSortCase {
    const char* name;
    const char* code;  // after the list is filled
    // Expected tags in sorted order, that is, the starting index of each element.
    Ints tags;
};

// Keys 2 1 2 1 put tags 1 and 3 first, then 0 and 2, with equal keys staying in their starting
// order. Weights 2.5 -1 0.5 -3 give 3 1 2 0, and names b a B ab give 2 1 3 0 in byte order.
const MemberSortCase kStructSorts[] = {
    // Function 0 is byKey: a struct sort calls f also when it is 0.
    {"ThroughFunctionZero", "$list\nPUSH 0\nA_SORT", {1, 3, 0, 2}},
    {"ByIntMemberIsStable", "$list\nPUSH mb:U.key\nA_SORT_MEM", {1, 3, 0, 2}},
    {"ByFloatMember", "$list\nPUSH mb:U.weight\nA_SORT_MEM", {3, 1, 2, 0}},
    {"ByStringMember", "$list\nPUSH mb:U.name\nA_SORT_MEM", {2, 1, 3, 0}},
};

class StructSort : public ArrayFixture, public ::testing::WithParamInterface<MemberSortCase> {};

TEST_P(StructSort, Orders) {
    // kStructU must come before other function text, because the case that pushes 0 relies on
    // byKey being the first function in the script.
    ASSERT_TRUE(RunSource(std::string(".global array@struct:U list\n") + kStructU + ".function void main\n" +
                          FillU() + Expand(GetParam().code) + "\n    RETURN\n.main main\n"));
    ASSERT_TRUE(EndedNormally());
    // 3 is the slot of tag, after key, weight and name; a member added before tag would shift it.
    EXPECT_EQ(Members(Global(0), 3), GetParam().tags);
}

INSTANTIATE_TEST_SUITE_P(Scripts, StructSort, ::testing::ValuesIn(kStructSorts),
                         [](const auto& info) { return std::string(info.param.name); });

// A_FIND with the result in global `result`.
struct FindCase {
    const char* name;
    const char* code;
    // Index of the match in the whole array, not relative to the start position, or -1.
    std::int32_t expected;
};

// After the array address come the start, the limit, the value and the function. StructNotFound
// stops before index 1, which would have matched key 1, and a limit of 9 runs past the end of
// these arrays. -0.0 equals 0 although the bits differ, while NaN misses even an element with
// identical bits. In the two rows that give sameKey to strings or floats, a search with function 0
// would have found index 0, so -1 shows the function was used.
const FindCase kFinds[] = {
    {"StructThroughTheFunction", "$list\nPUSH 0\nPUSH 9\nSH_GLOBALREF gl:probe\nPUSH fn:sameKey\nA_FIND", 1},
    {"StructFromAStart", "$list\nPUSH 2\nPUSH 9\nSH_GLOBALREF gl:probe\nPUSH fn:sameKey\nA_FIND", 3},
    {"StructNotFound", "$list\nPUSH 0\nPUSH 1\nSH_GLOBALREF gl:probe\nPUSH fn:sameKey\nA_FIND", -1},
    {"String", "$names\nPUSH 1\nPUSH 9\nS_PUSH \"a\"\nPUSH 0\nA_FIND", 2},
    {"StringWithAFunction", "$names\nPUSH 0\nPUSH 9\nS_PUSH \"a\"\nPUSH fn:sameKey\nA_FIND", -1},
    {"StringInNothing", "$none\nPUSH 0\nPUSH 9\nS_PUSH \"a\"\nPUSH 0\nA_FIND", -1},
    {"FloatNegativeZero", "$weights\nPUSH 0\nPUSH 9\nF_PUSH -0.0\nPUSH 0\nA_FIND", 0},
    {"FloatNaNNeverMatches", "$weights\nPUSH 0\nPUSH 9\nPUSH 0x7FC00000\nPUSH 0\nA_FIND", -1},
    {"BoolOfANonZeroValue", "$flags\nPUSH 0\nPUSH 9\nPUSH 5\nPUSH 0\nA_FIND", 1},
    {"FloatWithAFunction", "$weights\nPUSH 0\nPUSH 9\nF_PUSH 0.0\nPUSH fn:sameKey\nA_FIND", -1},
};

class ArrayFind : public ArrayFixture, public ::testing::WithParamInterface<FindCase> {};

TEST_P(ArrayFind, FindsTheFirstMatch) {
    // The address of result is pushed before the search code, so the index left by A_FIND lies on
    // top of it and ASSIGN can store it. The probe gets key 1, which matches elements 1 and 3 of
    // list.
    ASSERT_TRUE(RunSource(std::string(R"(
.global array@struct:U list
.global struct:U probe
.global array@string names
.global array@string none
.global array@float weights
.global array@bool flags
.global int result
)") + kStructU + ".function void main\n" +
                          FillU() + PushTexts("names", {"a", "b", "a"}) +
                          FillGlobalArray("weights", {0, 0x7FC00000}) + FillGlobalArray("flags", {0, 1}) +
                          "    SH_GLOBALREF gl:probe\n    PUSH mb:U.key\n    PUSH 1\n    ASSIGN\n    POP\n" +
                          "    PUSHGLOBALPAGE\n    PUSH gl:result\n" + Expand(GetParam().code) +
                          "\n    ASSIGN\n    POP\n    RETURN\n.main main\n"));
    ASSERT_TRUE(EndedNormally());
    // result is the seventh global, so its slot is 6; a new .global line above it would move it.
    EXPECT_EQ(Global(6), GetParam().expected);
    // The struct value stays with its owner; a string value was a temporary.
    const kolm3vm::CPage* probe = Page(Global(1));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->m_kind, kolm3vm::PAGE_STRUCT);
    // The global page is 1. list takes 13: its array page plus a struct, a name and an extra page
    // for each of four elements. probe takes 3, names 4 with its three texts, and none, weights
    // and flags 1 each, for 24 in total.
    EXPECT_EQ(m_vm->GetPageManager().GetPageCount(), 24);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ArrayFind, ::testing::ValuesIn(kFinds),
                         [](const auto& info) { return std::string(info.param.name); });

struct CallErrorCase {
    const char* name;
    const char* code;
    // A fragment of the expected text; one row stops inside an opening bracket.
    const char* message;
};

// The script defines eleven functions and U has five members, so 99 and 40 name nothing. The code
// in the message follows the element type: 1 for int, 2 for float, 4 for struct. broken pops from
// an empty operand stack, so the error names POP rather than A_SORT.
const CallErrorCase kCallErrors[] = {
    {"IntSortWithNoSuchFunction", "$ints\nPUSH 99\nA_SORT", "比較関数呼び出しに失敗しました(code 1)"},
    {"FloatSortWithNoSuchFunction", "$floats\nPUSH 99\nA_SORT", "比較関数呼び出しに失敗しました(code 2)"},
    {"StructSortWithNoSuchFunction", "$list\nPUSH 99\nA_SORT", "比較関数呼び出しに失敗しました(code 4)"},
    {"StringSortWithNoSuchFunction", "$names\nPUSH 99\nA_SORT", "比較関数呼び出しに失敗しました"},
    {"StructFindWithNoSuchFunction", "$list\nPUSH 0\nPUSH 9\nSH_GLOBALREF gl:probe\nPUSH 99\nA_FIND",
     "【 A_FIND 】命令\n比較関数呼び出しに失敗しました"},
    {"SortByAnArrayMember", "$list\nPUSH mb:U.extra\nA_SORT_MEM", "配列メンバソート出来ない型【 14 】です"},
    {"SortByNoSuchMember", "$list\nPUSH 40\nA_SORT_MEM", "構造体ページ【 "},
    // The callee's own error is the only one shown.
    {"FunctionFailsInside", "$ints\nPUSH fn:broken\nA_SORT",
     "【 POP 】命令\nオペランドスタックに値がありません"},
};

class CompareCallError : public ArrayFixture, public ::testing::WithParamInterface<CallErrorCase> {};

TEST_P(CompareCallError, HaltsWithItsText) {
    // The arrays hold at least two elements because a shorter one would give a sort nothing to
    // compare, and the function would not be called. The values in floats are raw integer bits;
    // their order doesn't matter as the call fails.
    ASSERT_TRUE(RunSource(std::string(R"(
.global array@struct:U list
.global struct:U probe
.global array@string names
.global array@int ints
.global array@float floats
.global int arr
)") + kStructU + kCompareFunctions +
                          ".function void main\n" + FillU() + PushTexts("names", {"a", "b"}) +
                          FillGlobalArray("ints", {2, 1}) + FillGlobalArray("floats", {2, 1}) +
                          Expand(GetParam().code) + "\n    RETURN\n.main main\n"));
    EXPECT_TRUE(Shown(GetParam().message))
        << (m_recorder.RecordedTexts().empty() ? "" : m_recorder.RecordedTexts()[0]);
    // Exactly one text means that neither a second error from the calling instruction nor the
    // normal end message followed.
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
    EXPECT_TRUE(m_vm->IsHalted());
}

INSTANTIATE_TEST_SUITE_P(Scripts, CompareCallError, ::testing::ValuesIn(kCallErrors),
                         [](const auto& info) { return std::string(info.param.name); });

using vmtest::RunnerPath;

TEST(ArraySortScript, RunnerPrintsTheSortedElements) {
    vmtest::TempFolder folder;
    const std::string script = folder.File("sort.vxb");
    // The sorted elements are copied into three int globals so that the runner's listing of
    // globals shows them one per line.
    ASSERT_TRUE(testsupport::WriteHostFile(script, vmtest::Assemble(std::string(R"(
.global array@int arr
.global int first
.global int second
.global int third
)") + kCompareFunctions + ".function void main\n" + FillGlobalArray("arr", {3, -1, 2}) +
                                                                    R"(
    PUSHGLOBALPAGE
    PUSH gl:arr
    PUSH fn:greater
    A_SORT
    PUSHGLOBALPAGE
    PUSH gl:first
    SH_GLOBALREF gl:arr
    PUSH 0
    REF
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:second
    SH_GLOBALREF gl:arr
    PUSH 1
    REF
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:third
    SH_GLOBALREF gl:arr
    PUSH 2
    REF
    ASSIGN
    POP
    RETURN
.main main
)")));
    const std::string out = folder.File("out.txt");
    // Built by appending: g++ 12 warns falsely on "'" + std::string.
    std::string command = "'";
    // The quotes keep paths with spaces in one piece, and 2>&1 puts error output into the same
    // file, so a failed check can print it.
    command.append(RunnerPath()).append("' '").append(script).append("' >'").append(out).append("' 2>&1");
    const int status = std::system(command.c_str());
    // std::system returns a wait status, and WEXITSTATUS has a meaning only if the child exited by
    // itself rather than by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream stream(out);
    std::stringstream text;
    text << stream.rdbuf();
    const std::string printed = text.str();
    // Searching for the three lines as one string also checks that they follow each other
    // directly, in declaration order.
    EXPECT_NE(printed.find("[global] first = -1\n[global] second = 2\n[global] third = 3\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("[box] main関数の処理が終わりました"), std::string::npos) << printed;
}

}  // namespace
