/*
 * Checks how the page manager hands out page numbers, counts references, reuses released pages and
 * bounds slot access, then how struct pages are copied and destroyed. A page is addressed by its
 * number; it starts with one reference, and DeletePage takes one away and gives the page back at
 * zero. The first tests use a manager without a machine, while the StructPages fixture starts a
 * script whose destructor counts its runs in global 0.
 */
#include <gtest/gtest.h>

#include "script_vm/heap/page_manager.h"
#include "script_vm/script/script_types.h"
#include "vm_test_support.h"

namespace {

using kolm3vm::CPageManager;
using kolm3vm::PAGE_LOCAL;
using kolm3vm::PAGE_STRING;
using kolm3vm::PAGE_STRUCT;

TEST(PageHeap, NumbersAreReusedLastReleasedFirst) {
    CPageManager pages(nullptr);
    for (std::int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(pages.NewStringPage(), i);
    // Released numbers are stacked: after 5 and then 3, new pages get 3, then 5, and only then the
    // unused 7.
    ASSERT_TRUE(pages.DeletePage(5));
    ASSERT_TRUE(pages.DeletePage(3));
    EXPECT_EQ(pages.GetPage(3), nullptr);
    EXPECT_EQ(pages.NewStringPage(), 3);
    EXPECT_EQ(pages.NewStringPage(), 5);
    EXPECT_EQ(pages.NewStringPage(), 7);
    // Rebuilt from the table, the highest free number comes first.
    ASSERT_TRUE(pages.DeletePage(1));
    ASSERT_TRUE(pages.DeletePage(6));
    pages.RebuildFreeNumbers();
    EXPECT_EQ(pages.NewStringPage(), 6);
    EXPECT_EQ(pages.NewStringPage(), 1);
}

TEST(PageHeap, ReleasesCountDown) {
    CPageManager pages(nullptr);
    const std::int32_t n = pages.NewStringPage();
    // The count goes 1, 2, 1, 0, so only the second DeletePage gives the page back, and its object
    // then waits in the pool.
    ASSERT_TRUE(pages.AddRef(n));
    ASSERT_TRUE(pages.DeletePage(n));
    ASSERT_NE(pages.GetPage(n), nullptr);
    EXPECT_EQ(pages.GetPage(n)->m_refCount, 1);
    ASSERT_TRUE(pages.DeletePage(n));
    EXPECT_EQ(pages.GetPage(n), nullptr);
    EXPECT_EQ(pages.GetPoolCount(), 1u);
    // n is free by now, -1 lies below the table and 100 far beyond the one number handed out; all
    // three must be refused.
    for (std::int32_t bad : {n, -1, 100}) {
        EXPECT_FALSE(pages.DeletePage(bad)) << bad;
        EXPECT_FALSE(pages.AddRef(bad)) << bad;
        EXPECT_FALSE(pages.ReleasePage(bad)) << bad;
    }
}

TEST(PageHeap, ThePoolHoldsThirtyTwoPages) {
    CPageManager pages(nullptr);
    std::vector<std::int32_t> numbers;
    // One page more than the pool takes: the 33rd release is not kept, yet the page count still
    // drops to 0.
    for (int i = 0; i < 33; ++i)
        numbers.push_back(pages.NewStringPage());
    for (std::int32_t n : numbers)
        ASSERT_TRUE(pages.DeletePage(n));
    EXPECT_EQ(pages.GetPoolCount(), 32u);
    EXPECT_EQ(pages.GetPageCount(), 0);
}

TEST(PageHeap, APooledStringPageComesBackEmptyWithItsCapacity) {
    CPageManager pages(nullptr);
    const std::int32_t n = pages.NewStringPage();
    ASSERT_TRUE(pages.GetPage(n)->SetString("a longer text than before"));
    const std::uint32_t capacity = pages.GetPage(n)->GetCapacity();
    // The pointer outlives DeletePage only because the pool keeps the object, and the new page
    // must be that same object.
    const kolm3vm::CPage* object = pages.GetPage(n);
    ASSERT_TRUE(pages.DeletePage(n));
    const std::int32_t again = pages.NewPage(PAGE_STRING);
    ASSERT_EQ(pages.GetPage(again), object);
    EXPECT_STREQ(object->GetText(), "");
    // An empty text still takes one byte for its terminator.
    EXPECT_EQ(object->GetSize(), 1u);
    EXPECT_EQ(object->GetCapacity(), capacity);
    EXPECT_EQ(object->m_refCount, 1);
}

TEST(PageHeap, SerialNumbersWrap) {
    CPageManager pages(nullptr);
    // After kSerialLimit - 1 the serials start over at 1, not at 0.
    pages.SetSerialCounter(CPageManager::kSerialLimit - 1);
    EXPECT_EQ(pages.GetPage(pages.NewStringPage())->m_serial, CPageManager::kSerialLimit - 1);
    EXPECT_EQ(pages.GetPage(pages.NewStringPage())->m_serial, 1);
    EXPECT_EQ(pages.GetPage(pages.NewStringPage())->m_serial, 2);
}

TEST(PageHeap, SlotAccessIsBounded) {
    CPageManager pages(nullptr);
    const std::int32_t n = pages.NewPage(PAGE_LOCAL);
    // Twelve bytes are three 4-byte slots, so 2 is the last valid index.
    ASSERT_TRUE(pages.GetPage(n)->SetSize(12));
    EXPECT_TRUE(pages.SetSlot(n, 2, 5));
    EXPECT_FALSE(pages.SetSlot(n, 3, 5));
    EXPECT_FALSE(pages.SetSlot(n, -1, 5));
    std::int32_t value = 0;
    EXPECT_TRUE(pages.GetSlot(n, 2, value));
    EXPECT_EQ(value, 5);
    // On the last slot the first value is written, the pair fails.
    EXPECT_FALSE(pages.SetSlotPair(n, 2, 8, 9));
    EXPECT_TRUE(pages.GetSlot(n, 2, value));
    EXPECT_EQ(value, 8);
    EXPECT_TRUE(pages.SetSlotPair(n, 0, 1, 2));
    EXPECT_FALSE(pages.GetSlot(n + 1, 0, value));
}

TEST(PageHeap, AnOccupiedFreeNumberIsRefused) {
    // The recorder is in place before the fault, so that the error box can be looked up
    // afterwards.
    platform::dialog::CBoxRecorder recorder;
    CPageManager pages(nullptr);
    const std::int32_t n = pages.NewStringPage();
    // Puts n on the free list, from which NewNumber takes it next and finds its place occupied.
    ASSERT_TRUE(pages.DeletePage(n));
    // A page stored under a free number behind the manager's back.
    pages.Store(n, std::make_unique<kolm3vm::CPage>(&pages, PAGE_STRING));
    EXPECT_EQ(pages.NewNumber(), -1);
    EXPECT_TRUE(vmtest::Shown(recorder, "ページNULLチェックエラー"));
}

TEST(PageHeap, TheFinalisingReleaseNeverFrees) {
    platform::dialog::CBoxRecorder recorder;
    CPageManager pages(nullptr);
    const std::int32_t n = pages.NewStringPage();
    // ReleasePage lowers the count as DeletePage does but leaves the page in the table at 0. A
    // further call would reach -1, which is reported and refused.
    ASSERT_TRUE(pages.ReleasePage(n));
    ASSERT_NE(pages.GetPage(n), nullptr);
    EXPECT_EQ(pages.GetPage(n)->m_refCount, 0);
    EXPECT_FALSE(pages.ReleasePage(n));
    EXPECT_TRUE(vmtest::Shown(recorder, "ReleasePage(0)で参照カウンタが【 -1 】です"));
}

TEST(PageHeap, ArgumentsReplaceTheInitialPages) {
    CPageManager pages(nullptr);
    kolm3vm::CFunction function;
    function.m_number = 3;
    // Three of the four locals are parameters; t is a plain local that no argument fills.
    function.m_paramCells = 3;
    function.m_localCount = 4;
    function.m_variables = {{"n", kolm3vm::TYPE_INT, -1, 0},
                            {"s", kolm3vm::TYPE_STRING, -1, 0},
                            {"r", kolm3vm::TYPE_REF_STRING, -1, 0},
                            {"t", kolm3vm::TYPE_STRING, -1, 0}};
    std::int32_t local = -1;
    ASSERT_TRUE(pages.NewLocalPage(function, local));
    kolm3vm::CPage* page = pages.GetPage(local);
    EXPECT_EQ(page->m_owner, 3);
    // A string local gets a page of its own when the local page is made. Its number is kept here
    // to see that page released later.
    std::int32_t initial = -1;
    ASSERT_TRUE(page->GetInt(1, initial));
    ASSERT_NE(pages.GetPage(initial), nullptr);
    const std::int32_t argument = pages.NewStringPage();
    const std::int32_t referenced = pages.NewStringPage();
    // Operand-stack order: the first argument first.
    const std::int32_t cells[] = {77, argument, referenced};
    // Each cell is treated by its variable's type: 77 is stored as it is, argument replaces the
    // initial page of s and hands over its one reference, and referenced is shared, so its count
    // rises to 2.
    ASSERT_TRUE(page->SetArgumentCells(cells, 3));
    std::int32_t value = 0;
    page->GetInt(0, value);
    EXPECT_EQ(value, 77);
    page->GetInt(1, value);
    EXPECT_EQ(value, argument);
    EXPECT_EQ(pages.GetPage(initial), nullptr);  // the page the local was made with went back
    EXPECT_EQ(pages.GetPage(referenced)->m_refCount, 2);
    // Popping the call releases what the page owns and drops the reference.
    ASSERT_TRUE(pages.DeleteMembers(local));
    ASSERT_TRUE(pages.DeletePage(local));
    // argument had only the reference it handed over, so it is gone; referenced falls from 2 back
    // to the 1 it was made with.
    EXPECT_EQ(pages.GetPage(argument), nullptr);
    EXPECT_EQ(pages.GetPage(referenced)->m_refCount, 1);
}

// Struct pages need the loaded script for their definitions and the machine
// for their constructors and destructors.
class StructPages : public vmtest::VmFixture {
protected:
    void SetUp() override {
        // Struct numbers and slots follow the order of declaration: Holder is 0, with x in slot 0,
        // name in 1, handler in 2, callbacks in 3 and inner in 4. The destructor adds 1 to
        // destroyed, which is global 0.
        ASSERT_TRUE(StartSource(R"(
.global int destroyed
.struct Holder dtor=Holder@~Holder
.member int x
.member string name
.member ref:delegate handler
.member array@functype callbacks
.member struct:Inner inner
.endstruct
.struct Inner
.member int y
.endstruct
.function void Holder@~Holder
    PUSHGLOBALPAGE
    PUSH gl:destroyed
    SH_GLOBALREF gl:destroyed
    PUSH 1
    ADD
    ASSIGN
    POP
    RETURN
.function void main
    RETURN
.main main
)"));
        m_globalPage = m_vm->GetGlobalPageNumber();
    }
    CPageManager& Pages() { return m_vm->GetPageManager(); }
    // A failed read marks the test as failed but does not end it; the caller goes on with 0.
    std::int32_t Member(std::int32_t page, std::int32_t slot) {
        std::int32_t value = 0;
        EXPECT_TRUE(Pages().GetSlot(page, slot, value));
        return value;
    }
};

TEST_F(StructPages, TheLastReleaseRunsTheDestructorOnce) {
    std::int32_t object = -1;
    ASSERT_TRUE(Pages().CreateStructPage(0, true, object));
    // The member numbers are read now, since the slots can no longer be read once the object is
    // gone.
    const std::int32_t name = Member(object, 1);
    const std::int32_t inner = Member(object, 4);
    ASSERT_EQ(Pages().GetPage(inner)->m_kind, PAGE_STRUCT);
    ASSERT_TRUE(Pages().AddRef(object));
    ASSERT_TRUE(Pages().DeletePage(object));
    // One reference is left, so the destructor must not have run yet.
    EXPECT_EQ(Global(0), 0);
    ASSERT_TRUE(Pages().DeletePage(object));
    EXPECT_EQ(Global(0), 1);
    EXPECT_EQ(Pages().GetPage(object), nullptr);
    EXPECT_EQ(Pages().GetPage(name), nullptr);
    EXPECT_EQ(Pages().GetPage(inner), nullptr);
    EXPECT_FALSE(m_vm->IsHalted());
}

TEST_F(StructPages, TheFinalisingReleaseRunsTheDestructorAndKeepsThePage) {
    std::int32_t object = -1;
    ASSERT_TRUE(Pages().CreateStructPage(0, true, object));
    ASSERT_TRUE(Pages().ReleasePage(object));
    EXPECT_EQ(Global(0), 1);
    ASSERT_NE(Pages().GetPage(object), nullptr);
    EXPECT_EQ(Pages().GetPage(object)->m_refCount, 0);
    // Torn down later, the object does not run its destructor again.
    Pages().GetPage(object)->m_refCount = 1;
    ASSERT_TRUE(Pages().DeletePage(object));
    EXPECT_EQ(Global(0), 1);
}

TEST_F(StructPages, CopiesCountReferencesAndCopyArrays) {
    std::int32_t source = -1;
    ASSERT_TRUE(Pages().CreateStructPage(0, false, source));
    ASSERT_TRUE(Pages().SetSlot(source, 0, 12));
    ASSERT_TRUE(Pages().GetPage(Member(source, 1))->SetString("copied"));
    // The handler's count: 1 from its making, 1 for the slot of source, and 1 more when the copy
    // shares it. Deleting both objects leaves the first.
    const std::int32_t handler = Pages().NewDelegatePage();
    ASSERT_TRUE(Pages().SetSlot(source, 2, handler));
    ASSERT_TRUE(Pages().AddRef(handler));
    const std::int32_t sizes[] = {3};
    kolm3vm::CPage* callbacks = Pages().GetPage(Member(source, 3));
    ASSERT_TRUE(callbacks->Alloc(1, sizes, false));
    // The elements are 100, 101 and 102, so element 2 of the copy must read 102.
    for (std::int32_t i = 0; i < 3; ++i)
        callbacks->SetInt(i, 100 + i);
    ASSERT_TRUE(Pages().SetSlot(Member(source, 4), 0, 9));

    std::int32_t copy = -1;
    ASSERT_TRUE(Pages().CreateStructCopy(source, 0, copy));
    EXPECT_EQ(Member(copy, 0), 12);
    EXPECT_STREQ(Pages().GetPage(Member(copy, 1))->GetText(), "copied");
    // The text is copied into a page of its own, while the delegate page is shared by number.
    EXPECT_NE(Member(copy, 1), Member(source, 1));
    EXPECT_EQ(Member(copy, 2), handler);
    EXPECT_EQ(Pages().GetPage(handler)->m_refCount, 3);
    const kolm3vm::CPage* copied = Pages().GetPage(Member(copy, 3));
    ASSERT_EQ(copied->GetCount(), 3);
    std::int32_t value = 0;
    copied->GetInt(2, value);
    EXPECT_EQ(value, 102);
    EXPECT_EQ(Member(Member(copy, 4), 0), 9);

    ASSERT_TRUE(Pages().DeletePage(source));
    ASSERT_TRUE(Pages().DeletePage(copy));
    EXPECT_EQ(Pages().GetPage(handler)->m_refCount, 1);
    // Source and copy have each run the destructor once.
    EXPECT_EQ(Global(0), 2);
}

}  // namespace
