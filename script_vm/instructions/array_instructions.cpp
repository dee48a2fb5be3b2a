/*
 * Runs the array instructions of the script machine. The plain handlers pop a (page, slot) pair
 * naming the variable that holds the array, resolve it with FindArrayVariable, and then measure or
 * change the array page; the fused ones read the slot from the instruction stream and take the
 * holder from the global, struct or local page. Growing, freeing or deleting can run script code
 * through constructors and destructors, so code that goes on working with an array afterwards
 * keeps its page number and looks the pointer up again. A failure ends the handler at once with
 * the result of the report call, so checks come before changes where possible.
 */
#include "script_vm/instructions/array_instructions.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "script_vm/instructions/array_variable.h"
#include "script_vm/machine/jaffa_vm.h"
#include "script_vm/heap/page.h"
#include "script_vm/heap/page_manager.h"
#include "script_vm/script/script_types.h"

namespace kolm3vm {

namespace {

// Several results serve as the format string of a report, so the placeholders in the literal have
// to match the arguments in type and order.
const char* T(const char* utf8) {
    return ArrayText(utf8);
}

// The reference form counts as well, because elements of both hold page numbers that have to be
// released or handed over, not plain values.
bool IsStringArrayType(std::int32_t type) {
    return type == TYPE_ARRAY_STRING || type == TYPE_REF_ARRAY_STRING;
}

bool IsStructArrayType(std::int32_t type) {
    return type == TYPE_ARRAY_STRUCT || type == TYPE_REF_ARRAY_STRUCT;
}

// The size of the innermost level, taken through the first slot of each level
// above it, as GetDims reads it; without a list, for the fused test.
bool GetInnermostSize(CPageManager& pages, const CPage& array, std::int32_t& size) {
    // For a 2 by 3 array the top page has m_subDimensions 1 and its slot 0 names a page with
    // m_subDimensions 0 and three elements, so size becomes 3. The other sub-arrays are not looked
    // at.
    const CPage* level = &array;
    while (true) {
        const std::int32_t depth = level->m_subDimensions;
        if (depth < 0)
            return false;
        if (depth == 0) {
            size = level->GetCount();
            return true;
        }
        // A level whose first slot cannot be read gives false, which callers report as an error
        // and do not take for an empty array.
        std::int32_t first = -1;
        if (!level->GetInt(0, first))
            return false;
        const CPage* next = pages.GetPage(first);
        // Each level lies one below the last, so the walk ends.
        if (!next || next->m_subDimensions != depth - 1)
            return false;
        level = next;
    }
}

// Appends one element to a one-dimensional array (made with its constructor;
// an unallocated array gets its first); element is the new element's value.
bool GrowByOne(CPageManager& pages, std::int32_t number, std::int32_t& element) {
    // Takes the page number instead of a pointer, since the pointer from before the growth may not
    // be used after it.
    CPage* array = GetArrayPage(pages, number);
    if (!array)
        return false;
    // The old count is also the index of the new element: with 3 elements the array grows to 4 and
    // the value is read from slot 3.
    const std::int32_t count = array->GetCount();
    if (!array->Realloc(count + 1))
        return false;
    // Constructors may have run script code: look the array up again.
    array = GetArrayPage(pages, number);
    return array && array->GetInt(count, element);
}

// The fused pushes: a new last element of the flat array (of elementType) in
// holder[slot], made from the page LOC[l] names, which must be of sourceKind
// (else missing, with its number). assign puts the source into the new
// element and reports its own failure.
template <typename Assign>
bool PushBackFromLocal(CJaffaVM& vm, const char* name, CPage* holder, std::int32_t elementType,
                       std::int32_t sourceKind, const char* missing, Assign assign) {
    // The operands follow the opcode in this order, slot first and local second; swapping the two
    // reads would swap their meaning. Both are read before any check.
    const std::int32_t slot = vm.ReadOperand();
    const std::int32_t local = vm.ReadOperand();
    std::int32_t number = -1;
    CPage* array = GetFusedArray(vm, name, holder, slot, number);
    if (!array)
        return false;
    // The growth adds a single element at the end, which only makes sense for a one-level array,
    // and assign expects a page of the matching kind in that element.
    if (!IsFlatArrayOf(*array, elementType))
        return vm.ReportInstructionError(name, "%s", T("配列ページの取得に失敗しました"));
    CPage* locals = vm.GetLocalPage();
    if (!locals || !locals->HasSlot(local))
        return vm.SlotError(name, local);
    // A local slot of this kind holds a page number, not the text or struct itself. The slot is
    // checked against the page's bounds first because Slots() is indexed directly.
    const std::int32_t source = locals->Slots()[local];
    CPageManager& pages = vm.GetPageManager();
    // The source is checked before the array grows, so a wrong page leaves the array as it was.
    // This pointer is not used after the growth; assign gets the numbers and resolves them again.
    const CPage* page = pages.GetPage(source);
    if (!page || page->m_kind != sourceKind)
        return vm.ReportInstructionError(name, T(missing), source);
    std::int32_t element = -1;
    if (!GrowByOne(pages, number, element))
        return vm.ReportError(T("配列ページの確保に失敗：命令コード【 %s 】"), name);
    // By now the array already has its new element, so a failing assign leaves the array one
    // longer, with the element as its constructor made it or partly assigned.
    return assign(pages, element, source);
}

// A struct array's new element assigned from the struct in LOC[l].
bool PushBackStructFromLocal(CJaffaVM& vm, const char* name, CPage* holder) {
    // The local keeps its struct: the source page is not deleted here, unlike the temporary that
    // A_PUSHBACK receives. The lambda captures by reference, which is fine because it is called
    // before this function returns.
    return PushBackFromLocal(
        vm, name, holder, TYPE_STRUCT, PAGE_STRUCT, "構造体ページ【 %d 】の取得に失敗しました",
        [&](CPageManager& pages, std::int32_t element, std::int32_t source) {
            if (!pages.AssignStruct(element, source))
                return vm.ReportError(T("構造体のコピーに失敗しました：命令コード【 %s 】"), name);
            return true;
        });
}

// A string array's new element holding a copy of LOC[l]'s text.
bool PushBackStringFromLocal(CJaffaVM& vm, const char* name, CPage* holder) {
    return PushBackFromLocal(
        vm, name, holder, TYPE_STRING, PAGE_STRING, "文字列ページ【 %d 】の取得に失敗しました",
        [&](CPageManager& pages, std::int32_t element, std::int32_t source) {
            // Both pages are looked up only now, after the growth, because a pointer taken earlier
            // could be stale.
            CPage* target = pages.GetPage(element);
            const CPage* text = pages.GetPage(source);
            if (!target || !text || !target->CopyString(*text))
                return vm.ReportInstructionError(name, "%s", T("copyStringに失敗しました"));
            return true;
        });
}

}  // namespace

// ---------------------------------------------------------------- allocation and size

bool ExecArrayAlloc(CJaffaVM& vm) {
    // The rank lies on top, with that many sizes below it and then the slot and the page, so the
    // rank has to be popped before the number of remaining cells is known.
    std::int32_t rank = 0;
    if (!vm.Pop(rank, "A_ALLOC"))
        return false;
    // A zero or negative rank takes no sizes off the stack, which also keeps a negative number
    // from turning into a huge unsigned count. Alloc still receives the rank as it was popped.
    const std::size_t count = rank > 0 ? static_cast<std::size_t>(rank) : 0;
    const std::int32_t* cells = vm.PopCells(count + 2, "A_ALLOC");
    if (!cells)
        return false;
    const std::int32_t page = cells[0];
    const std::int32_t slot = cells[1];
    // Innermost first; a copy of its own, as constructors push on the stack.
    std::vector<std::int32_t> sizes(cells + 2, cells + 2 + count);
    // With page, slot, 2, 3 and the rank 2 on the stack, the copied sizes are {2, 3} and become
    // {3, 2}.
    std::reverse(sizes.begin(), sizes.end());

    CPageManager& pages = vm.GetPageManager();
    ArrayVariable variable = FindArrayVariable(pages, page, slot);
    if (!variable.holder || !variable.holder->HasSlot(slot)) {
        return vm.ReportInstructionError(
            "A_ALLOC", T("配列ページ番号の取得に失敗しました\nPage = %d, Index = %d"), page, slot);
    }
    if (!variable.array)
        return vm.ReportError("%s", T("array.Alloc()\n配列ページの取得に失敗しました"));
    // Allocating an array that already has content frees that content first, so none of the old
    // elements carry over. Resizing while keeping elements is the work of A_REALLOC.
    if (variable.array->m_allocated && !variable.array->Free())
        return vm.ReportInstructionError("A_ALLOC", "%s", T("配列の解放に失敗しました"));
    // Destructors of the old elements may have run script code.
    CPage* array = GetArrayPage(pages, variable.number);
    if (!array || !array->Alloc(rank, sizes.data(), true))
        return vm.ReportError("%s", T("配列確保に失敗しました：命令コード【 A_ALLOC 】"));
    return true;
}

// Expects page, slot, new count and rank, with the rank on top. All four cells are popped before
// the rank is tested, so a refused rank still consumes its operands.
bool ExecArrayRealloc(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(4, "A_REALLOC");
    if (!cells)
        return false;
    const std::int32_t page = cells[0], slot = cells[1], count = cells[2], rank = cells[3];
    if (rank != 1)
        return vm.ReportError("%s", T("この命令は一次元のみ使用可能です【 A_REALLOC 】"));
    const ArrayVariable variable = FindArrayVariable(vm.GetPageManager(), page, slot);
    if (!variable.holder || !variable.holder->HasSlot(slot))
        return vm.ReportError(T("配列ページ番号の取得に失敗：命令コード【 %s 】"), "A_REALLOC");
    if (!variable.array)
        return vm.ReportError(T("配列ページの取得に失敗：命令コード【 %s 】"), "A_REALLOC");
    // Realloc may run script code, but nothing here touches the array afterwards, so no second
    // lookup is needed.
    if (!variable.array->Realloc(count))
        return vm.ReportError(T("配列再確保に失敗しました：命令コード【 %s 】"), "A_REALLOC");
    return true;
}

// Frees the content through the array page and does not write the holder's slot, so the variable
// goes on naming the same page number.
bool ExecArrayFree(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(2, "A_FREE");
    if (!cells)
        return false;
    const std::int32_t page = cells[0], slot = cells[1];
    const ArrayVariable variable = FindArrayVariable(vm.GetPageManager(), page, slot);
    if (!variable.holder || !variable.holder->HasSlot(slot)) {
        return vm.ReportInstructionError(
            "A_FREE", T("配列ページ番号の取得に失敗しました\nPage = %d, Index = %d"), page, slot);
    }
    if (!variable.array)
        return vm.ReportError("%s", T("配列ページの取得に失敗：命令コード【 A_FREE 】"));
    if (!variable.array->Free())
        return vm.ReportInstructionError("A_FREE", T("配列削除に失敗しました\nPage = %d"), variable.number);
    return true;
}

bool ExecArrayNumof(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(3, "A_NUMOF");
    if (!cells)
        return false;
    const std::int32_t page = cells[0], slot = cells[1], dimension = cells[2];
    const ArrayVariable variable = FindArrayVariable(vm.GetPageManager(), page, slot);
    if (!variable.holder || !variable.holder->HasSlot(slot))
        return vm.ReportInstructionError("A_NUMOF", "%s", T("配列ページの取得に失敗しました"));
    // A slot holding -1 names no array at all. It is tested before the general lookup failure so
    // that the script gets the more precise message.
    if (variable.number == -1) {
        return vm.ReportInstructionError("A_NUMOF", "%s",
                                         T("NULL配列オブジェクトに対してNumof関数が呼ばれました"));
    }
    if (!variable.array)
        return vm.ReportInstructionError("A_NUMOF", "%s", T("配列ページの取得に失敗しました"));
    std::int32_t size = 0;
    // The dimension comes straight from the script and is not checked here; a false result from
    // GetDimSize becomes the script error.
    if (!variable.array->GetDimSize(dimension, size))
        return vm.ReportInstructionError("A_NUMOF", "%s", T("配列要素の取得に失敗しました"));
    return vm.Push(size, "A_NUMOF");
}

// Pops nothing and asks for no dimension, so it pushes the count of the top level. A null from
// GetFusedArray ends the instruction with false, without a further report here.
bool ExecShGlobalArrayNumof(CJaffaVM& vm) {
    const std::int32_t slot = vm.ReadOperand();
    std::int32_t number = -1;
    const CPage* array = GetFusedArray(vm, "SH_GLOBAL_A_NUMOF", vm.GetGlobalPage(), slot, number);
    return array && vm.Push(array->GetCount(), "SH_GLOBAL_A_NUMOF");
}

bool ExecShMemArrayNumof(CJaffaVM& vm) {
    const std::int32_t slot = vm.ReadOperand();
    std::int32_t number = -1;
    const CPage* array = GetFusedArray(vm, "SH_MEM_A_NUMOF", vm.GetStructPage(), slot, number);
    return array && vm.Push(array->GetCount(), "SH_MEM_A_NUMOF");
}

// Pushes 1 for an empty array and 0 otherwise. For an array of several levels the innermost size
// decides, so a 2 by 3 array is judged by the 3.
bool ExecArrayEmpty(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(2, "A_EMPTY");
    if (!cells)
        return false;
    const std::int32_t page = cells[0], slot = cells[1];
    CPageManager& pages = vm.GetPageManager();
    const ArrayVariable variable = FindArrayVariable(pages, page, slot);
    if (!variable.holder)
        return vm.ReportInstructionError("A_EMPTY", "%s", T("ページの取得に失敗１"));
    if (!variable.holder->HasSlot(slot))
        return vm.ReportInstructionError("A_EMPTY", "%s", T("配列ページ番号の取得に失敗１"));
    if (!variable.array)
        return vm.ReportInstructionError("A_EMPTY", "%s", T("関数ページの取得に失敗２"));
    // An unallocated array skips the walk and keeps this 0, so it counts as empty and raises no
    // error.
    std::int32_t size = 0;
    if (variable.array->m_allocated && !GetInnermostSize(pages, *variable.array, size))
        return vm.ReportInstructionError("A_EMPTY", "%s", T("次元要素数の取得に失敗"));
    return vm.Push(size == 0 ? 1 : 0, "A_EMPTY");
}

// Both operands are read before any return, so that when no jump is taken execution goes on behind
// them and does not read the target as the next instruction.
bool ExecShIfMemArrayNotEmpty(CJaffaVM& vm) {
    const std::int32_t slot = vm.ReadOperand();
    const std::int32_t target = vm.ReadOperand();
    std::int32_t number = -1;
    const CPage* array = GetFusedArray(vm, "SH_IF_MEM_A_NOTEMPTY", vm.GetStructPage(), slot, number);
    if (!array)
        return false;
    if (!array->m_allocated)
        return true;
    std::int32_t size = 0;
    if (!GetInnermostSize(vm.GetPageManager(), *array, size))
        return vm.ReportInstructionError("SH_IF_MEM_A_NOTEMPTY", "%s", T("次元要素数の取得に失敗"));
    // An empty array returns true without jumping and the script falls through; otherwise the
    // result of the jump is the result of the instruction.
    return size == 0 || vm.JumpTo(target);
}

// ---------------------------------------------------------------- copying and filling

bool ExecArrayRef(CJaffaVM& vm) {
    // Replaces an array's page number on the stack with that of a new copy. The source page is
    // left alone, and whoever pops the copy has to deal with its lifetime.
    std::int32_t source = -1;
    if (!vm.Pop(source, "A_REF"))
        return false;
    CPageManager& pages = vm.GetPageManager();
    // The -1 marks that no page was made yet. If the source is not an array, CreateArrayCopy is
    // not called and the clean-up below has nothing to delete.
    std::int32_t copy = -1;
    if (!GetArrayPage(pages, source) || !pages.CreateArrayCopy(source, copy)) {
        // A copy that failed half way holds only what it made itself.
        if (copy >= 0)
            pages.DeletePage(copy);
        return vm.ReportError("%s", T("配列一時オブジェクトの作成に失敗しました"));
    }
    return vm.Push(copy, "A_REF");
}

// The destination is given as a variable, by page and slot, while the source is given directly as
// an array page number. Each has its own start index, and one count serves both.
bool ExecArrayCopy(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(6, "A_COPY");
    if (!cells)
        return false;
    const std::int32_t page = cells[0], slot = cells[1], start = cells[2];
    const std::int32_t source = cells[3], sourceStart = cells[4], count = cells[5];
    CPageManager& pages = vm.GetPageManager();
    const ArrayVariable variable = FindArrayVariable(pages, page, slot);
    if (!variable.holder)
        return vm.ReportError("%s", T("ページの取得に失敗１：命令コード【 A_COPY 】"));
    if (!variable.holder->HasSlot(slot))
        return vm.ReportError("%s", T("配列ページ番号の取得に失敗１：命令コード【 A_COPY 】"));
    if (!variable.array)
        return vm.ReportError("%s", T("配列ページの取得に失敗２：命令コード【 A_COPY 】"));
    const CPage* from = GetArrayPage(pages, source);
    if (!from)
        return vm.ReportError("%s", T("配列ページの取得に失敗３：命令コード【 A_COPY 】"));
    // The lengths serve only the failure report. They are read before CopyRange because neither
    // array pointer is used once it has run.
    const std::int32_t destinationLength = static_cast<std::int32_t>(variable.array->GetSlotCount());
    const std::int32_t sourceLength = static_cast<std::int32_t>(from->GetSlotCount());
    std::int32_t copied = 0;
    if (!pages.CopyRange(variable.number, start, source, sourceStart, count, copied)) {
        return vm.ReportError(T("配列のコピーに失敗：命令コード【 A_COPY 】\nSrcIndex = %d, DestIndex = %d, "
                                "Length = %d\nDestLength = %d, SrcLength = %d"),
                              sourceStart, start, count, destinationLength, sourceLength);
    }
    return vm.Push(copied, "A_COPY");
}

// Pops page, slot, start, count and value, and pushes the number of elements that FillRange
// reports as filled.
bool ExecArrayFill(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(5, "A_FILL");
    if (!cells)
        return false;
    const std::int32_t page = cells[0], slot = cells[1], start = cells[2], count = cells[3];
    const std::int32_t value = cells[4];
    CPageManager& pages = vm.GetPageManager();
    const ArrayVariable variable = FindArrayVariable(pages, page, slot);
    if (!variable.holder)
        return vm.ReportError("%s", T("ページの取得に失敗１：命令コード【 A_FILL 】"));
    if (!variable.holder->HasSlot(slot))
        return vm.ReportError("%s", T("配列ページ番号の取得に失敗：命令コード【 A_FILL 】"));
    if (!variable.array)
        return vm.ReportError("%s", T("関数ページの取得に失敗２：命令コード【 A_FILL 】"));
    // The type is kept now, because it decides after the fill whether the value's page has to be
    // deleted and the array pointer is not used again by then.
    const std::int32_t type = variable.array->m_arrayType;
    std::int32_t filled = 0;
    if (!pages.FillRange(variable.number, start, count, value, filled))
        return vm.ReportError("%s", T("配列のＦＩＬＬに失敗：命令コード【 A_FILL 】"));
    // A string or struct value was a temporary; its text or members are copied.
    if (IsStringArrayType(type) && !pages.DeletePage(value))
        return vm.ReportError("%s", T("popオブジェクトの開放に失敗：命令コード【 A_FILL 】"));
    if (IsStructArrayType(type) && !pages.DeletePage(value))
        return vm.ReportError("%s", T("命令コード【 A_FILL 】\n構造体一時オブジェクトの解放に失敗しました"));
    return vm.Push(filled, "A_FILL");
}

// ---------------------------------------------------------------- growing and shrinking

bool ExecArrayPushBack(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(3, "A_PUSHBACK");
    if (!cells)
        return false;
    const std::int32_t page = cells[0], slot = cells[1], value = cells[2];
    CPageManager& pages = vm.GetPageManager();
    const ArrayVariable variable = FindArrayVariable(pages, page, slot);
    if (!variable.holder || !variable.holder->HasSlot(slot))
        return vm.ReportError(T("配列ページ番号の取得に失敗：命令コード【 %s 】"), "A_PUSHBACK");
    if (!variable.array) {
        return vm.ReportError(T("配列ページ【 %d 】の取得に失敗：命令コード【 %s 】"), variable.number,
                              "A_PUSHBACK");
    }
    // Type and index are taken before the growth, since the pointer may be stale after it. With 3
    // elements the index is 3, the array grows to 4 slots and the value goes into the last one.
    const std::int32_t type = variable.array->m_arrayType;
    const std::int32_t index = variable.array->GetCount();
    if (!variable.array->Realloc(index + 1))
        return vm.ReportError(T("配列ページの確保に失敗：命令コード【 %s 】"), "A_PUSHBACK");
    // A constructor of the new element may have run script code.
    CPage* array = GetArrayPage(pages, variable.number);
    if (!array || !array->HasSlot(index))
        return vm.ReportError(T("ページが存在しない%d：命令コード【 A_PUSHBACK 】"), page);
    if (IsStringArrayType(type)) {
        // The array takes over the pushed page in place of the one the growth made.
        const std::int32_t made = array->Slots()[index];
        // The growth made a page for the new slot. It is deleted before its number is overwritten,
        // as nothing would name it afterwards.
        if (!pages.DeletePage(made))
            return vm.ReportError(T("ページ削除に失敗%d：命令コード【 A_PUSHBACK 】"), page);
        // The value's page is stored, not copied, so unlike the struct case below it must not be
        // deleted here: the array slot now refers to it.
        array = GetArrayPage(pages, variable.number);
        if (!array || !array->SetInt(index, value))
            return vm.ReportError(T("ページが存在しない%d：命令コード【 A_PUSHBACK 】"), page);
        return true;
    }
    if (IsStructArrayType(type)) {
        // A struct is copied member by member into the element the growth made, which keeps its
        // own page. The pushed temporary is then no longer needed and is deleted.
        if (!pages.AssignStruct(array->Slots()[index], value))
            return vm.ReportError("%s", T("構造体のコピーに失敗しました：命令コード【 A_PUSHBACK 】"));
        if (!pages.DeletePage(value)) {
            return vm.ReportError(
                "%s", T("命令コード【 A_PUSHBACK 】\n構造体一時オブジェクトの解放に失敗しました"));
        }
        return true;
    }
    // Other element types fit in the cell itself, so the popped value is stored as it is and no
    // page has to be released.
    array->Slots()[index] = value;
    return true;
}

bool ExecArrayPopBack(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(2, "A_POPBACK");
    if (!cells)
        return false;
    const std::int32_t page = cells[0], slot = cells[1];
    const ArrayVariable variable = FindArrayVariable(vm.GetPageManager(), page, slot);
    if (!variable.holder || !variable.holder->HasSlot(slot))
        return vm.ReportError(T("配列ページ番号の取得に失敗：命令コード【 %s 】"), "A_POPBACK");
    if (!variable.array)
        return vm.ReportError(T("配列ページの取得に失敗：命令コード【 %s 】"), "A_POPBACK");
    // An array emptied by erasing stays allocated with no elements: popping it,
    // like popping an unallocated one, changes nothing.
    const std::int32_t count = variable.array->GetCount();
    if (count > 0 && !variable.array->Realloc(count - 1))
        return vm.ReportError(T("配列ページの確保に失敗：命令コード【 %s 】"), "A_POPBACK");
    return true;
}

// Pops page, slot, index and value. The index is not const because it is clamped below, while in
// an empty array it has no effect: the value becomes element 0.
bool ExecArrayInsert(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(4, "A_INSERT");
    if (!cells)
        return false;
    const std::int32_t page = cells[0], slot = cells[1], value = cells[3];
    std::int32_t index = cells[2];
    ArrayVariable variable;
    if (!LookUpArray(vm, "A_INSERT", page, slot, variable))
        return false;
    CPage* array = variable.array;
    const std::int32_t count = array->GetCount();
    if (count >= 1) {
        // Levels above the innermost hold sub-array pages, not values.
        if (array->m_subDimensions != 0 || !array->Resize(array->GetSize() + 4))
            return vm.ReportInstructionError("A_INSERT", "%s", T("メモリサイズ変更に失敗しました"));
        // Never after the last element.
        index = std::clamp(index, 0, count - 1);
        // Fetched after Resize, which may move the storage. The resize by 4 bytes made room for
        // one more slot.
        std::int32_t* slots = array->Slots();
        // With 3 elements and index 1, the two slots from 1 on move to 2, 8 bytes in all, and the
        // value goes into slot 1. An index of 9 is clamped to 2, so the value lands before the old
        // last element. The ranges overlap, hence memmove.
        std::memmove(slots + index + 1, slots + index, static_cast<std::size_t>(count - index) * 4);
        slots[index] = value;
        return true;
    }
    const CPage* holder = variable.holder;
    // The holder's owner is checked before Free and Alloc, so a failure here leaves the array
    // unchanged.
    if (holder->m_owner < 0)
        return vm.ReportInstructionError("A_INSERT", "%s", T("配列構造体の取得に失敗１"));
    if (!holder->GetOwnerRecord())
        return vm.ReportInstructionError("A_INSERT", "%s", T("配列構造体の取得に失敗２"));
    // An array emptied by erasing is still allocated; it starts again from one element.
    const std::int32_t one[1] = {1};
    if (!array->Free() || !array->Alloc(1, one, false))
        return vm.ReportInstructionError("A_INSERT", "%s", T("配列確保に失敗しました"));
    CPageManager& pages = vm.GetPageManager();
    // Freeing and allocating may have replaced what the old pointer referred to, so the variable
    // is resolved anew from its page and slot.
    variable = FindArrayVariable(pages, page, slot);
    if (!variable.array)
        return vm.ReportInstructionError("A_INSERT", "%s", T("配列ページ番号の取得に失敗"));
    array = variable.array;
    const std::int32_t type = array->m_arrayType;
    if (IsStringArrayType(type) || IsStructArrayType(type)) {
        // For strings and structs slot 0 already names a page after the allocation. It is deleted
        // first, because overwriting the slot would leave nothing naming it.
        if (!pages.DeletePage(array->Slots()[0]))
            return vm.ReportInstructionError("A_INSERT", "%s", T("旧データのページ解放に失敗しました"));
        array = GetArrayPage(pages, variable.number);
        if (!array || !array->HasSlot(0))
            return vm.ReportInstructionError("A_INSERT", "%s", T("配列ページ番号の取得に失敗"));
    }
    array->Slots()[0] = value;
    return true;
}

// Pushes 1 when an element was erased and 0 when the index lies outside the array. A bad index is
// therefore an answer to the script and not an error.
bool ExecArrayErase(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(3, "A_ERASE");
    if (!cells)
        return false;
    const std::int32_t page = cells[0], slot = cells[1], index = cells[2];
    ArrayVariable variable;
    if (!LookUpArray(vm, "A_ERASE", page, slot, variable))
        return false;
    if (index < 0 || index >= variable.array->GetCount())
        return vm.Push(0, "A_ERASE");
    // The element is released while its slot still names it; the move below overwrites that slot.
    if (!variable.array->ReleaseElementAt(index))
        return vm.ReportError("%s", T("array.Eraseでのオブジェクト削除に失敗しました"));
    // A destructor may have run script code; the release left the index in range.
    CPage* array = GetArrayPage(vm.GetPageManager(), variable.number);
    if (!array || !array->HasSlot(index))
        return vm.ReportInstructionError("A_ERASE", "%s", T("配列ページの取得に失敗しました"));
    const std::uint32_t count = array->GetSlotCount();
    if (count == 1) {
        // The last element goes: the array stays allocated, with no elements.
        array->SetSize(0);
        return vm.Push(1, "A_ERASE");
    }
    std::int32_t* slots = array->Slots();
    // With 4 slots and index 1, the (4 - 1 - 1) = 2 slots behind it move down by one, 8 bytes in
    // all. Erasing the last element moves 0 bytes.
    std::memmove(slots + index, slots + index + 1, (count - 1 - static_cast<std::uint32_t>(index)) * 4);
    // The shrink by one slot has to follow the move, or the last element would be cut off before
    // it was moved down.
    if (!array->Resize(array->GetSize() - 4))
        return vm.ReportInstructionError("A_ERASE", "%s", T("メモリサイズ変更に失敗しました"));
    return vm.Push(1, "A_ERASE");
}

// The three struct forms differ only in the holder: here the array variable lies on the struct
// page, while the source is a local as in the others.
bool ExecShMemArrayPushBackLoc(CJaffaVM& vm) {
    return PushBackStructFromLocal(vm, "SH_MEM_A_PUSHBACK_LOC", vm.GetStructPage());
}

bool ExecShGlobalArrayPushBackLoc(CJaffaVM& vm) {
    return PushBackStructFromLocal(vm, "SH_GLOBAL_A_PUSHBACK_LOC", vm.GetGlobalPage());
}

// The local page serves both as the holder of the array and as the place of the source struct, so
// both operands index the same page.
bool ExecShLocArrayPushBackLoc(CJaffaVM& vm) {
    return PushBackStructFromLocal(vm, "SH_LOC_A_PUSHBACK_LOC", vm.GetLocalPage());
}

// The text is copied into a new string page, so later changes to the local do not reach the
// element and the local keeps its own page.
bool ExecShLocArrayPushBackLocCopy(CJaffaVM& vm) {
    return PushBackStringFromLocal(vm, "SH_LOC_A_PUSHBACK_LOCCOPY", vm.GetLocalPage());
}

bool ExecShGlobalArrayPushBackLocCopy(CJaffaVM& vm) {
    return PushBackStringFromLocal(vm, "SH_GLOBAL_A_PUSHBACK_LOCCOPY", vm.GetGlobalPage());
}

bool ExecShMemArrayPushBackLocCopy(CJaffaVM& vm) {
    return PushBackStringFromLocal(vm, "SH_MEM_A_PUSHBACK_LOCCOPY", vm.GetStructPage());
}

}  // namespace kolm3vm
