/*
 * Gives engines checked access to one level of a script array. Each element access tests the index
 * first, then the level and the array type, and only then touches the slot. On the innermost
 * level, slots hold values or the page numbers of strings and structs; on outer levels they hold
 * the page numbers of sub-arrays, which callers walk through with GetArray. An index out of range
 * shows a message, while a wrong type gives null or false silently.
 */
#include "script_vm/vm_array_wrapper.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "script_vm/jab_file.h"
#include "script_vm/page.h"
#include "script_vm/page_manager.h"
#include "script_vm/page_views.h"
#include "script_vm/script_types.h"

namespace kolm3vm {

namespace {

// The text goes in as an argument to a fixed format, so a percent sign in it stays literal.
void Show(const char* utf8) {
    usernotice::ErrorBox("%s", common::SJ(utf8).c_str());
}

}  // namespace

bool CVMArrayWrapper::InRange(int index) const {
    if (m_page->HasSlot(index))
        return true;
    Show("データー範囲外のアクセス【IVMArray】");
    return false;
}

bool CVMArrayWrapper::IsInnermost() const {
    return m_page->m_subDimensions == 0;
}

// Follows the page number in a slot. An unreadable slot, a number without a page and a page of
// another kind all give null, so callers need no test of their own.
CPage* CVMArrayWrapper::ElementPage(int index, int kind) const {
    std::int32_t number = -1;
    if (!m_page->GetInt(index, number))
        return nullptr;
    CPage* element = m_page->m_manager->GetPage(number);
    return element && element->m_kind == kind ? element : nullptr;
}

int CVMArrayWrapper::GetElementType() {
    return m_page->GetElementType();
}

// Arrays of struct references get null here, although GetStruct does accept them.
const char* CVMArrayWrapper::GetStructTypeName() {
    if (m_page->m_arrayType != TYPE_ARRAY_STRUCT)
        return nullptr;
    const CJabFile* script = m_page->m_manager->GetScript();
    const CStructDef* definition = script ? script->GetStruct(m_page->m_structType) : nullptr;
    return definition ? definition->m_name.c_str() : nullptr;
}

int CVMArrayWrapper::GetNumof() {
    return m_page->GetCount();
}

int CVMArrayWrapper::GetRank() {
    return m_page->m_rank;
}

// Bool elements share the int accessors. On an outer level the address is refused, since writing
// through it would replace sub-array page numbers.
int* CVMArrayWrapper::GetIntAddress(int index) {
    if (!InRange(index))
        return nullptr;
    const std::int32_t type = m_page->m_arrayType;
    if (!IsInnermost() || (type != TYPE_ARRAY_INT && type != TYPE_ARRAY_BOOL))
        return nullptr;
    return m_page->GetSlotAddress(index);
}

float* CVMArrayWrapper::GetFloatAddress(int index) {
    if (!InRange(index))
        return nullptr;
    if (!IsInnermost() || m_page->m_arrayType != TYPE_ARRAY_FLOAT)
        return nullptr;
    // The slot holds the float's own bits, so its address can serve as a float address without
    // conversion.
    return reinterpret_cast<float*>(m_page->GetSlotAddress(index));
}

// Shared by GetString and GetStruct, which each pass the plain and the reference array type they
// accept along with the page kind expected behind the slot.
CPage* CVMArrayWrapper::InnermostElementPage(int index, int arrayType, int refArrayType, int kind) const {
    if (!InRange(index))
        return nullptr;
    if (!IsInnermost()) {
        Show("配列の深度が浅い【IVMArray】");
        return nullptr;
    }
    const std::int32_t type = m_page->m_arrayType;
    if (type != arrayType && type != refArrayType)
        return nullptr;
    return ElementPage(index, kind);
}

IString* CVMArrayWrapper::GetString(int index) {
    return GetStringView(InnermostElementPage(index, TYPE_ARRAY_STRING, TYPE_REF_ARRAY_STRING, PAGE_STRING));
}

IVMStruct* CVMArrayWrapper::GetStruct(int index) {
    return GetStructView(InnermostElementPage(index, TYPE_ARRAY_STRUCT, TYPE_REF_ARRAY_STRUCT, PAGE_STRUCT));
}

// The counterpart of the value accessors: it works only above the innermost level, where slots
// name sub-array pages.
IVMArray* CVMArrayWrapper::GetArray(int index) {
    if (!InRange(index))
        return nullptr;
    if (IsInnermost()) {
        Show("底辺です。データー領域から配列を取ろうとしました【IVMArray】");
        return nullptr;
    }
    switch (m_page->m_arrayType) {
        case TYPE_ARRAY_INT:
        case TYPE_ARRAY_FLOAT:
        case TYPE_ARRAY_STRING:
        case TYPE_ARRAY_STRUCT:
        case TYPE_REF_ARRAY_STRING:
        case TYPE_REF_ARRAY_STRUCT:
        case TYPE_ARRAY_BOOL:
            return GetArrayView(ElementPage(index, PAGE_ARRAY));
        default:
            return nullptr;
    }
}

bool CVMArrayWrapper::SetInt(int index, int value) {
    if (!InRange(index))
        return false;
    const std::int32_t type = m_page->m_arrayType;
    if (!IsInnermost() || (type != TYPE_ARRAY_INT && type != TYPE_ARRAY_BOOL))
        return false;
    return m_page->SetInt(index, value);
}

bool CVMArrayWrapper::SetFloat(int index, float value) {
    if (!InRange(index))
        return false;
    if (!IsInnermost() || m_page->m_arrayType != TYPE_ARRAY_FLOAT)
        return false;
    // The bits are copied, not converted: 1.0f is stored as 1065353216, not as 1.
    std::int32_t bits;
    std::memcpy(&bits, &value, 4);
    return m_page->SetInt(index, bits);
}

// Changes the text of the element's existing string page. Reference arrays are refused, though
// GetString reads them, and a null text is stored as an empty one.
bool CVMArrayWrapper::SetString(int index, const char* text) {
    if (!InRange(index))
        return false;
    if (!IsInnermost() || m_page->m_arrayType != TYPE_ARRAY_STRING)
        return false;
    CPage* element = ElementPage(index, PAGE_STRING);
    return element && element->SetString(text ? text : "");
}

// Replaces the whole array. The old content is freed before the sizes are looked at, so a refused
// size list also leaves the array empty, and a count below 1 is simply a way to free it.
bool CVMArrayWrapper::Alloc(const int* sizes, int count) {
    if (!m_page->Free())
        return false;
    if (count < 1)
        return true;
    if (!sizes || count > kMaxRank)
        return false;
    // The page takes the sizes innermost first; callers give them outermost first.
    std::vector<std::int32_t> innermostFirst(sizes, sizes + count);
    // For an array of 2 rows with 3 elements each, callers pass 2, 3 and the page receives 3, 2.
    std::reverse(innermostFirst.begin(), innermostFirst.end());
    return m_page->Alloc(count, innermostFirst.data(), true);
}

// Resizes the innermost level and keeps the array otherwise. Of the sizes, only the last one
// counts once the array is allocated: an int array of 5 grows for a last size of 8 and shrinks for
// 3.
bool CVMArrayWrapper::Realloc(const int* sizes, int count) {
    if (count < 0 || (count > 0 && !sizes))
        return false;
    // Without sizes there is no size to take: as a size of 0.
    const std::int32_t n = count > 0 ? sizes[count - 1] : 0;
    // Without an allocation there is nothing to keep, so the full size list goes to Alloc; a size
    // of 0 or less leaves the array as it is and succeeds.
    if (!m_page->m_allocated)
        return n > 0 ? Alloc(sizes, count) : true;
    // This comes before the level test, so a multi-dimensional array can still be freed this way.
    if (n <= 0)
        return m_page->Free();
    // Growing an outer level would fill its slots with values where sub-array
    // page numbers belong: only the innermost level changes its count.
    if (!IsInnermost())
        return false;
    if (n == m_page->GetCount())
        return true;
    return n > m_page->GetCount() ? m_page->Grow(n) : m_page->Shrink(n);
}

bool CVMArrayWrapper::Free() {
    return m_page->Free();
}

}  // namespace kolm3vm
