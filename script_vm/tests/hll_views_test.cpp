/*
 * Checks the views through which an engine reads and writes the pages of a script's globals,
 * structs, arrays, strings and raw memory. The fixture starts one script and fetches the global
 * view; the other views are reached from it by index or made from a page. A view works on the page
 * itself, so changes show on both sides without copying. Much of the checking is about refusals: a
 * wrong type is mostly answered quietly, a bad index mostly with a message box, and the exact
 * texts are part of the behaviour.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hll_test_support.h"
#include "script_vm/heap/page_views.h"
#include "script_vm/script/script_types.h"

namespace hllviewstest {
namespace {

using hlltest::HllFixture;

// The tests address globals and members by number, so a new or moved declaration here changes the
// enum below and the indexes used in the tests. Point's members run from x = 0 to flag = 5.
const char* const kScript = R"(
.struct Inner
.member int depth
.endstruct
.struct Point
.member int x
.member float y
.member string name
.member array@int values
.member struct:Inner inner
.member bool flag
.endstruct
.global array@int numbers
.global struct:Point point
.global int count
.global float ratio
.global string title
.global ref:int alias
.global void alias_index             ; the reference's second slot
.global array@string words
.global delegate handler
.global functype callback
.gset alias gl:count
.function void main
    ; count := numbers[0] + numbers[2] + point.x; numbers[1] := 99; point.x := point.x + 1
    PUSHGLOBALPAGE
    PUSH gl:count
    SH_GLOBALREF gl:numbers
    PUSH 0
    REF
    SH_GLOBALREF gl:numbers
    PUSH 2
    REF
    ADD
    SH_GLOBALREF gl:point
    PUSH mb:Point.x
    REF
    ADD
    ASSIGN
    POP
    SH_GLOBALREF gl:numbers
    PUSH 1
    PUSH 99
    ASSIGN
    POP
    SH_GLOBALREF gl:point
    PUSH mb:Point.x
    SH_GLOBALREF gl:point
    PUSH mb:Point.x
    REF
    PUSH 1
    ADD
    ASSIGN
    POP
done:
    RETURN
.main main
)";

// Slot numbers in the order of the .global lines above. The reference takes two slots, so words is
// 7, not 6, and the count is 10.
enum GlobalIndex {
    kNumbers,
    kPoint,
    kCount,
    kRatio,
    kTitle,
    kAlias,
    kAliasIndex,
    kWords,
    kHandler,
    kCallback
};

// The script is started but main has not reached its label when a test begins; a test that needs
// the script's work calls RunTo itself.
class HllViews : public HllFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartLabelled(kScript));
        m_globals = static_cast<IVMGlobal*>(m_vm->QueryInterface(kolm3vm::kIID_IVMGlobal));
        ASSERT_NE(m_globals, nullptr);
    }
    // The raw cell: for an array, struct or string global it is a page number, not the content.
    std::int32_t GlobalSlot(int index) {
        std::int32_t value = 0;
        EXPECT_TRUE(Page(m_vm->GetGlobalPageNumber())->GetInt(index, value));
        return value;
    }
    // Clears the recorder whatever the answer, so the next check starts from an empty list and one
    // message can't satisfy two checks.
    bool ShownOnly(const std::string& text) {
        const bool shown = m_recorder.RecordedTexts().size() == 1 && Shown(text);
        m_recorder.ClearRecorded();
        return shown;
    }
    bool NothingShown() { return m_recorder.RecordedTexts().empty(); }

    IVMGlobal* m_globals = nullptr;
};

// An engine fills a global array and struct, the script reads and changes
// them, the engine reads the result.
TEST_F(HllViews, EngineAndScriptShareGlobalArrayAndStruct) {
    auto* numbers = static_cast<IVMArray*>(m_globals->GetValue(kNumbers));
    ASSERT_NE(numbers, nullptr);
    const int size = 3;
    ASSERT_TRUE(numbers->Alloc(&size, 1));
    EXPECT_TRUE(numbers->SetInt(0, 5));
    *numbers->GetIntAddress(2) = 7;
    auto* point = static_cast<IVMStruct*>(m_globals->GetValue(kPoint));
    ASSERT_NE(point, nullptr);
    EXPECT_STREQ(point->GetTypeName(), "Point");
    EXPECT_TRUE(point->SetInt(0, 100));
    EXPECT_TRUE(point->SetFloat(1, 2.5f));
    EXPECT_TRUE(point->SetString(2, "pt"));
    EXPECT_TRUE(point->SetInt(5, 1));

    RunTo("done");
    ASSERT_TRUE(Reached("done"));
    // 5 + 7 + 100: the two elements and the member set above, read before the script raises x to
    // 101.
    EXPECT_EQ(*static_cast<int*>(m_globals->GetValue(kCount)), 112);
    EXPECT_EQ(*numbers->GetIntAddress(1), 99);
    EXPECT_EQ(*point->GetIntAddress(0), 101);
    EXPECT_EQ(*point->GetFloatAddress(1), 2.5f);
    EXPECT_STREQ(point->GetString(2)->Get(), "pt");
    EXPECT_EQ(point->GetStruct(4)->GetNumof(), 1);
    EXPECT_STREQ(point->GetStruct(4)->GetTypeName(), "Inner");
    // An array member has a view before anything is allocated; it just counts 0 elements.
    EXPECT_EQ(point->GetArray(3)->GetNumof(), 0);
    EXPECT_TRUE(NothingShown());
}

TEST_F(HllViews, OnePageHasOneViewOfEachKind) {
    EXPECT_EQ(m_vm->QueryInterface(kolm3vm::kIID_IVMGlobal), m_globals);
    EXPECT_EQ(m_globals->GetValue(kNumbers), m_globals->GetValue(kNumbers));
    auto* point = static_cast<IVMStruct*>(m_globals->GetValue(kPoint));
    EXPECT_EQ(point->GetString(2), point->GetString(2));

    // A string page object reused from the pool keeps its view.
    kolm3vm::CPageManager& pages = m_vm->GetPageManager();
    const std::int32_t first = pages.NewStringPage();
    kolm3vm::CPage* page = Page(first);
    IString* view = kolm3vm::GetStringView(page);
    ASSERT_TRUE(pages.DeletePage(first));
    const std::int32_t second = pages.NewStringPage();
    // The rest of the test needs the pool to hand the freed page object out again, so that is
    // checked first.
    ASSERT_EQ(Page(second), page);
    EXPECT_EQ(kolm3vm::GetStringView(page), view);
}

TEST_F(HllViews, GlobalView) {
    EXPECT_EQ(m_globals->GetNumof(), 10);
    EXPECT_STREQ(m_globals->GetName(kTitle), "title");
    // GetType answers a bad index quietly, unlike GetName and GetValue below.
    EXPECT_EQ(m_globals->GetType(-1), -1);
    EXPECT_TRUE(NothingShown());
    EXPECT_EQ(m_globals->GetName(10), nullptr);
    EXPECT_TRUE(ShownOnly("データー範囲外のアクセス【IVMGlobal】"));
    EXPECT_EQ(m_globals->GetValue(-1), nullptr);
    // This text differs by one character from the one GetName shows; they are two messages, not
    // one.
    EXPECT_TRUE(ShownOnly("データ範囲外のアクセス【IVMGlobal】"));

    EXPECT_EQ(m_globals->GetType(kAlias), kolm3vm::TYPE_REF_INT);
    // A delegate or a reference has no view: the index is valid, so null comes back without a
    // message.
    EXPECT_EQ(m_globals->GetValue(kHandler), nullptr);
    EXPECT_EQ(m_globals->GetValue(kAlias), nullptr);
    EXPECT_TRUE(NothingShown());

    // Plain types take a 32-bit value, strings a text.
    const int value = 31;
    EXPECT_TRUE(m_globals->SetValue(kCount, &value));
    EXPECT_EQ(GlobalSlot(kCount), 31);
    const float ratio = 0.25f;
    EXPECT_TRUE(m_globals->SetValue(kRatio, &ratio));
    EXPECT_EQ(*static_cast<float*>(m_globals->GetValue(kRatio)), 0.25f);
    EXPECT_TRUE(m_globals->SetValue(kCallback, &value));
    EXPECT_TRUE(m_globals->SetValue(kTitle, "a title"));
    EXPECT_STREQ(static_cast<IString*>(m_globals->GetValue(kTitle))->Get(), "a title");
    EXPECT_TRUE(NothingShown());

    // Page-valued and reference globals hold counted page numbers: refused.
    const int pageNumber = m_vm->GetGlobalPageNumber();
    // The number passed is that of a live page, so the refusal comes from the type of the global
    // and not from a bad number.
    for (GlobalIndex refused : {kNumbers, kPoint, kAlias, kWords, kHandler}) {
        const std::int32_t before = GlobalSlot(refused);
        EXPECT_FALSE(m_globals->SetValue(refused, &pageNumber)) << refused;
        EXPECT_TRUE(ShownOnly("このメンバには設定できない【IVMGlobal】")) << refused;
        EXPECT_EQ(GlobalSlot(refused), before) << refused;
    }
    EXPECT_FALSE(m_globals->SetValue(10, &value));
    EXPECT_TRUE(ShownOnly("データー範囲外のアクセス【IVMGlobal】"));
}

TEST_F(HllViews, StructView) {
    auto* point = static_cast<IVMStruct*>(m_globals->GetValue(kPoint));
    EXPECT_EQ(point->GetNumof(), 6);
    EXPECT_EQ(point->GetType(1), kolm3vm::TYPE_FLOAT);
    // A bool member is reached as an int; a member of any other kind asked for below gives null
    // without a message.
    EXPECT_NE(point->GetIntAddress(5), nullptr);  // bool
    EXPECT_EQ(point->GetFloatAddress(0), nullptr);
    EXPECT_EQ(point->GetString(0), nullptr);
    EXPECT_EQ(point->GetArray(2), nullptr);
    EXPECT_TRUE(NothingShown());

    // A member of another type is not set.
    const std::int32_t name = *reinterpret_cast<int*>(Page(GlobalSlot(kPoint))->GetSlotAddress(2));
    EXPECT_FALSE(point->SetInt(2, 12345));
    EXPECT_FALSE(point->SetFloat(0, 1.0f));
    EXPECT_FALSE(point->SetString(0, "x"));
    EXPECT_EQ(*reinterpret_cast<int*>(Page(GlobalSlot(kPoint))->GetSlotAddress(2)), name);

    // Here GetType does show a message for a bad index, unlike the global view's.
    EXPECT_EQ(point->GetType(6), -1);
    EXPECT_TRUE(ShownOnly("データ範囲外のアクセス【 IVMStruct 】"));
    EXPECT_EQ(point->GetString(-1), nullptr);
    EXPECT_TRUE(ShownOnly("データ範囲外のアクセス【 IVMStruct 】"));
}

TEST_F(HllViews, ArrayViewOfOneDimension) {
    auto* words = static_cast<IVMArray*>(m_globals->GetValue(kWords));
    EXPECT_EQ(words->GetRank(), -1);
    EXPECT_EQ(words->GetNumof(), 0);
    // Until it is allocated, an array reports its declared array type and rank -1; afterwards the
    // type of its elements.
    EXPECT_EQ(words->GetElementType(), kolm3vm::TYPE_ARRAY_STRING);  // never allocated
    const int two = 2;
    ASSERT_TRUE(words->Alloc(&two, 1));
    EXPECT_EQ(words->GetElementType(), kolm3vm::TYPE_STRING);
    EXPECT_EQ(words->GetRank(), 1);
    EXPECT_TRUE(words->SetString(0, "zero"));
    words->GetString(1)->Set("one");
    EXPECT_EQ(words->GetIntAddress(0), nullptr);
    EXPECT_FALSE(words->SetInt(0, 1));
    EXPECT_TRUE(NothingShown());

    // Realloc keeps the first texts, adds empty ones and releases the rest.
    const int four = 4;
    ASSERT_TRUE(words->Realloc(&four, 1));
    EXPECT_EQ(words->GetNumof(), 4);
    EXPECT_STREQ(words->GetString(1)->Get(), "one");
    EXPECT_STREQ(words->GetString(3)->Get(), "");
    const std::int32_t pages = PageCount();
    const int one = 1;
    ASSERT_TRUE(words->Realloc(&one, 1));
    // Going from four elements to one releases three string pages; the array's own page stays.
    EXPECT_EQ(PageCount(), pages - 3);
    EXPECT_STREQ(words->GetString(0)->Get(), "zero");
    ASSERT_TRUE(words->Realloc(nullptr, 0));  // no size: freed
    EXPECT_EQ(words->GetNumof(), 0);
    EXPECT_FALSE(words->Realloc(&one, -1));

    auto* numbers = static_cast<IVMArray*>(m_globals->GetValue(kNumbers));
    ASSERT_TRUE(numbers->Realloc(&two, 1));  // not allocated yet: allocated
    EXPECT_EQ(numbers->GetFloatAddress(0), nullptr);
    EXPECT_TRUE(NothingShown());
    // Two elements make index 2 the first bad one. The type is right here, so a message appears,
    // while the float request above failed quietly.
    EXPECT_EQ(numbers->GetIntAddress(2), nullptr);
    EXPECT_TRUE(ShownOnly("データー範囲外のアクセス【IVMArray】"));
    EXPECT_FALSE(numbers->SetInt(-1, 0));
    EXPECT_TRUE(ShownOnly("データー範囲外のアクセス【IVMArray】"));
    EXPECT_EQ(numbers->GetArray(0), nullptr);
    EXPECT_TRUE(ShownOnly("底辺です。データー領域から配列を取ろうとしました【IVMArray】"));
    const int none = 0;
    EXPECT_TRUE(numbers->Alloc(&none, 0));  // freed, nothing allocated
    EXPECT_EQ(numbers->GetNumof(), 0);
}

// Any number of dimensions: the sizes come outermost first.
TEST_F(HllViews, ArrayViewOfFiveDimensions) {
    auto* numbers = static_cast<IVMArray*>(m_globals->GetValue(kNumbers));
    const int sizes[] = {2, 1, 3, 1, 4};
    ASSERT_TRUE(numbers->Alloc(sizes, 5));
    EXPECT_EQ(numbers->GetRank(), 5);
    EXPECT_EQ(numbers->GetNumof(), 2);
    EXPECT_EQ(numbers->GetElementType(), kolm3vm::TYPE_ARRAY_INT);
    EXPECT_EQ(numbers->GetIntAddress(0), nullptr);
    EXPECT_EQ(numbers->GetString(0), nullptr);
    // The two calls above show one message between them.
    EXPECT_TRUE(ShownOnly("配列の深度が浅い【IVMArray】"));
    IVMArray* level = numbers;
    // Takes the last element at each step, indexes 1, 0, 2, 0, so the ranks go 4, 3, 2, 1 and
    // level ends on an innermost array of four ints.
    for (int depth = 1; depth < 5; ++depth) {
        level = level->GetArray(sizes[depth - 1] - 1);
        ASSERT_NE(level, nullptr) << depth;
        EXPECT_EQ(level->GetNumof(), sizes[depth]) << depth;
        EXPECT_EQ(level->GetRank(), 5 - depth) << depth;
    }
    EXPECT_TRUE(level->SetInt(3, 9));
    EXPECT_EQ(*level->GetIntAddress(3), 9);
    EXPECT_TRUE(NothingShown());

    // Only the innermost level changes its count.
    const int three = 3;
    EXPECT_FALSE(numbers->Realloc(&three, 1));
    EXPECT_EQ(numbers->GetNumof(), 2);
    const std::int32_t pages = PageCount();
    ASSERT_TRUE(numbers->Free());
    // The pages below the outermost one, level by level: 2, then 2 * 1, then 2 * 1 * 3, then 2 * 1
    // * 3 * 1. The ints lie in the slots of the last level and take no pages, and the outermost
    // page stays with the global.
    EXPECT_EQ(PageCount(), pages - (2 + 2 + 6 + 6));
}

TEST_F(HllViews, StringAndMemoryViews) {
    kolm3vm::CPageManager& pages = m_vm->GetPageManager();
    kolm3vm::CPage* page = Page(pages.NewStringPage());
    IString* text = kolm3vm::GetStringView(page);
    text->Set("a longer text");
    EXPECT_STREQ(text->Get(), "a longer text");
    text->Set("short");
    EXPECT_STREQ(text->Get(), "short");
    // Thirteen characters and the closing 0 byte; the shorter text needs just 6 of them.
    EXPECT_EQ(page->GetSize(), 14u);  // a larger block keeps its size

    IMemory* memory = kolm3vm::GetMemoryView(page);
    EXPECT_EQ(memory->GetSize(), 14);
    EXPECT_EQ(memory->Release(), 0);  // never deletes itself
    EXPECT_EQ(memory->AddRef(), 1);
    memory->Clear();
    EXPECT_EQ(memory->GetBuffer(), nullptr);
    EXPECT_EQ(text->Get(), nullptr);  // a page without bytes has no text
    EXPECT_FALSE(memory->Resize(-1));
    EXPECT_TRUE(memory->Resize(3));
    // Three bytes, so the closing 0 is copied too and the text can be read after growing to 8.
    std::memcpy(memory->GetBuffer(), "ab", 3);
    EXPECT_TRUE(memory->Resize(8));
    EXPECT_STREQ(reinterpret_cast<char*>(memory->GetBuffer()), "ab");
    EXPECT_FALSE(memory->Alloc(-1));
    // The refused Alloc has dropped the old 8 bytes all the same.
    EXPECT_EQ(memory->GetSize(), 0);
}

}  // namespace
}  // namespace hllviewstest
