#pragma once

#include <cstdint>

namespace kolm3vm {

class CJaffaVM;
class CPage;
class CPageManager;

// The lookups shared by the array instructions. An array variable is
// addressed as (page, slot); the slot holds the number of its array page.
struct ArrayVariable {
    CPage* holder = nullptr;   // the page holding the slot
    std::int32_t number = -1;  // the number stored in the slot
    CPage* array = nullptr;    // the array page it names, or null
};

// A Shift-JIS text of the system's own, from its UTF-8 literal.
const char* ArrayText(const char* utf8);

// The array page a number names; null for no page and for pages of other kinds.
CPage* GetArrayPage(CPageManager& pages, std::int32_t number);

// Whatever of the variable exists; nothing is reported.
ArrayVariable FindArrayVariable(CPageManager& pages, std::int32_t page, std::int32_t slot);

// The lookup of A_ERASE, A_INSERT, A_FIND, A_SORT, A_SORT_MEM and A_REVERSE:
// false after reporting a missing page, slot or array page for the instruction.
bool LookUpArray(CJaffaVM& vm, const char* name, std::int32_t page, std::int32_t slot,
                 ArrayVariable& variable);

// The array in slot `slot` of a current page (local, member or global) for a
// fused instruction; null after reporting. number gets the array page's number.
CPage* GetFusedArray(CJaffaVM& vm, const char* name, CPage* holder, std::int32_t slot, std::int32_t& number);

// A one-dimensional array (or one not allocated yet) of the element type.
bool IsFlatArrayOf(const CPage& array, std::int32_t elementType);

}  // namespace kolm3vm
