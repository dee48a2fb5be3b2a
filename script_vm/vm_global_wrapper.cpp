/*
 * Lets engines list, read and set the script's global variables by index. Names come from the
 * loaded script's table, while types and values come from the global page, so the two are
 * bounds-checked separately. Reading gives either the slot's own address or a view of the page it
 * names; writing goes into a plain slot or into the text of a string page.
 */
#include "script_vm/vm_global_wrapper.h"

#include <cstring>

#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "script_vm/jab_file.h"
#include "script_vm/page.h"
#include "script_vm/page_manager.h"
#include "script_vm/page_views.h"
#include "script_vm/script_types.h"

namespace kolm3vm {

// The type list and the slots are both tested, because callers read the type first and then the
// slot.
bool CVMGlobalWrapper::HasVariable(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_page->m_slotTypes.size() &&
           m_page->HasSlot(index);
}

// Callers have passed HasVariable before this. A number that names no page, or one of another
// kind, gives null.
CPage* CVMGlobalWrapper::VariablePage(int index, int kind) const {
    std::int32_t number = -1;
    m_page->GetInt(index, number);
    CPage* page = m_page->m_manager->GetPage(number);
    return page && page->m_kind == kind ? page : nullptr;
}

const char* CVMGlobalWrapper::GetName(int index) {
    const CJabFile* script = m_page->m_manager->GetScript();
    if (!script || index < 0 || static_cast<std::size_t>(index) >= script->GetGlobals().size()) {
        usernotice::ErrorBox("%s", common::SJ("データー範囲外のアクセス【IVMGlobal】").c_str());
        return nullptr;
    }
    return script->GetGlobals()[static_cast<std::size_t>(index)].m_name.c_str();
}

int CVMGlobalWrapper::GetNumof() {
    return static_cast<int>(m_page->GetSlotCount());
}

int CVMGlobalWrapper::GetType(int index) {
    return m_page->GetSlotType(index);
}

// The caller must pick the pointer's meaning by GetType: the same call yields a raw slot address
// for an int and an interface for a string, struct or array.
void* CVMGlobalWrapper::GetValue(int index) {
    if (!HasVariable(index)) {
        usernotice::ErrorBox("%s", common::SJ("データ範囲外のアクセス【IVMGlobal】").c_str());
        return nullptr;
    }
    switch (m_page->GetSlotType(index)) {
        case TYPE_INT:
        case TYPE_FLOAT:
        case TYPE_FUNCTYPE:
        case TYPE_BOOL:
            return m_page->GetSlotAddress(index);
        case TYPE_STRING:
            return GetStringView(VariablePage(index, PAGE_STRING));
        case TYPE_STRUCT:
            return GetStructView(VariablePage(index, PAGE_STRUCT));
        case TYPE_ARRAY_INT:
        case TYPE_ARRAY_FLOAT:
        case TYPE_ARRAY_STRING:
        case TYPE_ARRAY_STRUCT:
        case TYPE_ARRAY_FUNCTYPE:
        case TYPE_ARRAY_BOOL:
        case TYPE_ARRAY_DELEGATE:
            return GetArrayView(VariablePage(index, PAGE_ARRAY));
        default:
            return nullptr;
    }
}

bool CVMGlobalWrapper::SetValue(int index, const void* value) {
    if (!HasVariable(index)) {
        usernotice::ErrorBox("%s", common::SJ("データー範囲外のアクセス【IVMGlobal】").c_str());
        return false;
    }
    const std::int32_t type = m_page->GetSlotType(index);
    // Strings are handled before the class test below: their slot keeps its page number, and only
    // the text in the page is set. A null value is refused, not taken as empty text.
    if (type == TYPE_STRING) {
        CPage* text = VariablePage(index, PAGE_STRING);
        return value && text && text->SetString(static_cast<const char*>(value));
    }
    // A page or reference slot holds a counted page number: a raw value
    // written there would corrupt the counts, so only plain slots take one.
    if (GetSlotClass(type) != SlotClass::Plain) {
        usernotice::ErrorBox("%s", common::SJ("このメンバには設定できない【IVMGlobal】").c_str());
        return false;
    }
    if (!value)
        return false;
    std::int32_t bits;
    // Four bytes are read whatever the type, so a bool must also be passed as a 32-bit value. A
    // float keeps its bits: 0.5f is stored as 1056964608.
    std::memcpy(&bits, value, 4);
    return m_page->SetInt(index, bits);
}

}  // namespace kolm3vm
