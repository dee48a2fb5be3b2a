#include "script_vm/variable_instructions.h"

#include "foundation/sjis_literal.h"
#include "script_vm/jaffa_vm.h"

namespace kolm3vm {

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
    if (page && page->m_kind == PAGE_ARRAY) {
        return vm.ReportInstructionError(
            "REF", common::SJ("配列への範囲外アクセスエラー\n(Page : %d, Index : %d)\n要素数 = %d").c_str(),
            number, slot, page->GetCount());
    }
    return vm.ReportInstructionError(
        "REF", common::SJ("範囲外アクセスエラー\n(Page = %d, Index = %d)\n要素数 = %d").c_str(), number, slot,
        page ? static_cast<std::int32_t>(page->GetSlotCount()) : -1);
}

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

bool ExecGlobalRef(CJaffaVM& vm) {
    const std::int32_t slot = vm.ReadOperand();
    std::int32_t value = 0;
    CPage* page = vm.GetGlobalPage();
    if (!page || !page->GetInt(slot, value))
        return vm.SlotError("SH_GLOBALREF", slot);
    return vm.Push(value, "SH_GLOBALREF");
}

bool ExecLocalRef(CJaffaVM& vm) {
    const std::int32_t slot = vm.ReadOperand();
    std::int32_t value = 0;
    CPage* page = vm.GetLocalPage();
    if (!page || !page->GetInt(slot, value))
        return vm.SlotError("SH_LOCALREF", slot);
    return vm.Push(value, "SH_LOCALREF");
}

bool ExecIfZero(CJaffaVM& vm) {
    const std::int32_t address = vm.ReadOperand();
    std::int32_t value = 0;
    if (!vm.Pop(value, "IFZ"))
        return false;
    return value != 0 || vm.JumpTo(address);
}

bool ExecIfNotZero(CJaffaVM& vm) {
    const std::int32_t address = vm.ReadOperand();
    std::int32_t value = 0;
    if (!vm.Pop(value, "IFNZ"))
        return false;
    return value == 0 || vm.JumpTo(address);
}

}  // namespace kolm3vm
