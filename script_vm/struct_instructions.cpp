/*
 * Carries out the struct instructions of the script machine, a swap of two variables and several
 * fused slot moves. A handler takes its operands from the code and its other inputs from the
 * stack, works through the page manager or the current pages, and returns false when a pop or slot
 * lookup fails. A struct variable holds a page number, so copying a struct means filling or
 * creating a page, while the fused moves copy a bare 32-bit slot value. Operands must be read in
 * the order the instruction stores them.
 */
#include "script_vm/struct_instructions.h"

#include "foundation/text/sjis_literal.h"
#include "script_vm/jaffa_vm.h"
#include "script_vm/page.h"
#include "script_vm/page_manager.h"
#include "script_vm/script_types.h"

namespace kolm3vm {

namespace {

const char* Text(const char* utf8) {
    return common::SJ(utf8).c_str();
}

// The message goes in as an argument of "%s", so a percent sign in it is not read as a format.
bool Error(CJaffaVM& vm, const char* utf8) {
    return vm.ReportError("%s", Text(utf8));
}

// Slot `slot` of a current page (local, member or global); the fused moves are
// emitted only for slots that exist, so a missing one is reported, not followed.
std::int32_t* CurrentSlot(CJaffaVM& vm, CPage* page, std::int32_t slot, const char* name) {
    // A null page and a missing slot give the same error, so a member access with no current
    // struct page ends here too.
    if (!page || !page->HasSlot(slot)) [[unlikely]] {
        vm.SlotError(name, slot);
        return nullptr;
    }
    return page->Slots() + slot;
}

// The struct page number stored in (page, slot), with SR_REF's and SH_SR_ASSIGN's texts.
bool StoredStruct(CJaffaVM& vm, std::int32_t number, std::int32_t slot, const char* pageError,
                  const char* slotError, std::int32_t& value) {
    // Two lookups, each with its own message: first the page, then the number in its slot. Whether
    // that number names a struct is left to the caller's copy step.
    const CPage* page = vm.GetPageManager().GetPage(number);
    if (!page)
        return Error(vm, pageError);
    if (!page->GetInt(slot, value))
        return Error(vm, slotError);
    return true;
}

// For these types the slot holds the value itself, so exchanging the two numbers completes the
// swap.
bool IsPlainSwapType(std::int32_t type) {
    return type == TYPE_INT || type == TYPE_FLOAT || type == TYPE_FUNCTYPE || type == TYPE_BOOL;
}

// For these types the slot holds the number of an array page, so the pages are exchanged and not
// the slots.
bool IsArraySwapType(std::int32_t type) {
    return type == TYPE_ARRAY_INT || type == TYPE_ARRAY_FLOAT || type == TYPE_ARRAY_STRING ||
           type == TYPE_ARRAY_STRUCT || type == TYPE_ARRAY_FUNCTYPE || type == TYPE_ARRAY_BOOL;
}

}  // namespace

// Deletes the struct page whose number is on top of the stack; a number the manager cannot delete
// is reported.
bool ExecStructPop(CJaffaVM& vm) {
    std::int32_t number = -1;
    if (!vm.Pop(number, "SR_POP"))
        return false;
    if (!vm.GetPageManager().DeletePage(number))
        return Error(vm, "存在しない構造体ページを削除しようとしている：命令コード【 SR_POP 】");
    return true;
}

bool ExecStructAssign(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(3, "SR_ASSIGN");
    if (!cells)
        return false;
    const std::int32_t destination = cells[0];
    const std::int32_t source = cells[1];
    // The value -1 stands for "no struct". Testing both sides first gives each its own message
    // instead of the general copy error below.
    if (destination == -1)
        return Error(vm, "構造体代入先が存在しません");
    if (source == -1)
        return Error(vm, "構造体代入元が存在しません");
    if (!vm.GetPageManager().AssignStruct(destination, source))
        return Error(vm, "構造体のコピーに失敗しました：命令コード【 SR_ASSIGN 】");
    // The source number goes back on the stack as the value of the assignment expression.
    return vm.Push(source, "SR_ASSIGN");
}

// Differs from SR_ASSIGN in that the source is given as a page and slot to look up, and that
// nothing is pushed afterwards.
bool ExecShStructAssign(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(3, "SH_SR_ASSIGN");
    if (!cells)
        return false;
    const std::int32_t destination = cells[0];
    const std::int32_t number = cells[1];
    const std::int32_t slot = cells[2];
    std::int32_t source = -1;
    if (!StoredStruct(vm, number, slot, "ページの取得に失敗：命令コード【 SH_SR_ASSIGN 】",
                      "構造体ページ番号の取得に失敗：命令コード【 SH_SR_ASSIGN 】", source)) {
        return false;
    }
    if (!vm.GetPageManager().AssignStruct(destination, source)) {
        return vm.ReportInstructionError("SH_SR_ASSIGN",
                                         Text("構造体オブジェクトのコピーに失敗しました\nPage %d <- %d"),
                                         destination, source);
    }
    return true;
}

// Pushes the number of a new page holding a copy of the struct that a page and slot refer to.
// Whoever takes that number from the stack is left with the copy, separate from the source.
bool ExecStructRef(CJaffaVM& vm) {
    const std::int32_t structNumber = vm.ReadOperand();
    const std::int32_t* cells = vm.PopCells(2, "SR_REF");
    if (!cells)
        return false;
    const std::int32_t number = cells[0];
    const std::int32_t slot = cells[1];
    std::int32_t source = -1;
    if (!StoredStruct(vm, number, slot, "ページの取得に失敗：命令コード【 SR_REF 】",
                      "構造体ページ番号の取得に失敗：命令コード【 SR_REF 】", source)) {
        return false;
    }
    std::int32_t copy = -1;
    if (!vm.GetPageManager().CreateStructCopy(source, structNumber, copy))
        return Error(vm, "構造体のコピー生成に失敗：命令コード【 SR_REF 】");
    return vm.Push(copy, "SR_REF");
}

// Works like SR_REF, but the struct's page number is itself on the stack, so no slot lookup is
// needed.
bool ExecStructRef2(CJaffaVM& vm) {
    const std::int32_t structNumber = vm.ReadOperand();
    std::int32_t source = -1;
    if (!vm.Pop(source, "SR_REF2"))
        return false;
    std::int32_t copy = -1;
    if (!vm.GetPageManager().CreateStructCopy(source, structNumber, copy)) {
        return vm.ReportError(
            Text("構造体のコピー生成に失敗：命令コード【 SR_REF2 】\nStructPage = %d, StructNumber = %d"),
            source, structNumber);
    }
    return vm.Push(copy, "SR_REF2");
}

bool ExecShMemStructRef(CJaffaVM& vm) {
    const std::int32_t member = vm.ReadOperand();
    const std::int32_t structNumber = vm.ReadOperand();
    const std::int32_t* source = CurrentSlot(vm, vm.GetStructPage(), member, "SH_MEM_SR_REF");
    if (!source)
        return false;
    std::int32_t copy = -1;
    // A failed copy does not stop the script here: -1 is pushed, whatever the call left in the
    // variable. This is the same "no struct" value that SR_ASSIGN tests for.
    if (!vm.GetPageManager().CreateStructCopy(*source, structNumber, copy))
        copy = -1;
    return vm.Push(copy, "SH_MEM_SR_REF");
}

// Swaps two variables, each given as a page and slot, with the type cell choosing the method.
// Plain values trade places in their slots; strings, structs and arrays keep their slots and trade
// page contents.
bool ExecObjSwap(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(5, "OBJSWAP");
    if (!cells)
        return false;
    const std::int32_t pageA = cells[0];
    const std::int32_t slotA = cells[1];
    const std::int32_t pageB = cells[2];
    const std::int32_t slotB = cells[3];
    const std::int32_t type = cells[4];
    const bool plain = IsPlainSwapType(type);
    const bool pages = type == TYPE_STRING || type == TYPE_STRUCT;
    const bool arrays = IsArraySwapType(type);
    // An unknown type is refused before either variable is read, so nothing has changed by then.
    if (!plain && !pages && !arrays)
        return vm.ReportInstructionError("OBJSWAP", "%s", Text("未対応の型です"));
    CPageManager& manager = vm.GetPageManager();
    std::int32_t a = 0;
    std::int32_t b = 0;
    // Both values are read before either is written. With 3 in the first variable and 8 in the
    // second, a is 3 and b is 8, so the writes below store 8 and then 3.
    if (!manager.GetSlot(pageA, slotA, a)) {
        return vm.ReportInstructionError("OBJSWAP", Text("データ取得に失敗しました\nPage = %d, Index = %d"),
                                         pageA, slotA);
    }
    if (!manager.GetSlot(pageB, slotB, b)) {
        return vm.ReportInstructionError("OBJSWAP", Text("データ取得に失敗しました\nPage = %d, Index = %d"),
                                         pageB, slotB);
    }
    if (plain) {
        if (!manager.SetSlot(pageA, slotA, b)) {
            return vm.ReportInstructionError(
                "OBJSWAP", Text("データ設定に失敗しました\nPage = %d, Index = %d"), pageA, slotA);
        }
        if (!manager.SetSlot(pageB, slotB, a)) {
            return vm.ReportInstructionError(
                "OBJSWAP", Text("データ設定に失敗しました\nPage = %d, Index = %d"), pageB, slotB);
        }
        return true;
    }
    // The variables keep their page numbers; the pages exchange their contents.
    // Both must be pages of the swapped kind: a text moved into a struct page
    // would be read as page numbers, slots moved into a string page as text.
    const std::int32_t kind = type == TYPE_STRING   ? PAGE_STRING
                              : type == TYPE_STRUCT ? PAGE_STRUCT
                                                    : PAGE_ARRAY;
    const CPage* first = manager.GetPage(a);
    const CPage* second = manager.GetPage(b);
    // The null tests come first, since a number that names no page must not be followed to its
    // kind.
    const bool sameKind = first && second && first->m_kind == kind && second->m_kind == kind;
    // The swap runs only once both kinds match. Strings and structs go through SwapMemory, arrays
    // through SwapPages.
    const bool swapped = sameKind && (pages ? manager.SwapMemory(a, b) : manager.SwapPages(a, b));
    if (!swapped) {
        return vm.ReportInstructionError("OBJSWAP",
                                         Text("メモリイメージのスワップに失敗しました\nPage = %d, %d"), a, b);
    }
    return true;
}

// The target operand comes first in the code, then the source, as in the other fused assignments
// here. No page is created or released by the move.
bool ExecShMemAssignLocal(CJaffaVM& vm) {
    const std::int32_t member = vm.ReadOperand();
    const std::int32_t local = vm.ReadOperand();
    const std::int32_t* from = CurrentSlot(vm, vm.GetLocalPage(), local, "SH_MEM_ASSIGN_LOCAL");
    // The target is looked up only if the source was found, so two bad slots still give one error.
    std::int32_t* to = from ? CurrentSlot(vm, vm.GetStructPage(), member, "SH_MEM_ASSIGN_LOCAL") : nullptr;
    if (!to)
        return false;
    *to = *from;
    return true;
}

// The reverse move: the member's value goes into the local, so the first operand is now the local.
bool ExecShLocalAssignMem(CJaffaVM& vm) {
    const std::int32_t local = vm.ReadOperand();
    const std::int32_t member = vm.ReadOperand();
    const std::int32_t* from = CurrentSlot(vm, vm.GetStructPage(), member, "SH_LOCAL_ASSIGN_MEM");
    std::int32_t* to = from ? CurrentSlot(vm, vm.GetLocalPage(), local, "SH_LOCAL_ASSIGN_MEM") : nullptr;
    if (!to)
        return false;
    *to = *from;
    return true;
}

// Stores a truth value, not the raw number: 5 and -1 both become 1, and 0 stays 0.
bool ExecShMemAssignLocalBool(CJaffaVM& vm) {
    const std::int32_t member = vm.ReadOperand();
    const std::int32_t local = vm.ReadOperand();
    const std::int32_t* from = CurrentSlot(vm, vm.GetLocalPage(), local, "SH_MEM_ASSIGN_LOCAL_BOOL");
    std::int32_t* to =
        from ? CurrentSlot(vm, vm.GetStructPage(), member, "SH_MEM_ASSIGN_LOCAL_BOOL") : nullptr;
    if (!to)
        return false;
    *to = *from != 0 ? 1 : 0;
    return true;
}

// Same pattern with the global page as target; the local is checked first.
bool ExecShGlobalAssignLocal(CJaffaVM& vm) {
    const std::int32_t global = vm.ReadOperand();
    const std::int32_t local = vm.ReadOperand();
    const std::int32_t* from = CurrentSlot(vm, vm.GetLocalPage(), local, "SH_GLOBAL_ASSIGN_LOCAL");
    std::int32_t* to = from ? CurrentSlot(vm, vm.GetGlobalPage(), global, "SH_GLOBAL_ASSIGN_LOCAL") : nullptr;
    if (!to)
        return false;
    *to = *from;
    return true;
}

bool ExecShLocRefAssignMem(CJaffaVM& vm) {
    const std::int32_t local = vm.ReadOperand();
    const std::int32_t member = vm.ReadOperand();
    CPage* locals = vm.GetLocalPage();
    // The reference takes two slots: the page number, then the slot index.
    const std::int32_t* reference = CurrentSlot(vm, locals, local, "SH_LOCREF_ASSIGN_MEM");
    if (!reference)
        return false;
    // The second slot needs its own check, because a reference in the last local slot would be
    // read past the page. The sum is made unsigned since signed overflow is undefined in C++.
    if (!locals->HasSlot(static_cast<std::int32_t>(static_cast<std::uint32_t>(local) + 1u)))
        return vm.SlotError("SH_LOCREF_ASSIGN_MEM", local + 1);
    const std::int32_t* value = CurrentSlot(vm, vm.GetStructPage(), member, "SH_LOCREF_ASSIGN_MEM");
    if (!value)
        return false;
    // A reference that names nothing takes nothing, and that is no error.
    CPage* target = vm.GetPageManager().GetPage(reference[0]);
    // The handler succeeds whatever SetInt makes of the slot index.
    if (target)
        target->SetInt(reference[1], *value);
    return true;
}

bool ExecShLocOutOfRange(CJaffaVM& vm) {
    const std::int32_t local = vm.ReadOperand();
    const std::int32_t low = vm.ReadOperand();
    const std::int32_t high = vm.ReadOperand();
    const std::int32_t* value = CurrentSlot(vm, vm.GetLocalPage(), local, "SH_LOC_OUTOFRANGE");
    if (!value)
        return false;
    // The range includes low and excludes high: with 0 and 5, the values 0 to 4 push 0, while -1
    // and 5 push 1. If high is not above low, any value counts as outside.
    return vm.Push(*value < low || *value >= high ? 1 : 0, "SH_LOC_OUTOFRANGE");
}

}  // namespace kolm3vm
