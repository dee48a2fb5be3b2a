/*
 * Resolves an array variable, given as a holder page and a slot in it, to the array page whose
 * number that slot contains. LookUpArray builds on FindArrayVariable and uses how far the lookup
 * got to choose which error to report. GetFusedArray does the same for a holder page the caller
 * has already fetched, and also hands back the array's page number.
 */
#include "script_vm/array_variable.h"

#include "foundation/text/sjis_literal.h"
#include "script_vm/jaffa_vm.h"
#include "script_vm/page.h"
#include "script_vm/page_manager.h"
#include "script_vm/script_types.h"

namespace kolm3vm {

const char* ArrayText(const char* utf8) {
    return common::SJ(utf8).c_str();
}

CPage* GetArrayPage(CPageManager& pages, std::int32_t number) {
    CPage* page = pages.GetPage(number);
    return page && page->m_kind == PAGE_ARRAY ? page : nullptr;
}

ArrayVariable FindArrayVariable(CPageManager& pages, std::int32_t page, std::int32_t slot) {
    ArrayVariable variable;
    variable.holder = pages.GetPage(page);
    if (variable.holder && variable.holder->GetInt(slot, variable.number))
        variable.array = GetArrayPage(pages, variable.number);
    return variable;
}

bool LookUpArray(CJaffaVM& vm, const char* name, std::int32_t page, std::int32_t slot,
                 ArrayVariable& variable) {
    variable = FindArrayVariable(vm.GetPageManager(), page, slot);
    if (!variable.holder)
        return vm.ReportInstructionError(name, "%s", ArrayText("ページの取得に失敗１"));
    // Tells a slot that does not exist apart from one whose number names no array page.
    if (!variable.holder->HasSlot(slot))
        return vm.ReportInstructionError(name, "%s", ArrayText("配列ページ番号の取得に失敗１"));
    if (!variable.array)
        return vm.ReportInstructionError(name, "%s", ArrayText("配列ページの取得に失敗しました"));
    return true;
}

CPage* GetFusedArray(CJaffaVM& vm, const char* name, CPage* holder, std::int32_t slot, std::int32_t& number) {
    if (!holder || !holder->HasSlot(slot)) [[unlikely]] {
        vm.SlotError(name, slot);
        return nullptr;
    }
    // Slots() is indexed directly here, which relies on the HasSlot check above.
    number = holder->Slots()[slot];
    CPage* array = GetArrayPage(vm.GetPageManager(), number);
    if (!array) [[unlikely]]
        vm.ReportInstructionError(name, "%s", ArrayText("配列ページの取得に失敗しました"));
    return array;
}

bool IsFlatArrayOf(const CPage& array, std::int32_t elementType) {
    // An array that is not allocated passes whatever its m_subDimensions says; only its element
    // type has to match.
    return GetArrayElementType(array.m_arrayType) == elementType &&
           (!array.m_allocated || array.m_subDimensions == 0);
}

}  // namespace kolm3vm
