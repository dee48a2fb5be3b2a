/*
 * Gives typed access to the members of one struct page by index. The typed getters and setters
 * first ask MemberType for the slot's type and give null or false when it does not fit. Numbers
 * lie in the slot itself, while a string, struct or array slot holds a page number that MemberPage
 * looks up through the page's manager.
 */
#include "script_vm/vm_struct_wrapper.h"

#include <cstring>

#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "script_vm/page.h"
#include "script_vm/page_manager.h"
#include "script_vm/page_views.h"
#include "script_vm/script_types.h"

namespace kolm3vm {

// Callers rely on the -1 for a bad index differing from the type they test for.
std::int32_t CVMStructWrapper::MemberType(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_page->m_slotTypes.size()) {
        usernotice::ErrorBox("%s", common::SJ("データ範囲外のアクセス【 IVMStruct 】").c_str());
        return -1;
    }
    return m_page->m_slotTypes[static_cast<std::size_t>(index)];
}

// Gives null when the number leads to no page or to one of another kind; the getters hand that
// null on to the view functions.
CPage* CVMStructWrapper::MemberPage(int index, int kind) const {
    std::int32_t number = -1;
    if (!m_page->GetInt(index, number)) {
        usernotice::ErrorBox("%s", common::SJ("データー範囲外のアクセス【IVMStruct】").c_str());
        return nullptr;
    }
    CPage* member = m_page->m_manager->GetPage(number);
    return member && member->m_kind == kind ? member : nullptr;
}

// The pointer leads into the owner's own name string and lasts no longer than it.
const char* CVMStructWrapper::GetTypeName() {
    const COwnerEntry* owner = m_page->GetOwnerRecord();
    return owner && owner->m_struct ? owner->m_struct->m_name.c_str() : nullptr;
}

int CVMStructWrapper::GetNumof() {
    return static_cast<int>(m_page->GetSlotCount());
}

int CVMStructWrapper::GetType(int index) {
    return MemberType(index);
}

// The caller gets the live slot, so writing through the pointer changes the member.
int* CVMStructWrapper::GetIntAddress(int index) {
    const std::int32_t type = MemberType(index);
    if (type != TYPE_INT && type != TYPE_BOOL)
        return nullptr;
    return m_page->GetSlotAddress(index);
}

float* CVMStructWrapper::GetFloatAddress(int index) {
    if (MemberType(index) != TYPE_FLOAT)
        return nullptr;
    return reinterpret_cast<float*>(m_page->GetSlotAddress(index));
}

IString* CVMStructWrapper::GetString(int index) {
    if (MemberType(index) != TYPE_STRING)
        return nullptr;
    return GetStringView(MemberPage(index, PAGE_STRING));
}

IVMStruct* CVMStructWrapper::GetStruct(int index) {
    if (MemberType(index) != TYPE_STRUCT)
        return nullptr;
    return GetStructView(MemberPage(index, PAGE_STRUCT));
}

IVMArray* CVMStructWrapper::GetArray(int index) {
    switch (MemberType(index)) {
        case TYPE_ARRAY_INT:
        case TYPE_ARRAY_FLOAT:
        case TYPE_ARRAY_STRING:
        case TYPE_ARRAY_STRUCT:
        case TYPE_ARRAY_BOOL:
        case TYPE_ARRAY_DELEGATE:
            return GetArrayView(MemberPage(index, PAGE_ARRAY));
        default:
            return nullptr;
    }
}

bool CVMStructWrapper::SetInt(int index, int value) {
    const std::int32_t type = MemberType(index);
    if (type != TYPE_INT && type != TYPE_BOOL)
        return false;
    return m_page->SetInt(index, value);
}

bool CVMStructWrapper::SetFloat(int index, float value) {
    if (MemberType(index) != TYPE_FLOAT)
        return false;
    std::int32_t bits;
    // Copies the bit pattern, not the number: 1.0f is stored as 0x3F800000.
    std::memcpy(&bits, &value, 4);
    return m_page->SetInt(index, bits);
}

bool CVMStructWrapper::SetString(int index, const char* text) {
    if (MemberType(index) != TYPE_STRING)
        return false;
    // The slot keeps its page number; only that page's text changes.
    CPage* member = MemberPage(index, PAGE_STRING);
    return member && member->SetString(text ? text : "");
}

}  // namespace kolm3vm
