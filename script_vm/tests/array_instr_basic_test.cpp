/*
 * Checks the array instructions by running small scripts and then reading the globals, pages and
 * error texts they leave behind. Tables of cases drive the short operations and the failures,
 * while longer scripts cover nested arrays, struct lifetimes, copies and string elements. Globals
 * are read by number, in the order a script declares them, so reordering a declaration means
 * changing the checks below it. Failing scripts must show a single error and leave the machine
 * halted.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "array_instr_test_support.h"

namespace {

using arraytest::ArrayFixture;
using arraytest::Expand;
using arraytest::FillGlobalArray;
using Ints = std::vector<std::int32_t>;

// One operation on the int array `arr` (global 0). `src` (global 1) holds
// 7 8 9; what the code pushes goes to `result` (global 2).
struct IntCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters and
    // digits.
    const char* name;
    Ints initial;  // empty: not allocated
    // A name such as $arr stands for the pair that array instructions take: the global page and
    // the variable's slot.
    const char* code;
    // Without a value, the code is taken to push nothing and runs without the assignment around
    // it.
    std::optional<std::int32_t> result;
    // An empty list and nullopt differ: erasing the only element leaves an allocated array of
    // length 0, while popping the only element frees the array.
    std::optional<Ints> expected;  // nullopt: not allocated
};

// Out-of-range positions are clipped rather than reported. Inserting 9 at index 10 of 1 2 3 uses
// the last index, 2, giving 1 2 9 3. Filling two elements from -1 reaches only element 0, so the
// count is 1. Copying five from -2 skips two places in source and target alike, so 7 8 9 land at 2
// to 4 and the count is 3. The copy within one array must give 1 1 2 3; a naive forward copy would
// repeat the 1. A search excludes its end, so 0 to 0 finds nothing.
const IntCase kIntCases[] = {
    {"PushBack", {1, 2, 3}, "$arr\nPUSH 4\nA_PUSHBACK", {}, Ints{1, 2, 3, 4}},
    {"PushBackAllocates", {}, "$arr\nPUSH 4\nA_PUSHBACK", {}, Ints{4}},
    {"PopBack", {1, 2, 3}, "$arr\nA_POPBACK", {}, Ints{1, 2}},
    {"PopBackOfTheLastFrees", {1}, "$arr\nA_POPBACK", {}, std::nullopt},
    {"PopBackOfNothing", {}, "$arr\nA_POPBACK", {}, std::nullopt},
    {"InsertNeverAfterTheLast", {1, 2, 3}, "$arr\nPUSH 10\nPUSH 9\nA_INSERT", {}, Ints{1, 2, 9, 3}},
    {"InsertAtANegativeIndex", {1, 2, 3}, "$arr\nPUSH -5\nPUSH 9\nA_INSERT", {}, Ints{9, 1, 2, 3}},
    {"InsertAllocates", {}, "$arr\nPUSH 3\nPUSH 9\nA_INSERT", {}, Ints{9}},
    {"Erase", {1, 2, 3}, "$arr\nPUSH 1\nA_ERASE", 1, Ints{1, 3}},
    {"EraseTheLast", {1, 2, 3}, "$arr\nPUSH 2\nA_ERASE", 1, Ints{1, 2}},
    {"EraseBeyondTheEnd", {1, 2, 3}, "$arr\nPUSH 3\nA_ERASE", 0, Ints{1, 2, 3}},
    {"EraseANegativeIndex", {1, 2, 3}, "$arr\nPUSH -1\nA_ERASE", 0, Ints{1, 2, 3}},
    {"EraseTheOnlyElement", {5}, "$arr\nPUSH 0\nA_ERASE", 1, Ints{}},
    {"EmptyAfterErasingAll", {5}, "$arr\nPUSH 0\nA_ERASE\nPOP\n$arr\nA_EMPTY", 1, Ints{}},
    {"InsertAfterErasingAll", {5}, "$arr\nPUSH 0\nA_ERASE\nPOP\n$arr\nPUSH 0\nPUSH 8\nA_INSERT", {}, Ints{8}},
    {"PopBackAfterErasingAll", {5}, "$arr\nPUSH 0\nA_ERASE\nPOP\n$arr\nA_POPBACK", {}, Ints{}},
    {"PushBackAfterErasingAll", {5}, "$arr\nPUSH 0\nA_ERASE\nPOP\n$arr\nPUSH 6\nA_PUSHBACK", {}, Ints{6}},
    {"EmptyOfNothing", {}, "$arr\nA_EMPTY", 1, std::nullopt},
    {"EmptyOfElements", {0}, "$arr\nA_EMPTY", 0, Ints{0}},
    {"Reverse", {1, 2, 3}, "$arr\nA_REVERSE", {}, Ints{3, 2, 1}},
    {"ReverseOfOne", {7}, "$arr\nA_REVERSE", {}, Ints{7}},
    {"ReallocGrows", {1, 2, 3}, "$arr\nPUSH 5\nPUSH 1\nA_REALLOC", {}, Ints{1, 2, 3, 0, 0}},
    {"ReallocShrinks", {1, 2, 3}, "$arr\nPUSH 1\nPUSH 1\nA_REALLOC", {}, Ints{1}},
    {"ReallocToZeroFrees", {1, 2, 3}, "$arr\nPUSH 0\nPUSH 1\nA_REALLOC", {}, std::nullopt},
    {"Free", {1, 2, 3}, "$arr\nA_FREE", {}, std::nullopt},
    {"FreeOfNothing", {}, "$arr\nA_FREE", {}, std::nullopt},
    {"Numof", {1, 2, 3}, "$arr\nPUSH 1\nA_NUMOF", 3, Ints{1, 2, 3}},
    {"NumofOfNothing", {}, "$arr\nPUSH 1\nA_NUMOF", 0, std::nullopt},
    {"FusedNumof", {1, 2, 3}, "SH_GLOBAL_A_NUMOF gl:arr", 3, Ints{1, 2, 3}},
    {"FusedNumofOfNothing", {}, "SH_GLOBAL_A_NUMOF gl:arr", 0, std::nullopt},
    {"FillIsClipped", {1, 2, 3}, "$arr\nPUSH 1\nPUSH 5\nPUSH 9\nA_FILL", 2, Ints{1, 9, 9}},
    {"FillFromANegativeStart", {1, 2, 3}, "$arr\nPUSH -1\nPUSH 2\nPUSH 9\nA_FILL", 1, Ints{9, 2, 3}},
    {"CopyWithinOneArray",
     {1, 2, 3, 4},
     "$arr\nPUSH 1\nSH_GLOBALREF gl:arr\nPUSH 0\nPUSH 3\nA_COPY",
     3,
     Ints{1, 1, 2, 3}},
    {"CopyFromANegativeStart",
     {0, 0, 0, 0, 0},
     "$arr\nPUSH 0\nSH_GLOBALREF gl:src\nPUSH -2\nPUSH 5\nA_COPY",
     3,
     Ints{0, 0, 7, 8, 9}},
    {"CopyIsClipped", {0, 0}, "$arr\nPUSH 0\nSH_GLOBALREF gl:src\nPUSH 0\nPUSH 5\nA_COPY", 2, Ints{7, 8}},
    {"Find", {5, 7, 5}, "$arr\nPUSH 1\nPUSH 10\nPUSH 5\nPUSH 0\nA_FIND", 2, Ints{5, 7, 5}},
    {"FindFromANegativeStart", {5, 7, 5}, "$arr\nPUSH -4\nPUSH 10\nPUSH 5\nPUSH 0\nA_FIND", 0, Ints{5, 7, 5}},
    {"FindBeforeTheStart", {5, 7, 5}, "$arr\nPUSH 0\nPUSH 0\nPUSH 5\nPUSH 0\nA_FIND", -1, Ints{5, 7, 5}},
    {"FindNothing", {5, 7, 5}, "$arr\nPUSH 0\nPUSH 3\nPUSH 6\nPUSH 0\nA_FIND", -1, Ints{5, 7, 5}},
    {"FindInNothing", {}, "$arr\nPUSH 0\nPUSH 3\nPUSH 6\nPUSH 0\nA_FIND", -1, std::nullopt},
    // A compare function has no use on an int array: not found, and the stack stays whole.
    {"FindWithACompareFunction",
     {5, 7, 5},
     "$arr\nPUSH 0\nPUSH 3\nPUSH 5\nPUSH 1\nA_FIND",
     -1,
     Ints{5, 7, 5}},
    {"Sort", {3, -1, 2}, "$arr\nPUSH 0\nA_SORT", {}, Ints{-1, 2, 3}},
    {"SortOfOne", {3}, "$arr\nPUSH 0\nA_SORT", {}, Ints{3}},
};

// Joins the script fixture with one row of the table, so that each row runs as a test of its own.
class IntArray : public ArrayFixture, public ::testing::WithParamInterface<IntCase> {};

TEST_P(IntArray, Operation) {
    const IntCase& c = GetParam();
    std::string code = Expand(c.code);
    // The page and slot of result go beneath the code's own operands, so the value it pushes lies
    // on top when ASSIGN runs. The POP then drops what ASSIGN leaves.
    if (c.result)
        code = "PUSHGLOBALPAGE\nPUSH gl:result\n" + code + "\nASSIGN\nPOP";
    // The declaration order fixes the numbers used below: arr is global 0, src 1 and result 2.
    // Both arrays are filled before the tested code runs.
    ASSERT_TRUE(
        RunSource(".global array@int arr\n.global array@int src\n.global int result\n"
                  ".function void main\n" +
                  FillGlobalArray("arr", c.initial) + FillGlobalArray("src", {7, 8, 9}) + code +
                  "\n    RETURN\n.main main\n"));
    // RunSource also returns true for a script that halts with an error, as the error tests
    // further down rely on, so a normal end needs its own check.
    ASSERT_TRUE(EndedNormally());
    // Compares optionals, so a freed array does not pass for an empty one.
    EXPECT_EQ(GlobalArray(0), c.expected);
    if (c.result) {
        EXPECT_EQ(Global(2), *c.result);
    }
    // The source array must come through unchanged, also in the cases that copy from it.
    EXPECT_EQ(GlobalArray(1), (Ints{7, 8, 9}));
}

// Names the tests after the rows, so a failure shows which operation broke.
INSTANTIATE_TEST_SUITE_P(Instructions, IntArray, ::testing::ValuesIn(kIntCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ArrayInstructions : public ArrayFixture {};

// Allocates two rows of three and asks for the length of both dimensions, then tries a first size
// of 0.
TEST_F(ArrayInstructions, AllocatesEveryDimension) {
    // The sizes are pushed from the outermost inwards, followed by how many there are: 2, 3, 2
    // means two sizes, 2 and 3. A_NUMOF takes the dimension to measure, counted from 1.
    ASSERT_TRUE(RunSource(R"(
.global array@int/2 grid
.global array@int none
.global int outer
.global int inner
.global int empty
.function void main
    PUSHGLOBALPAGE
    PUSH gl:grid
    PUSH 2
    PUSH 3
    PUSH 2
    A_ALLOC
    PUSHGLOBALPAGE
    PUSH gl:outer
    PUSHGLOBALPAGE
    PUSH gl:grid
    PUSH 1
    A_NUMOF
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:inner
    PUSHGLOBALPAGE
    PUSH gl:grid
    PUSH 2
    A_NUMOF
    ASSIGN
    POP
    ; a first size of 0 leaves the array unallocated
    PUSHGLOBALPAGE
    PUSH gl:none
    PUSH 0
    PUSH 4
    PUSH 2
    A_ALLOC
    PUSHGLOBALPAGE
    PUSH gl:empty
    PUSHGLOBALPAGE
    PUSH gl:none
    A_EMPTY
    ASSIGN
    POP
    RETURN
.main main
)"));
    ASSERT_TRUE(EndedNormally());
    // The outer length is 2, the inner one 3, and A_EMPTY answers 1 for the array that was never
    // allocated.
    EXPECT_EQ(Global(2), 2);
    EXPECT_EQ(Global(3), 3);
    EXPECT_EQ(Global(4), 1);
    const auto rows = GlobalArray(0);
    // Stops here if the array is missing, since the size check and the loop read through the
    // optional.
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    // The outer array's elements are page numbers; each must lead to a row of three zeros.
    for (std::int32_t row : *rows)
        EXPECT_EQ(Slots(row), (Ints{0, 0, 0}));
    // Being empty is not enough here: no page may have been allocated at all.
    EXPECT_EQ(GlobalArray(1), std::nullopt);
}

TEST_F(ArrayInstructions, AllocAgainFreesTheOldElements) {
    // Struct elements are made with their constructors and destroyed when the
    // array is allocated again or freed.
    ASSERT_TRUE(RunSource(R"(
.global array@struct:S items
.global int made
.global int destroyed
.struct S ctor=S@S dtor=S@~S
.member int value
.endstruct
.function void S@S
    PUSHGLOBALPAGE
    PUSH gl:made
    SH_GLOBALREF gl:made
    PUSH 1
    ADD
    ASSIGN
    POP
    RETURN
.function void S@~S
    PUSHGLOBALPAGE
    PUSH gl:destroyed
    SH_GLOBALREF gl:destroyed
    PUSH 1
    ADD
    ASSIGN
    POP
    RETURN
.function void main
    PUSHGLOBALPAGE
    PUSH gl:items
    PUSH 3
    PUSH 1
    A_ALLOC
    PUSHGLOBALPAGE
    PUSH gl:items
    PUSH 2
    PUSH 1
    A_ALLOC
    PUSHGLOBALPAGE
    PUSH gl:items
    A_FREE
    RETURN
.main main
)"));
    // The constructor and destructor each add 1 to a global, which makes the lifetimes countable
    // from outside.
    ASSERT_TRUE(EndedNormally());
    // Three elements from the first allocation and two from the second make 5.
    EXPECT_EQ(Global(1), 5);
    // The second allocation destroys the first three and A_FREE the remaining two, so this count
    // must equal the number made.
    EXPECT_EQ(Global(2), 5);
    EXPECT_EQ(GlobalArray(0), std::nullopt);
}

// Changes an element through the copy and checks that the original does not follow.
TEST_F(ArrayInstructions, ARefMakesAnIndependentCopy) {
    // The plain int global copy receives the page number that A_REF pushes. Element 0 is then
    // written through that number, with no array variable involved.
    ASSERT_TRUE(RunSource(std::string(".global array@int arr\n.global int copy\n.function void main\n") +
                          FillGlobalArray("arr", {4, 5}) + R"(
    PUSHGLOBALPAGE
    PUSH gl:copy
    SH_GLOBALREF gl:arr
    A_REF
    ASSIGN
    POP
    SH_GLOBALREF gl:copy
    PUSH 0
    PUSH 9
    ASSIGN
    POP
    RETURN
.main main
)"));
    ASSERT_TRUE(EndedNormally());
    // Different page numbers rule out a mere second reference to the same array.
    EXPECT_NE(Global(1), Global(0));
    // The 9 must appear in the copy alone; the original below keeps its 4.
    EXPECT_EQ(Slots(Global(1)), (Ints{9, 5}));
    EXPECT_EQ(GlobalArray(0), (Ints{4, 5}));
}

// The array holds the page it is given; A_FILL and the fused push copy texts.
TEST_F(ArrayInstructions, StringArraysOwnTheirElementPages) {
    // Two elements arrive as pushed texts and the third from the local word, which is changed
    // afterwards to show whether the array shares it. Both searches look for "b", which sits at
    // index 1: the one from 0 finds it, the one from 2 starts past it.
    ASSERT_TRUE(RunSource(R"(
.global array@string names
.global int found
.global int missing
.global string probe
.gset probe "b"
.function void main
    .local string word
    SH_LOCALREF lc:word
    S_PUSH "c"
    S_ASSIGN
    S_POP
    PUSHGLOBALPAGE
    PUSH gl:names
    S_PUSH "a"
    A_PUSHBACK
    PUSHGLOBALPAGE
    PUSH gl:names
    S_PUSH "b"
    A_PUSHBACK
    SH_GLOBAL_A_PUSHBACK_LOCCOPY gl:names lc:word
    ; names = a b c; find "b" from the global probe
    PUSHGLOBALPAGE
    PUSH gl:found
    PUSHGLOBALPAGE
    PUSH gl:names
    PUSH 0
    PUSH 9
    PUSHGLOBALPAGE
    PUSH gl:probe
    SH_SREF_A_FIND
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:missing
    PUSHGLOBALPAGE
    PUSH gl:names
    PUSH 2
    PUSH 9
    PUSHGLOBALPAGE
    PUSH gl:probe
    SH_SREF_A_FIND
    ASSIGN
    POP
    ; the word is copied, not shared
    SH_LOCALREF lc:word
    S_PUSH "changed"
    S_ASSIGN
    S_POP
    ; fill element 0 and 1 with "z"; the pushed text is released
    PUSHGLOBALPAGE
    PUSH gl:names
    PUSH 0
    PUSH 2
    S_PUSH "z"
    A_FILL
    POP
    RETURN
.main main
)"));
    ASSERT_TRUE(EndedNormally());
    // The fill covers elements 0 and 1. The third is still "c", although word became "changed"
    // after the push.
    EXPECT_EQ(Texts(Global(0)), (std::vector<std::string>{"z", "z", "c"}));
    // The index counts from the start of the array.
    EXPECT_EQ(Global(1), 1);
    // A search without a match gives -1, not 0, which is a valid index.
    EXPECT_EQ(Global(2), -1);
    // global page, the array, its three elements and the probe; the local
    // page and every temporary text went back.
    EXPECT_EQ(m_vm->GetPageManager().GetPageCount(), 6);
}

// The fused test jumps to yes when items has elements. That branch returns the element count, so
// two items give 2; the other returns 0.
const char* kStructT = R"(
.struct T
.member int key
.member array@int items
.endstruct
; t.HasItems(): 1 when items is not empty, with the fused test
.function int T@HasItems
    SH_IF_MEM_A_NOTEMPTY mb:T.items yes
    PUSH 0
    RETURN
yes:
    SH_MEM_A_NUMOF mb:T.items
    RETURN
)";

// Pushes struct elements from a temporary copy and twice from the same local, then calls a method
// before and after its array member is filled.
TEST_F(ArrayInstructions, StructArraysAssignFromTemporariesAndLocals) {
    // The order of steps decides the keys. The local item is copied from proto while the key is
    // still 0, and only then does proto get 4. The local is pushed once with 0 and again after its
    // key becomes 6.
    ASSERT_TRUE(RunSource(std::string(R"(
.global array@struct:T list
.global struct:T proto
.global int before
.global int after
)") + kStructT + R"(
.function void main
    .local struct:T item
    PUSHLOCALPAGE
    PUSH lc:item
    PUSHGLOBALPAGE
    PUSH gl:proto
    SR_REF st:T
    ASSIGN
    POP
    SH_GLOBALREF gl:proto
    PUSH mb:T.key
    PUSH 4
    ASSIGN
    POP
    ; a temporary copy of proto (key 4), pushed and released
    PUSHGLOBALPAGE
    PUSH gl:list
    PUSHGLOBALPAGE
    PUSH gl:proto
    SR_REF st:T
    A_PUSHBACK
    ; then the local (key 0) and again with key 6
    SH_GLOBAL_A_PUSHBACK_LOC gl:list lc:item
    SH_LOCALREF lc:item
    PUSH mb:T.key
    PUSH 6
    ASSIGN
    POP
    SH_GLOBAL_A_PUSHBACK_LOC gl:list lc:item
    ; the method sees an empty item list, then one of two
    PUSHGLOBALPAGE
    PUSH gl:before
    SH_GLOBALREF gl:proto
    CALLMETHOD fn:T@HasItems
    ASSIGN
    POP
    SH_GLOBALREF gl:proto
    PUSH mb:T.items
    PUSH 2
    PUSH 1
    A_ALLOC
    PUSHGLOBALPAGE
    PUSH gl:after
    SH_GLOBALREF gl:proto
    CALLMETHOD fn:T@HasItems
    ASSIGN
    POP
    RETURN
.main main
)"));
    ASSERT_TRUE(EndedNormally());
    // The middle 0 shows that setting the local's key to 6 did not reach the element pushed
    // before.
    EXPECT_EQ(Members(Global(0), 0), (Ints{4, 0, 6}));
    // Nothing has been allocated in items at the first call, so the method takes its 0 branch.
    EXPECT_EQ(Global(2), 0);
    // The second call comes after A_ALLOC has given items two elements.
    EXPECT_EQ(Global(3), 2);
    // Each element is a page of its own, not the temporary or the local.
    const Ints elements = GlobalArray(0).value_or(Ints{});
    // A missing array was turned into an empty list above; this stops the test before elements 1
    // and 2 are read.
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_NE(elements[1], elements[2]);
}

// A fused push from a local that names no page of the element's kind halts
// before the array grows.
struct FusedPushCase {
    const char* name;
    // One fused push, run as the last instruction before RETURN.
    const char* code;
    // May be just the start of the expected text.
    const char* message;
};

// The local x holds 999, a number the script chose, so those messages can be given in full. The
// other two rows use a real page of the wrong kind; its number is set at run time, so their text
// stops before it.
const FusedPushCase kFusedPushMissing[] = {
    {"StructFromNoPage", "SH_GLOBAL_A_PUSHBACK_LOC gl:objs lc:x",
     "【 SH_GLOBAL_A_PUSHBACK_LOC 】命令\n構造体ページ【 999 】の取得に失敗しました"},
    {"StructFromAText", "SH_GLOBAL_A_PUSHBACK_LOC gl:objs lc:word",
     "【 SH_GLOBAL_A_PUSHBACK_LOC 】命令\n構造体ページ【 "},
    {"TextFromNoPage", "SH_GLOBAL_A_PUSHBACK_LOCCOPY gl:strs lc:x",
     "【 SH_GLOBAL_A_PUSHBACK_LOCCOPY 】命令\n文字列ページ【 999 】の取得に失敗しました"},
    {"TextFromAStruct", "SH_GLOBAL_A_PUSHBACK_LOCCOPY gl:strs lc:obj",
     "【 SH_GLOBAL_A_PUSHBACK_LOCCOPY 】命令\n文字列ページ【 "},
};

// Runs each row against the same script, with the row's code added at the end.
class FusedPushMissing : public ArrayFixture, public ::testing::WithParamInterface<FusedPushCase> {};

TEST_P(FusedPushMissing, HaltsWithTheArrayUnchanged) {
    // Both arrays get one element first, so a push that grew the array before failing would show
    // as a length of 2.
    ASSERT_TRUE(RunSource(std::string(R"(
.struct S
.member int value
.endstruct
.global array@struct:S objs
.global array@string strs
.function void main
    .local int x
    .local string word
    .local struct:S obj
    SH_LOCALASSIGN lc:x 999
    PUSHGLOBALPAGE
    PUSH gl:objs
    PUSH 1
    PUSH 1
    A_ALLOC
    PUSHGLOBALPAGE
    PUSH gl:strs
    PUSH 1
    PUSH 1
    A_ALLOC
)") + GetParam().code + "\n    RETURN\n.main main\n"));
    // Checked with ASSERT because the next line prints the first recorded text.
    ASSERT_EQ(m_recorder.RecordedTexts().size(), 1u);
    EXPECT_TRUE(Shown(GetParam().message)) << m_recorder.RecordedTexts()[0];
    EXPECT_TRUE(m_vm->IsHalted());
    // Both arrays are checked whichever one the row pushes to. A freed array would count as length
    // 0 and fail as well.
    for (std::int32_t global : {0, 1})
        EXPECT_EQ(GlobalArray(global).value_or(Ints{}).size(), 1u) << "global " << global;
}

INSTANTIATE_TEST_SUITE_P(Locals, FusedPushMissing, ::testing::ValuesIn(kFusedPushMissing),
                         [](const auto& info) { return std::string(info.param.name); });

// Each script halts with one error box naming what went wrong.
using vmtest::ErrorCase;

// The rows share the script in the test below. Slot 40 lies beyond its six globals, and the global
// page is page 0, hence "Page = 0, Index = 40". A pushed 0, or the untouched local x, therefore
// names a page that exists but is neither an array nor a text. The member instructions fail at
// slot 0 because main is no method and has no struct page.
const ErrorCase kArrayErrors[] = {
    {"ReallocOfTwoDimensions", "$arr\nPUSH 3\nPUSH 2\nA_REALLOC",
     "この命令は一次元のみ使用可能です【 A_REALLOC 】"},
    {"AllocOutsideThePage", "PUSHGLOBALPAGE\nPUSH 40\nPUSH 1\nPUSH 1\nA_ALLOC",
     "【 A_ALLOC 】命令\n配列ページ番号の取得に失敗しました\nPage = 0, Index = 40"},
    {"FreeOutsideThePage", "PUSHGLOBALPAGE\nPUSH 40\nA_FREE",
     "【 A_FREE 】命令\n配列ページ番号の取得に失敗しました\nPage = 0, Index = 40"},
    {"NumofOfANullArray", "PUSHLOCALPAGE\nPUSH lc:r\nPUSH 1\nA_NUMOF",
     "【 A_NUMOF 】命令\nNULL配列オブジェクトに対してNumof関数が呼ばれました"},
    {"NumofOfAMissingDimension", "$grid\nPUSH 3\nA_NUMOF", "【 A_NUMOF 】命令\n配列要素の取得に失敗しました"},
    {"EmptyOfAnIntVariable", "$n\nA_EMPTY", "【 A_EMPTY 】命令\n関数ページの取得に失敗２"},
    {"SortOfABoolArray", "$flags\nPUSH 0\nA_SORT", "配列ソート出来ない型【 50 】です"},
    {"FindInAFunctypeArray", "$fns\nPUSH 0\nPUSH 1\nPUSH 0\nPUSH 0\nA_FIND",
     "配列検索出来ない型【 30 】です"},
    {"SortByMemberOfAnIntArray", "$arr\nPUSH 0\nA_SORT_MEM", "配列メンバソート出来ない型【 14 】です"},
    {"EraseOnNoPage", "PUSH 999\nPUSH 0\nPUSH 0\nA_ERASE", "【 A_ERASE 】命令\nページの取得に失敗１"},
    {"EraseOutsideThePage", "PUSHGLOBALPAGE\nPUSH 40\nPUSH 0\nA_ERASE",
     "【 A_ERASE 】命令\n配列ページ番号の取得に失敗１"},
    {"ReverseOfAnIntVariable", "$n\nA_REVERSE", "【 A_REVERSE 】命令\n配列ページの取得に失敗しました"},
    {"InsertIntoTwoDimensions", "$grid\nPUSH 0\nPUSH 1\nA_INSERT",
     "【 A_INSERT 】命令\nメモリサイズ変更に失敗しました"},
    {"FillOfTwoDimensions", "$grid\nPUSH 0\nPUSH 2\nPUSH 5\nA_FILL",
     "配列のＦＩＬＬに失敗：命令コード【 A_FILL 】"},
    {"PushBackOntoTwoDimensions", "$grid\nPUSH 5\nA_PUSHBACK",
     "配列ページの確保に失敗：命令コード【 A_PUSHBACK 】"},
    {"CopyFromNoArray", "$arr\nPUSH 0\nPUSH 999\nPUSH 0\nPUSH 1\nA_COPY",
     "配列ページの取得に失敗３：命令コード【 A_COPY 】"},
    {"RefOfNoArray", "PUSH 0\nA_REF", "配列一時オブジェクトの作成に失敗しました"},
    // The fused forms check their slots and pages.
    {"FusedNumofOutsideThePage", "SH_GLOBAL_A_NUMOF 40",
     "【 SH_GLOBAL_A_NUMOF 】命令\nページ範囲外の変数【 40 】"},
    {"FusedNumofOfAnIntVariable", "SH_GLOBAL_A_NUMOF gl:n",
     "【 SH_GLOBAL_A_NUMOF 】命令\n配列ページの取得に失敗しました"},
    {"FusedMemberNumofOutsideAMethod", "SH_MEM_A_NUMOF 0",
     "【 SH_MEM_A_NUMOF 】命令\nページ範囲外の変数【 0 】"},
    {"FusedIfNotEmptyOutsideAMethod", "SH_IF_MEM_A_NOTEMPTY 0 0",
     "【 SH_IF_MEM_A_NOTEMPTY 】命令\nページ範囲外の変数【 0 】"},
    {"FusedPushOfAStructOntoInts", "SH_GLOBAL_A_PUSHBACK_LOC gl:arr lc:x",
     "【 SH_GLOBAL_A_PUSHBACK_LOC 】命令\n配列ページの取得に失敗しました"},
    {"FusedPushFromOutsideTheLocals", "SH_LOC_A_PUSHBACK_LOC lc:items 30",
     "【 SH_LOC_A_PUSHBACK_LOC 】命令\nページ範囲外の変数【 30 】"},
    {"FusedPushOfAnIntAsAText", "SH_GLOBAL_A_PUSHBACK_LOCCOPY gl:strs lc:x",
     "【 SH_GLOBAL_A_PUSHBACK_LOCCOPY 】命令\n文字列ページ【 0 】の取得に失敗しました"},
    {"FusedFindOutsideThePage", "$strs\nPUSH 0\nPUSH 9\nPUSHGLOBALPAGE\nPUSH 40\nSH_SREF_A_FIND",
     "【 SH_SREF_A_FIND 】命令\nページ範囲外の変数【 40 】"},
    {"FusedFindInInts", "$arr\nPUSH 0\nPUSH 9\n$strs\nSH_SREF_A_FIND",
     "【 SH_SREF_A_FIND 】命令\n配列ページの取得に失敗しました"},
};

// Pairs the fixture with a row of code and its expected message.
class ArrayError : public ArrayFixture, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ArrayError, HaltsWithItsText) {
    // Only grid and arr are filled. The bool and functype arrays stay unallocated, so their sort
    // and search rows show that the element type alone is enough for the error. The local r is
    // never assigned, which makes it the null array of one row.
    ASSERT_TRUE(RunSource(R"(
.global int n
.global array@int arr
.global array@int/2 grid
.global array@bool flags
.global array@functype fns
.global array@string strs
.struct S
.member int value
.endstruct
.function void main
    .local ref:array@int r
    .local int x
    .local array@struct:S items
    PUSHGLOBALPAGE
    PUSH gl:grid
    PUSH 2
    PUSH 2
    PUSH 2
    A_ALLOC
)" + FillGlobalArray("arr", {1, 2}) +
                          Expand(GetParam().code) + "\n    RETURN\n.main main\n"));
    // With no recorded text there is nothing to index, so the failure output falls back to an
    // empty string.
    EXPECT_TRUE(Shown(GetParam().message))
        << (m_recorder.RecordedTexts().empty() ? "" : m_recorder.RecordedTexts()[0]);
    // A single text shows that the script did not run on and report follow-up errors.
    EXPECT_EQ(m_recorder.RecordedTexts().size(), 1u);
    EXPECT_TRUE(m_vm->IsHalted());
}

// Each row becomes a test under its own name, which helps to tell the many similar messages apart.
INSTANTIATE_TEST_SUITE_P(Scripts, ArrayError, ::testing::ValuesIn(kArrayErrors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
