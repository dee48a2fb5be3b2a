/*
 * Tests array and struct pages by calling the page manager directly, without running the script's
 * main. The fixture starts a script with one struct, Item, whose constructor and destructor add 1
 * to globals 0 and 1, so tests can count both. Pages refer to each other by number: a slot of a
 * text, struct or nested array holds the number of another page, and the helpers follow these
 * numbers. SetUp records the page count once the script has started, and many tests release what
 * they made and compare with that count to expose a leaked page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_vm/heap/page_manager.h"
#include "script_vm/script/script_types.h"
#include "vm_test_support.h"

namespace arraypagetest {
namespace {

using kolm3vm::CPage;
using kolm3vm::CPageManager;
using namespace kolm3vm;  // type codes

// Array pages need the loaded script for struct elements and the machine for
// their constructors and destructors, which count in globals made and gone.
class ArrayPages : public vmtest::VmFixture {
protected:
    // Run is not called, so main does not execute; the machine is needed because allocating and
    // releasing objects calls Item's constructor and destructor through it. Item's slots follow
    // the member order: value 0, name 1, grid 2.
    void SetUp() override {
        ASSERT_TRUE(StartSource(R"(
.global int made
.global int gone
.struct Item ctor=Item@Item dtor=Item@~Item
.member int value
.member string name
.member array@int/5 grid
.endstruct
.function void Item@Item
    PUSHGLOBALPAGE
    PUSH gl:made
    SH_GLOBALREF gl:made
    PUSH 1
    ADD
    ASSIGN
    POP
    RETURN
.function void Item@~Item
    PUSHGLOBALPAGE
    PUSH gl:gone
    SH_GLOBALREF gl:gone
    PUSH 1
    ADD
    ASSIGN
    POP
    RETURN
.function void main
    RETURN
.main main
)"));
        // Both numbers are taken after the start: Global() reads the counters through the page
        // number, and the baseline then already includes the globals' page.
        m_globalPage = m_vm->GetGlobalPageNumber();
        m_baseline = Pages().GetPageCount();
    }
    // Applies to each test of the fixture: a refused call has to return false without halting the
    // machine, and a halt inside a constructor or destructor shows its first box.
    void TearDown() override {
        EXPECT_FALSE(m_vm->IsHalted())
            << (m_recorder.RecordedTexts().empty() ? "" : m_recorder.RecordedTexts()[0]);
        VmFixture::TearDown();
    }

    CPageManager& Pages() { return m_vm->GetPageManager(); }
    CPage* At(std::int32_t number) { return Pages().GetPage(number); }
    // Passes struct 0, Item, for TYPE_ARRAY_STRUCT and -1 for the other types. A reference array
    // of structs gets -1 here too, which is why RangeTypes makes its arrays itself.
    std::int32_t NewArray(std::int32_t type) {
        return Pages().NewArrayPage(type, type == TYPE_ARRAY_STRUCT ? 0 : -1);
    }
    std::int32_t Slot(std::int32_t page, std::int32_t slot) {
        // A failed read returns -99, a value no test expects, and the test goes on.
        std::int32_t value = -99;
        EXPECT_TRUE(Pages().GetSlot(page, slot, value)) << page << ":" << slot;
        return value;
    }
    std::vector<std::int32_t> Values(std::int32_t page) {
        std::vector<std::int32_t> values;
        for (std::int32_t i = 0; i < At(page)->GetCount(); ++i)
            values.push_back(Slot(page, i));
        return values;
    }
    // A one-dimensional array of the values (int) or texts (string).
    std::int32_t IntArray(const std::vector<std::int32_t>& values, std::int32_t type = TYPE_ARRAY_INT) {
        const std::int32_t number = NewArray(type);
        const std::int32_t size = static_cast<std::int32_t>(values.size());
        // EXPECT and not ASSERT: GoogleTest's ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(At(number)->Alloc(1, &size, true));
        for (std::int32_t i = 0; i < size; ++i)
            At(number)->SetInt(i, values[static_cast<std::size_t>(i)]);
        return number;
    }
    std::int32_t TextArray(const std::vector<std::string>& texts) {
        const std::int32_t number = NewArray(TYPE_ARRAY_STRING);
        const std::int32_t size = static_cast<std::int32_t>(texts.size());
        EXPECT_TRUE(At(number)->Alloc(1, &size, true));
        // Alloc has already put an empty string page in each slot, so the text is written into
        // that page and the slot stays as it is.
        for (std::int32_t i = 0; i < size; ++i)
            EXPECT_TRUE(At(Slot(number, i))->SetString(texts[static_cast<std::size_t>(i)].c_str()));
        return number;
    }
    std::vector<std::string> Texts(std::int32_t page) {
        std::vector<std::string> texts;
        for (std::int32_t i = 0; i < At(page)->GetCount(); ++i)
            texts.push_back(At(Slot(page, i))->GetText());
        return texts;
    }
    void Release(std::int32_t number) { ASSERT_TRUE(Pages().DeletePage(number)); }
    void ExpectBaseline() { EXPECT_EQ(Pages().GetPageCount(), m_baseline); }

    std::int32_t m_baseline = 0;
};

TEST_F(ArrayPages, RankTwoMakesALevelOfSubArrays) {
    const std::int32_t array = NewArray(TYPE_ARRAY_INT);
    const std::int32_t sizes[] = {3, 2};  // innermost first
    ASSERT_TRUE(At(array)->Alloc(2, sizes, true));
    ASSERT_EQ(At(array)->GetCount(), 2);
    for (std::int32_t i = 0; i < 2; ++i) {
        const CPage* sub = At(Slot(array, i));
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->GetCount(), 3);
        EXPECT_EQ(sub->GetElementType(), TYPE_INT);
    }
    // The outer level keeps the array type, because its slots name arrays; TYPE_INT appears one
    // level down.
    EXPECT_EQ(At(array)->GetElementType(), TYPE_ARRAY_INT);
    std::int32_t size = 0;
    // GetDimSize counts levels from 1 at the outermost, the reverse of the order in sizes: level 1
    // is sizes[1] = 2 and level 2 is sizes[0] = 3. Levels 0 and 3 lie outside the rank and are
    // refused.
    ASSERT_TRUE(At(array)->GetDimSize(1, size));
    EXPECT_EQ(size, 2);
    ASSERT_TRUE(At(array)->GetDimSize(2, size));
    EXPECT_EQ(size, 3);
    EXPECT_FALSE(At(array)->GetDimSize(3, size));
    EXPECT_FALSE(At(array)->GetDimSize(0, size));
    Release(array);
    ExpectBaseline();
}

TEST_F(ArrayPages, AnOutermostSizeOfZeroLeavesTheArrayUnallocated) {
    const std::int32_t array = NewArray(TYPE_ARRAY_INT);
    EXPECT_EQ(At(array)->GetElementType(), TYPE_ARRAY_INT);  // never allocated
    const std::int32_t sizes[] = {3, 0};
    ASSERT_TRUE(At(array)->Alloc(2, sizes, true));
    // Alloc reports success although it made nothing, so callers cannot take true to mean that
    // there are elements.
    EXPECT_FALSE(At(array)->m_allocated);
    EXPECT_EQ(At(array)->GetCount(), 0);
    std::int32_t size = -1;
    ASSERT_TRUE(At(array)->GetDimSize(1, size));
    EXPECT_EQ(size, 0);
    Release(array);
    ExpectBaseline();
}

// Every element type at ranks 1 to 6: allocation, deep copy and release. The
// copy has the same shape and contents and owns pages of its own.
class ArrayShapes : public ArrayPages,
                    public ::testing::WithParamInterface<std::tuple<std::int32_t, std::int32_t>> {};

TEST_P(ArrayShapes, AllocateCopyAndRelease) {
    const auto [type, rank] = GetParam();
    // A rank takes the first entries, innermost first: rank 3 uses {2, 3, 1}, an outer level of
    // one slot, then three, then two elements. The first entry has to stay at 2 or more, as the
    // test marks element 1 of the innermost level, and no entry may be 0, as it walks down through
    // slot 0.
    const std::int32_t allSizes[] = {2, 3, 1, 2, 2, 1};
    const std::vector<std::int32_t> sizes(allSizes, allSizes + rank);
    const std::int32_t array = NewArray(type);
    ASSERT_TRUE(At(array)->Alloc(rank, sizes.data(), true));
    std::vector<std::int32_t> dims;
    ASSERT_TRUE(At(array)->GetDims(dims));
    EXPECT_EQ(dims, sizes);
    for (std::int32_t level = 1; level <= rank; ++level) {
        std::int32_t size = 0;
        ASSERT_TRUE(At(array)->GetDimSize(level, size));
        EXPECT_EQ(size, sizes[static_cast<std::size_t>(rank - level)]) << level;
    }
    // The innermost level along slot 0 of every level above.
    std::int32_t inner = array;
    for (std::int32_t level = 1; level < rank; ++level)
        inner = Slot(inner, 0);
    ASSERT_EQ(At(inner)->m_subDimensions, 0);
    ASSERT_EQ(At(inner)->GetCount(), sizes[0]);
    // Marks element 1 in the place where its type keeps its content: the string page, the object's
    // first member, or the slot itself.
    if (type == TYPE_ARRAY_STRING)
        ASSERT_TRUE(At(Slot(inner, 1))->SetString("second"));
    else if (type == TYPE_ARRAY_STRUCT)
        ASSERT_TRUE(Pages().SetSlot(Slot(inner, 1), 0, 77));
    else
        ASSERT_TRUE(At(inner)->SetInt(1, 77));
    const std::int32_t made = Global(0);

    std::int32_t copy = -1;
    ASSERT_TRUE(Pages().CreateArrayCopy(array, copy));
    std::vector<std::int32_t> copyDims;
    ASSERT_TRUE(At(copy)->GetDims(copyDims));
    EXPECT_EQ(copyDims, sizes);
    // Walks both arrays down in step; a page shared between them would mean that releasing one
    // array also frees part of the other.
    std::int32_t copiedInner = copy;
    std::int32_t originalLevel = array;
    for (std::int32_t level = 1; level < rank; ++level) {
        copiedInner = Slot(copiedInner, 0);
        originalLevel = Slot(originalLevel, 0);
        EXPECT_NE(copiedInner, originalLevel) << "level " << level;
    }
    // Content is compared through separate pages for texts and objects and by slot for plain
    // values; a delegate array is checked for shape and page count alone.
    if (type == TYPE_ARRAY_STRING) {
        EXPECT_NE(Slot(copiedInner, 1), Slot(inner, 1));
        EXPECT_STREQ(At(Slot(copiedInner, 1))->GetText(), "second");
    } else if (type == TYPE_ARRAY_STRUCT) {
        EXPECT_NE(Slot(copiedInner, 1), Slot(inner, 1));
        EXPECT_EQ(Slot(Slot(copiedInner, 1), 0), 77);
        EXPECT_EQ(Global(0), made);  // copies are not constructed
    } else if (type != TYPE_ARRAY_DELEGATE) {
        EXPECT_EQ(Slot(copiedInner, 1), 77);
    }
    // The copy goes first, so the release of the source would run into any page the copy had
    // wrongly shared.
    Release(copy);
    Release(array);
    ExpectBaseline();
    // Every element made, constructed or copied, was destroyed once.
    EXPECT_EQ(Global(1), type == TYPE_ARRAY_STRUCT ? 2 * made : 0);
    if (type == TYPE_ARRAY_STRUCT) {
        std::int32_t elements = 1;
        for (std::int32_t size : sizes)
            elements *= size;
        EXPECT_EQ(made, elements);
    }
}

// Seven types by six ranks give 42 tests. Range stops before 7, and allSizes has six entries, so a
// higher rank needs a longer table too.
INSTANTIATE_TEST_SUITE_P(TypesAndRanks, ArrayShapes,
                         ::testing::Combine(::testing::Values(TYPE_ARRAY_INT, TYPE_ARRAY_FLOAT,
                                                              TYPE_ARRAY_STRING, TYPE_ARRAY_STRUCT,
                                                              TYPE_ARRAY_FUNCTYPE, TYPE_ARRAY_BOOL,
                                                              TYPE_ARRAY_DELEGATE),
                                            ::testing::Range(1, 7)),
                         [](const auto& info) {
                             return "Type" + std::to_string(std::get<0>(info.param)) + "Rank" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Ranks are bounded by memory only: every walk over the levels keeps its own list.
TEST_F(ArrayPages, AVeryDeepArrayIsMadeCopiedAndReleased) {
    // Deep enough that a walk recursing once per level would risk the native stack.
    constexpr std::int32_t kRank = 5000;
    std::vector<std::int32_t> sizes(kRank, 1);
    sizes[0] = 2;
    const std::int32_t array = NewArray(TYPE_ARRAY_STRING);
    ASSERT_TRUE(At(array)->Alloc(kRank, sizes.data(), true));
    std::vector<std::int32_t> dims;
    ASSERT_TRUE(At(array)->GetDims(dims));
    EXPECT_EQ(dims, sizes);
    std::int32_t copy = -1;
    ASSERT_TRUE(Pages().CreateArrayCopy(array, copy));
    // Each array is 5000 array pages, one per level since the outer sizes are 1, plus 2 string
    // pages for the innermost elements: 5002, and 10004 for both.
    EXPECT_EQ(Pages().GetPageCount(), m_baseline + 2 * (kRank + 2));
    Release(copy);
    Release(array);
    ExpectBaseline();
}

TEST_F(ArrayPages, ReallocKeepsTheFirstElements) {
    const std::int32_t array = TextArray({"a", "b"});
    ASSERT_TRUE(At(array)->Realloc(4));
    EXPECT_EQ(Texts(array), (std::vector<std::string>{"a", "b", "", ""}));
    // Five pages: the array and its four strings. After the shrink to 1, two pages remain.
    EXPECT_EQ(Pages().GetPageCount(), m_baseline + 5);
    ASSERT_TRUE(At(array)->Realloc(1));
    EXPECT_EQ(Texts(array), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Pages().GetPageCount(), m_baseline + 2);
    ASSERT_TRUE(At(array)->Realloc(0));
    EXPECT_FALSE(At(array)->m_allocated);
    EXPECT_TRUE(At(array)->Realloc(0));
    Release(array);
    ExpectBaseline();
}

TEST_F(ArrayPages, ReallocOfStructsConstructsAndDestroys) {
    const std::int32_t array = NewArray(TYPE_ARRAY_STRUCT);
    ASSERT_TRUE(At(array)->Realloc(2));  // unallocated: allocated with constructors
    EXPECT_EQ(Global(0), 2);
    ASSERT_TRUE(At(array)->Realloc(3));
    // Growing from 2 to 3 constructs one object, so the first two were kept and not rebuilt.
    EXPECT_EQ(Global(0), 3);
    ASSERT_TRUE(At(array)->Realloc(1));
    EXPECT_EQ(Global(1), 2);
    EXPECT_FALSE(At(array)->Realloc(-1));  // freed, then refused
    // The refused size has already cost the last object, 2 + 1 = 3 destroyed, so a caller must not
    // count on the old contents after a false result.
    EXPECT_EQ(Global(1), 3);
    Release(array);
    ExpectBaseline();
}

TEST_F(ArrayPages, ReallocGrowsValueAndDelegateArrays) {
    const std::int32_t numbers = IntArray({5});
    ASSERT_TRUE(At(numbers)->Realloc(3));
    EXPECT_EQ(Values(numbers), (std::vector<std::int32_t>{5, 0, 0}));
    const std::int32_t delegates = NewArray(TYPE_ARRAY_DELEGATE);
    ASSERT_TRUE(At(delegates)->AllocOne());
    ASSERT_TRUE(At(delegates)->Grow(3));
    // Slot 2 was added by Grow, which has to give new delegate elements pages of their own and not
    // leave them empty.
    EXPECT_EQ(At(Slot(delegates, 2))->m_kind, PAGE_DELEGATE);
    // Arrays of references to values cannot grow.
    const std::int32_t references = IntArray({1}, TYPE_REF_ARRAY_INT);
    EXPECT_FALSE(At(references)->Grow(2));
    EXPECT_FALSE(At(numbers)->Shrink(-1));
}

// Resizing a level above the innermost would drop or invent sub-array pages.
TEST_F(ArrayPages, ReallocRefusesALevelWithSubArrays) {
    const std::int32_t array = NewArray(TYPE_ARRAY_INT);
    const std::int32_t sizes[] = {2, 2};
    ASSERT_TRUE(At(array)->Alloc(2, sizes, true));
    // Three pages above the baseline: the array and two sub-arrays. Both refusals below must leave
    // this number unchanged.
    const std::int32_t pages = Pages().GetPageCount();
    EXPECT_FALSE(At(array)->Realloc(3));
    EXPECT_FALSE(At(array)->Realloc(1));
    EXPECT_EQ(At(array)->GetCount(), 2);
    EXPECT_EQ(Pages().GetPageCount(), pages);
    // Freeing the whole array is still a resize to 0.
    ASSERT_TRUE(At(array)->Realloc(0));
    EXPECT_FALSE(At(array)->m_allocated);
    EXPECT_EQ(Pages().GetPageCount(), m_baseline + 1);
    Release(array);
    ExpectBaseline();
}

TEST_F(ArrayPages, AllocOneAndReleaseElementAt) {
    const std::int32_t array = NewArray(TYPE_ARRAY_STRUCT);
    ASSERT_TRUE(At(array)->AllocOne());
    EXPECT_EQ(At(array)->GetCount(), 1);
    EXPECT_EQ(Global(0), 1);
    EXPECT_FALSE(At(array)->AllocOne());
    EXPECT_FALSE(At(array)->ReleaseElementAt(1));
    ASSERT_TRUE(At(array)->ReleaseElementAt(0));
    // The -1 marks the object as gone, so the release of the array below has nothing left to
    // destroy in this slot.
    EXPECT_EQ(Slot(array, 0), -1);
    EXPECT_EQ(Global(1), 1);
    const std::int32_t numbers = IntArray({4});
    // A plain value owns no page, so the call succeeds and leaves the 4 in place.
    ASSERT_TRUE(At(numbers)->ReleaseElementAt(0));
    EXPECT_EQ(Slot(numbers, 0), 4);
    Release(array);
    Release(numbers);
    ExpectBaseline();
}

TEST_F(ArrayPages, CopyRangeClipsAndOverlaps) {
    const std::int32_t array = IntArray({1, 2, 3, 4});
    std::int32_t copied = -1;
    // Arguments are target, its start, source, its start and the count. Slots 0 to 2 go to 1 to 3;
    // copying upwards in place would smear the first value and give 1, 1, 1, 1. The second call
    // moves the values back down, where the opposite order would do the harm.
    ASSERT_TRUE(Pages().CopyRange(array, 1, array, 0, 3, copied));
    EXPECT_EQ(copied, 3);
    EXPECT_EQ(Values(array), (std::vector<std::int32_t>{1, 1, 2, 3}));
    ASSERT_TRUE(Pages().CopyRange(array, 0, array, 1, 3, copied));
    EXPECT_EQ(Values(array), (std::vector<std::int32_t>{1, 2, 3, 3}));

    const std::int32_t source = IntArray({10, 11, 12, 13, 14});
    const std::int32_t target = IntArray({0, 0, 0, 0, 0, 0});
    // A negative start drops elements from the front and moves both starts: -2 becomes 0, target 1
    // becomes 3, and 5 elements become 3.
    ASSERT_TRUE(Pages().CopyRange(target, 1, source, -2, 5, copied));
    EXPECT_EQ(copied, 3);
    EXPECT_EQ(Values(target), (std::vector<std::int32_t>{0, 0, 0, 10, 11, 12}));
    // Here 4 elements fall away before the target, so source 4 meets target 0; the source then
    // ends after one element, the 14.
    ASSERT_TRUE(Pages().CopyRange(target, -4, source, 0, 6, copied));
    EXPECT_EQ(copied, 1);
    EXPECT_EQ(Values(target), (std::vector<std::int32_t>{14, 0, 0, 10, 11, 12}));
    ASSERT_TRUE(Pages().CopyRange(target, 5, source, 0, 9, copied));
    EXPECT_EQ(copied, 1);
    // Starts and counts at the 32-bit limits: a start plus its count does not fit in 32 bits here,
    // and the clipping must not wrap round into a valid range. In the second call, dropping 2^31
    // elements before the target uses up the whole count of 2^31 - 1.
    ASSERT_TRUE(Pages().CopyRange(target, 0, source, 0x7FFFFFFF, 0x7FFFFFFF, copied));
    EXPECT_EQ(copied, 0);
    ASSERT_TRUE(Pages().CopyRange(target, 0x80000000, source, 0, 0x7FFFFFFF, copied));
    EXPECT_EQ(copied, 0);
}

TEST_F(ArrayPages, CopyRangeCopiesTextsAndObjects) {
    const std::int32_t source = TextArray({"x", "y"});
    const std::int32_t target = TextArray({"a", "b", "c"});
    std::int32_t copied = 0;
    ASSERT_TRUE(Pages().CopyRange(target, 1, source, 0, 2, copied));
    EXPECT_EQ(Texts(target), (std::vector<std::string>{"a", "x", "y"}));

    const std::int32_t objects = NewArray(TYPE_ARRAY_STRUCT);
    const std::int32_t three = 3;
    ASSERT_TRUE(At(objects)->Alloc(1, &three, true));
    ASSERT_TRUE(Pages().SetSlot(Slot(objects, 0), 0, 9));
    ASSERT_TRUE(At(Slot(Slot(objects, 0), 1))->SetString("first"));
    // Overlapping forwards, the copy runs from the last element back:
    // element 2 takes element 1 as it was, element 1 takes element 0.
    ASSERT_TRUE(Pages().CopyRange(objects, 1, objects, 0, 2, copied));
    EXPECT_EQ(copied, 2);
    EXPECT_EQ(Slot(Slot(objects, 1), 0), 9);
    EXPECT_STREQ(At(Slot(Slot(objects, 1), 1))->GetText(), "first");
    EXPECT_EQ(Slot(Slot(objects, 2), 0), 0);
    EXPECT_STREQ(At(Slot(Slot(objects, 2), 1))->GetText(), "");
    // The content was copied between the object pages; the slots were not made to name the same
    // page.
    EXPECT_NE(Slot(objects, 1), Slot(objects, 0));
    // Onto itself an object stays as it was.
    ASSERT_TRUE(Pages().CopyRange(objects, 0, objects, 0, 3, copied));
    EXPECT_STREQ(At(Slot(Slot(objects, 1), 1))->GetText(), "first");
    // Delegate elements have no copy.
    const std::int32_t delegates = NewArray(TYPE_ARRAY_DELEGATE);
    ASSERT_TRUE(At(delegates)->AllocOne());
    EXPECT_FALSE(Pages().CopyRange(delegates, 0, delegates, 0, 1, copied));
}

// Above the innermost level the slots name sub-array pages: copying or
// filling them by value would alias or lose those pages.
TEST_F(ArrayPages, RangesOfALevelWithSubArraysAreRefused) {
    const std::int32_t array = NewArray(TYPE_ARRAY_STRING);
    const std::int32_t sizes[] = {2, 2};
    ASSERT_TRUE(At(array)->Alloc(2, sizes, true));
    const std::vector<std::int32_t> before = Values(array);
    std::int32_t count = 0;
    EXPECT_FALSE(Pages().CopyRange(array, 0, array, 1, 1, count));
    // The fill value is a real string page, so the refusal is due to the level and not to the
    // value.
    EXPECT_FALSE(Pages().FillRange(array, 0, 2, Slot(Slot(array, 0), 0), count));
    EXPECT_EQ(Values(array), before);
    // An empty range is no copy at all.
    EXPECT_TRUE(Pages().CopyRange(array, 2, array, 0, 1, count));
    // Index 2 is already past the end, so the range clips to nothing and the call succeeds even on
    // a level that refuses copies.
    EXPECT_EQ(count, 0);
    Release(array);
    ExpectBaseline();
}

TEST_F(ArrayPages, FillRangeSetsValuesTextsAndObjects) {
    const std::int32_t numbers = IntArray({1, 2, 3, 4});
    std::int32_t filled = -1;
    // From -1, three elements cover slots -1 to 1, so slots 0 and 1 are filled. From 3 just one
    // fits, and 4 is the end, which fills none without being an error.
    ASSERT_TRUE(Pages().FillRange(numbers, -1, 3, 9, filled));
    EXPECT_EQ(filled, 2);
    EXPECT_EQ(Values(numbers), (std::vector<std::int32_t>{9, 9, 3, 4}));
    ASSERT_TRUE(Pages().FillRange(numbers, 3, 10, 7, filled));
    EXPECT_EQ(filled, 1);
    ASSERT_TRUE(Pages().FillRange(numbers, 4, 1, 7, filled));
    EXPECT_EQ(filled, 0);

    const std::int32_t texts = TextArray({"a", "b", "c", "d"});
    const std::int32_t value = Pages().NewStringPage();
    ASSERT_TRUE(At(value)->SetString("z"));
    ASSERT_TRUE(Pages().FillRange(texts, 1, 2, value, filled));
    EXPECT_EQ(Texts(texts), (std::vector<std::string>{"a", "z", "z", "d"}));

    const std::int32_t objects = NewArray(TYPE_ARRAY_STRUCT);
    const std::int32_t two = 2;
    ASSERT_TRUE(At(objects)->Alloc(1, &two, true));
    std::int32_t model = -1;
    ASSERT_TRUE(Pages().CreateStructPage(0, false, model));
    ASSERT_TRUE(Pages().SetSlot(model, 0, 31));
    ASSERT_TRUE(Pages().FillRange(objects, 0, 2, model, filled));
    EXPECT_EQ(Slot(Slot(objects, 1), 0), 31);
    // The model's members were copied into the element's own page; a slot naming the model itself
    // would give that page two owners.
    EXPECT_NE(Slot(objects, 1), model);
    const std::int32_t flags = IntArray({1}, TYPE_ARRAY_DELEGATE);
    EXPECT_FALSE(Pages().FillRange(flags, 0, 1, 0, filled));
}

// Per array type, plain and reference: whether a range copy and a range fill
// write the elements. A refused fill changes nothing.
struct RangeTypeCase {
    const char* name;
    std::int32_t type;
    // Whether FillRange accepts the type; CopyRange has to work for all of them.
    bool fills;
};

// Of the reference types, the string one alone can be filled.
const RangeTypeCase kRangeTypes[] = {
    {"Int", TYPE_ARRAY_INT, true},           {"RefInt", TYPE_REF_ARRAY_INT, false},
    {"Float", TYPE_ARRAY_FLOAT, true},       {"RefFloat", TYPE_REF_ARRAY_FLOAT, false},
    {"Functype", TYPE_ARRAY_FUNCTYPE, true}, {"RefFunctype", TYPE_REF_ARRAY_FUNCTYPE, false},
    {"Bool", TYPE_ARRAY_BOOL, true},         {"RefBool", TYPE_REF_ARRAY_BOOL, false},
    {"String", TYPE_ARRAY_STRING, true},     {"RefString", TYPE_REF_ARRAY_STRING, true},
    {"Struct", TYPE_ARRAY_STRUCT, true},     {"RefStruct", TYPE_REF_ARRAY_STRUCT, false},
};

class RangeTypes : public ArrayPages, public ::testing::WithParamInterface<RangeTypeCase> {
protected:
    bool IsText() const {
        return GetParam().type == TYPE_ARRAY_STRING || GetParam().type == TYPE_REF_ARRAY_STRING;
    }
    bool IsObject() const {
        return GetParam().type == TYPE_ARRAY_STRUCT || GetParam().type == TYPE_REF_ARRAY_STRUCT;
    }
    // An array of the case's type whose element i carries tokens[i]: the slot
    // itself, the element's text or the element's first member.
    std::int32_t Array(const std::vector<std::int32_t>& tokens) {
        const std::int32_t number = Pages().NewArrayPage(GetParam().type, IsObject() ? 0 : -1);
        const std::int32_t size = static_cast<std::int32_t>(tokens.size());
        EXPECT_TRUE(At(number)->Alloc(1, &size, true));
        for (std::int32_t i = 0; i < size; ++i)
            Put(number, i, tokens[static_cast<std::size_t>(i)]);
        return number;
    }
    // Writes the form that Tokens reads back, so the test body can treat slots, texts and objects
    // alike as small integers.
    void Put(std::int32_t array, std::int32_t index, std::int32_t token) {
        if (IsText()) {
            EXPECT_TRUE(At(Slot(array, index))->SetString(std::to_string(token).c_str()));
        } else if (IsObject()) {
            EXPECT_TRUE(Pages().SetSlot(Slot(array, index), 0, token));
        } else {
            At(array)->SetInt(index, token);
        }
    }
    std::vector<std::int32_t> Tokens(std::int32_t array) {
        std::vector<std::int32_t> tokens;
        for (std::int32_t element : Values(array)) {
            if (IsText())
                tokens.push_back(std::stoi(At(element)->GetText()));
            else if (IsObject())
                tokens.push_back(Slot(element, 0));
            else
                tokens.push_back(element);
        }
        return tokens;
    }
    // The value a fill takes for the token: a page of its own for texts and objects.
    std::int32_t FillValue(std::int32_t token) {
        if (IsText()) {
            const std::int32_t text = Pages().NewStringPage();
            EXPECT_TRUE(At(text)->SetString(std::to_string(token).c_str()));
            return text;
        }
        if (IsObject()) {
            std::int32_t model = -1;
            EXPECT_TRUE(Pages().CreateStructPage(0, false, model));
            EXPECT_TRUE(Pages().SetSlot(model, 0, token));
            return model;
        }
        return token;
    }
};

TEST_P(RangeTypes, CopyWritesEveryTypeFillOnlyTheWritableOnes) {
    const bool fills = GetParam().fills;
    const std::int32_t source = Array({5, 6});
    const std::int32_t target = Array({1, 2, 3});
    // For texts and objects these are the element page numbers, kept to show at the end that
    // content was written into the same pages.
    const std::vector<std::int32_t> elements = Values(target);
    std::int32_t count = -1;
    ASSERT_TRUE(Pages().CopyRange(target, 1, source, 0, 2, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Tokens(target), (std::vector<std::int32_t>{1, 5, 6}));

    const std::int32_t value = FillValue(9);
    // From 1, five elements clip to two, so a fill reports 2 and a refusal 0, and the refusal
    // keeps the 1, 5, 6 of the copy.
    EXPECT_EQ(Pages().FillRange(target, 1, 5, value, count), fills);
    EXPECT_EQ(count, fills ? 2 : 0);
    EXPECT_EQ(Tokens(target),
              fills ? (std::vector<std::int32_t>{1, 9, 9}) : (std::vector<std::int32_t>{1, 5, 6}));
    // An empty range is no fill at all, whatever the type.
    EXPECT_TRUE(Pages().FillRange(target, 3, 1, value, count));
    EXPECT_EQ(count, 0);
    // Texts and objects are written into the target's own element pages,
    // never shared with the source.
    if (IsText() || IsObject()) {
        EXPECT_EQ(Values(target), elements);
    }
    EXPECT_EQ(Tokens(source), (std::vector<std::int32_t>{5, 6}));
}

INSTANTIATE_TEST_SUITE_P(Types, RangeTypes, ::testing::ValuesIn(kRangeTypes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArrayPages, FunctionArraysCopyLikeIntArrays) {
    const std::int32_t source = IntArray({7, 8}, TYPE_ARRAY_FUNCTYPE);
    const std::int32_t target = IntArray({0, 0}, TYPE_ARRAY_FUNCTYPE);
    // CopyContents needs equal element counts: two into two succeeds, two into three is refused.
    ASSERT_TRUE(At(target)->CopyContents(*At(source)));
    EXPECT_EQ(Values(target), (std::vector<std::int32_t>{7, 8}));
    const std::int32_t longer = IntArray({0, 0, 0}, TYPE_ARRAY_FUNCTYPE);
    EXPECT_FALSE(At(longer)->CopyContents(*At(source)));
}

// A struct copy takes array members of any rank.
TEST_F(ArrayPages, StructCopiesTakeArrayMembersOfHighRank) {
    std::int32_t source = -1;
    ASSERT_TRUE(Pages().CreateStructPage(0, true, source));
    const std::int32_t grid = Slot(source, 2);
    // Innermost first, so the walk from the top meets levels of 2, 1, 3, 1 and 2 slots. The third
    // level goes through its last slot, 2, instead of 0, which shows that the copy follows more
    // than the first branch.
    const std::int32_t sizes[] = {2, 1, 3, 1, 2};
    ASSERT_TRUE(At(grid)->Alloc(5, sizes, true));
    std::int32_t inner = grid;
    for (int level = 1; level < 5; ++level)
        inner = Slot(inner, level == 3 ? 2 : 0);
    ASSERT_TRUE(At(inner)->SetInt(1, 44));

    std::int32_t copy = -1;
    ASSERT_TRUE(Pages().CreateStructCopy(source, 0, copy));
    std::vector<std::int32_t> dims;
    ASSERT_TRUE(At(Slot(copy, 2))->GetDims(dims));
    EXPECT_EQ(dims, (std::vector<std::int32_t>{2, 1, 3, 1, 2}));
    std::int32_t copiedInner = Slot(copy, 2);
    for (int level = 1; level < 5; ++level)
        copiedInner = Slot(copiedInner, level == 3 ? 2 : 0);
    EXPECT_EQ(Slot(copiedInner, 1), 44);
    EXPECT_NE(copiedInner, inner);

    // Assigned to itself, the object keeps its array.
    ASSERT_TRUE(Pages().AssignStruct(source, source));
    // An assignment that freed the target's array before reading the source would lose it, as both
    // are the same object here.
    EXPECT_TRUE(At(grid)->m_allocated);
    Release(copy);
    Release(source);
    ExpectBaseline();
    // The source and its copy are each destroyed once; the self-assignment added no destruction.
    EXPECT_EQ(Global(1), 2);
}

}  // namespace
}  // namespace arraypagetest
