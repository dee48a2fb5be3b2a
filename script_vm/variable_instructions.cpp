/*
 * Executes script instructions that load, store, create and delete variables. A variable is
 * addressed by a page number and a slot, and the slot's 32-bit cell holds either a plain value or
 * the number of another page. Some handlers pop that address from the stack, go through the page
 * manager and push their result; the local ones read slot numbers from the code and work on the
 * current local page. Page and slot are tested before use, and a handler answers false when its
 * instruction fails.
 */
#include "script_vm/variable_instructions.h"

#include "foundation/text/sjis_literal.h"
#include "script_vm/jaffa_vm.h"

namespace kolm3vm {

// Replaces a page number and slot by the value stored there: the cells 5, 2 become the content of
// slot 2 of page 5.
bool ExecRef(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(2, "REF");
    if (!cells)
        return false;
    const std::int32_t number = cells[0];
    const std::int32_t slot = cells[1];
    CPage* page = vm.GetPageManager().GetPage(number);
    std::int32_t value = 0;
    if (page && page->GetInt(slot, value))
        return vm.Push(value, "REF");
    // An array page gets its own message with its element count; a missing page or one of another
    // kind falls through to the general message.
    if (page && page->m_kind == PAGE_ARRAY) {
        return vm.ReportInstructionError(
            "REF", common::SJ("配列への範囲外アクセスエラー\n(Page : %d, Index : %d)\n要素数 = %d").c_str(),
            number, slot, page->GetCount());
    }
    // A slot count of -1 in the message means that the page does not exist, as opposed to a page
    // with 0 slots.
    return vm.ReportInstructionError(
        "REF", common::SJ("範囲外アクセスエラー\n(Page = %d, Index = %d)\n要素数 = %d").c_str(), number, slot,
        page ? static_cast<std::int32_t>(page->GetSlotCount()) : -1);
}

// Stores the value and pushes it back, so that an assignment can itself serve as a value: the
// cells 5, 2, 7 write 7 and leave 7.
bool ExecAssign(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(3, "ASSIGN");
    if (!cells)
        return false;
    const std::int32_t number = cells[0];
    const std::int32_t slot = cells[1];
    const std::int32_t value = cells[2];
    CPage* page = vm.GetPageManager().GetPage(number);
    if (page && page->SetInt(slot, value))
        return vm.Push(value, "ASSIGN");
    if (page && page->m_kind == PAGE_ARRAY) {
        return vm.ReportInstructionError(
            "ASSIGN",
            common::SJ("配列への範囲外代入エラー\nData(Page : %d, Index : %d) = %d\n要素数 = %d").c_str(),
            number, slot, value, page->GetCount());
    }
    return vm.ReportInstructionError(
        "ASSIGN",
        common::SJ("変数代入エラー\nData(Page : %d, Index : %d) = %d\nPageの最大インデックス = %d").c_str(),
        number, slot, value, page ? static_cast<std::int32_t>(page->GetSlotCount()) : -1);
}

// Loads two neighbouring slots at once, as needed for a value that takes a pair of cells.
bool ExecRefRef(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(2, "REFREF");
    if (!cells)
        return false;
    const std::int32_t number = cells[0];
    const std::int32_t slot = cells[1];
    const CPage* page = vm.GetPageManager().GetPage(number);
    std::int32_t first = 0;
    std::int32_t second = 0;
    // slot + 1 is only formed once slot is known to lie inside the page.
    if (!page || !page->GetInt(slot, first) || !page->GetInt(slot + 1, second)) {
        // The second index is added as unsigned because slot may be anything here: 2147483647
        // prints as -2147483648 instead of overflowing a signed integer.
        return vm.ReportInstructionError(
            "REFREF", common::SJ("取得範囲外エラー Page=%d,Index=%d,%d\n").c_str(), number, slot,
            static_cast<std::int32_t>(static_cast<std::uint32_t>(slot) + 1u));
    }
    std::int32_t* pushed = vm.GetStack().PushCells(2);
    if (!pushed)
        return vm.StackOverflow("REFREF");
    pushed[0] = first;
    pushed[1] = second;
    return true;
}

// Writes a pair of cells to slot and slot + 1, then leaves the address, not the written pair, on
// the stack.
bool ExecRefAssign(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(4, "R_ASSIGN");
    if (!cells)
        return false;
    const std::int32_t number = cells[0];
    const std::int32_t slot = cells[1];
    // Page number -1 means there is nothing to write to: the store is skipped without an error,
    // and the address is still pushed so that the stack has the same depth either way.
    if (number != -1 && !vm.GetPageManager().SetSlotPair(number, slot, cells[2], cells[3])) {
        return vm.ReportInstructionError(
            "R_ASSIGN", common::SJ("変数範囲外エラー Page=%d,Index=%d,%d").c_str(), number, slot,
            static_cast<std::int32_t>(static_cast<std::uint32_t>(slot) + 1u));
    }
    std::int32_t* pushed = vm.GetStack().PushCells(2);
    if (!pushed)
        return vm.StackOverflow("R_ASSIGN");
    pushed[0] = number;
    pushed[1] = slot;
    return true;
}

// Makes a struct object and puts its page number into a local slot. A number already in that slot
// is overwritten, not released here.
bool ExecLocalCreate(CJaffaVM& vm) {
    const std::int32_t slot = vm.ReadOperand();
    const std::int32_t structNumber = vm.ReadOperand();
    const CPage* local = vm.GetLocalPage();
    if (!local)
        return vm.ReportInstructionError("SH_LOCALCREATE", "%s",
                                         common::SJ("ローカルページが存在しません").c_str());
    // Tested before the object is made, so that a bad slot leaves nothing behind.
    if (!local->HasSlot(slot))
        return vm.SlotError("SH_LOCALCREATE", slot);
    std::int32_t number = -1;
    if (!vm.GetPageManager().CreateStructPage(structNumber, true, number)) {
        return vm.ReportError(
            common::SJ("【 SH_LOCALCREATE 】命令\n構造体ページの作成に失敗しました StructNum = %d").c_str(),
            structNumber);
    }
    // The constructor ran as a nested call; the local page is current again.
    CPage* page = vm.GetLocalPage();
    // The pointer taken before the constructor ran is not used again, since nested script code may
    // have changed the pages.
    if (!page || !page->SetInt(slot, number))
        return vm.SlotError("SH_LOCALCREATE", slot);
    return true;
}

// Deletes the object whose page number a local slot holds and marks the slot as empty with -1.
bool ExecLocalDelete(CJaffaVM& vm) {
    const std::int32_t slot = vm.ReadOperand();
    const CPage* local = vm.GetLocalPage();
    std::int32_t number = -1;
    if (!local || !local->GetInt(slot, number)) {
        return vm.ReportInstructionError("SH_LOCALDELETE",
                                         common::SJ("範囲外アクセスエラー (Index = %d)").c_str(), slot);
    }
    // The slot holds no object, so deleting it twice is harmless and succeeds.
    if (number == -1)
        return true;
    bool deleted = vm.GetPageManager().DeletePage(number);
    // A failed deletion is reported but does not return yet: the slot is still reset below, and
    // the failure is answered at the end.
    if (!deleted) {
        vm.ReportInstructionError("DeletePage", common::SJ("ページ削除に失敗しました Page = %d").c_str(),
                                  number);
    }
    // The destructor ran as a nested call; look the local page up again.
    CPage* page = vm.GetLocalPage();
    if (!page || !page->SetInt(slot, -1)) {
        return vm.ReportInstructionError("SH_LOCALDELETE",
                                         common::SJ("変数エラー 最大頁数%d : 書き込もうとした頁数%d").c_str(),
                                         page ? static_cast<std::int32_t>(page->GetSlotCount()) : 0, slot);
    }
    return deleted;
}

// Copies text between the string pages named by two local slots. The slots keep their page
// numbers; only the target page's content changes.
bool ExecLocalStringAssignLocal(CJaffaVM& vm) {
    const char* name = "SH_LOCALREF_SASSIGN_LOCALSREF";
    const std::int32_t destinationSlot = vm.ReadOperand();
    const std::int32_t sourceSlot = vm.ReadOperand();
    CPage* local = vm.GetLocalPage();
    const std::int32_t* destination = fused::Cell(vm, local, destinationSlot, name);
    if (!destination)
        return false;
    const std::int32_t* source = fused::Cell(vm, local, sourceSlot, name);
    if (!source)
        return false;
    CPageManager& pages = vm.GetPageManager();
    CPage* target = pages.GetPage(*destination);
    const CPage* origin = pages.GetPage(*source);
    // The kinds are tested before copying because a slot's number alone does not prove that it
    // names a string page.
    if (!target || !origin || target->m_kind != PAGE_STRING || origin->m_kind != PAGE_STRING ||
        !target->CopyString(*origin))
        return vm.ReportInstructionError(name, "%s", common::SJ("copyStringに失敗しました").c_str());
    return true;
}

}  // namespace kolm3vm
