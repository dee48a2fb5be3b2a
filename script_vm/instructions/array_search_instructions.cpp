// Finding, sorting and reversing arrays. Script compare functions run nested
// inside these instructions and may change the heap, so the array is looked up
// again after each call and its slots are never held across one.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "script_vm/instructions/array_instructions.h"
#include "script_vm/instructions/array_variable.h"
#include "script_vm/machine/jaffa_vm.h"
#include "script_vm/heap/page.h"
#include "script_vm/heap/page_manager.h"
#include "script_vm/script/script_types.h"

namespace kolm3vm {

namespace {

const char* T(const char* utf8) {
    return ArrayText(utf8);
}

float AsFloat(std::int32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

std::string_view TextOf(const CPage& page) {
    return {page.GetText(), page.GetTextLength()};
}

// Byte order, unsigned; a prefix sorts first.
bool TextLess(std::string_view a, std::string_view b) {
    const int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return order < 0 || (order == 0 && a.size() < b.size());
}

// Runs a compare function for its result. False when it failed: a failure of
// the call itself is reported with `failure` (naming the instruction when
// `name` is given); an error inside the callee has been shown already and
// halted the machine.
bool CallCompare(CJaffaVM& vm, std::int32_t function, std::int32_t first, std::int32_t second,
                 std::int32_t& result, const char* failure, const char* name = nullptr) {
    const bool called = vm.CallFunctionForResult(function, first, second, result);
    if (vm.IsHalted())
        return false;
    if (called)
        return true;
    return name ? vm.ReportInstructionError(name, "%s", failure) : vm.ReportError("%s", failure);
}

// The text of a string array's element page, or false after reporting.
bool ElementText(CJaffaVM& vm, std::int32_t element, std::string& text) {
    const CPage* page = vm.GetPageManager().GetPage(element);
    if (!page || page->m_kind != PAGE_STRING)
        return vm.ReportError(T("文字列ページ【 %d 】の取得に失敗しました"), element);
    text.assign(TextOf(*page));
    return true;
}

// The slots of an allocated array, as values to sort apart from the page.
std::vector<std::int32_t> TakeSlots(const CPage& array) {
    std::vector<std::int32_t> slots(array.GetSlotCount());
    for (std::size_t i = 0; i < slots.size(); ++i)
        array.GetInt(static_cast<std::int32_t>(i), slots[i]);
    return slots;
}

// Writes sorted slots back. After script code ran, only when the array still
// holds the same elements: page numbers are never duplicated or lost.
void PutSlots(CPageManager& pages, std::int32_t number, const std::vector<std::int32_t>& sorted,
              const std::vector<std::int32_t>* original) {
    CPage* array = GetArrayPage(pages, number);
    if (!array || !array->m_allocated || array->GetSlotCount() != sorted.size())
        return;
    if (original) {
        std::vector<std::int32_t> now = TakeSlots(*array);
        std::vector<std::int32_t> before = *original;
        std::sort(now.begin(), now.end());
        std::sort(before.begin(), before.end());
        if (now != before)
            return;
    }
    std::copy(sorted.begin(), sorted.end(), array->Slots());
}

// The stable insertion sort: each element from the second on moves left past
// every earlier one that `passes(earlier, moving, result)` says it must
// precede. False when a comparison failed; the order reached so far stays.
template <typename Passes>
bool InsertionSort(std::vector<std::int32_t>& slots, Passes passes) {
    for (std::size_t i = 1; i < slots.size(); ++i) {
        const std::int32_t moving = slots[i];
        std::size_t j = i;
        bool ok = true;
        while (j > 0) {
            bool moves = false;
            if (!passes(slots[j - 1], moving, moves)) {
                ok = false;
                break;
            }
            if (!moves)
                break;
            slots[j] = slots[j - 1];
            --j;
        }
        slots[j] = moving;
        if (!ok)
            return false;
    }
    return true;
}

// The same order as InsertionSort with O(n log n) comparisons: a bottom-up
// merge sort in which an element of the right run is taken first only when
// `passes(left, right, result)` says it must precede. Script compare
// functions may be inconsistent, so every step stays inside the runs. False
// when a comparison failed; the slots then still hold every element once.
template <typename Passes>
bool MergeSort(std::vector<std::int32_t>& slots, Passes passes) {
    const std::size_t count = slots.size();
    std::vector<std::int32_t> merged(count);
    for (std::size_t width = 1; width < count; width *= 2) {
        bool ok = true;
        for (std::size_t left = 0; left < count; left += 2 * width) {
            const std::size_t middle = std::min(left + width, count);
            const std::size_t end = std::min(left + 2 * width, count);
            std::size_t i = left, j = middle, out = left;
            while (ok && i < middle && j < end) {
                bool moves = false;
                if (!passes(slots[i], slots[j], moves)) {
                    ok = false;
                    break;
                }
                merged[out++] = moves ? slots[j++] : slots[i++];
            }
            while (i < middle)
                merged[out++] = slots[i++];
            while (j < end)
                merged[out++] = slots[j++];
        }
        slots.swap(merged);
        if (!ok)
            return false;
    }
    return true;
}

// A_FIND on a string array: the first element in the range whose text equals
// the value's; then the value, a temporary, is released.
bool FindText(CJaffaVM& vm, const CPage& array, std::int32_t start, std::int32_t end, std::int32_t value,
              std::int32_t function, std::int32_t& found) {
    CPageManager& pages = vm.GetPageManager();
    const CPage* needle = pages.GetPage(value);
    if (!needle) {
        return vm.ReportError("%s",
                              T("存在しない文字列ページを削除しようとしている：命令コード【 array.Find 】"));
    }
    found = -1;
    if (function == 0) {
        const std::string_view text = TextOf(*needle);
        const std::int32_t last = std::min(end, array.GetCount());
        for (std::int32_t i = std::max(start, 0); i < last; ++i) {
            std::int32_t element = -1;
            array.GetInt(i, element);
            const CPage* page = pages.GetPage(element);
            if (!page)
                return vm.ReportError(T("文字列ページ【 %d 】の取得に失敗しました"), element);
            if (TextOf(*page) == text) {
                found = i;
                break;
            }
        }
    }
    if (!pages.DeletePage(value)) {
        return vm.ReportError("%s",
                              T("存在しない文字列ページを削除しようとしている：命令コード【 array.Find 】"));
    }
    return true;
}

// A_FIND on a struct array: the first element for which f(element, value) is
// not 0. The value is the caller's and stays.
bool FindStruct(CJaffaVM& vm, std::int32_t number, std::int32_t start, std::int32_t end, std::int32_t value,
                std::int32_t function, std::int32_t& found) {
    found = -1;
    for (std::int32_t i = std::max(start, 0); i < end; ++i) {
        const CPage* array = GetArrayPage(vm.GetPageManager(), number);
        std::int32_t element = -1;
        if (!array || !array->GetInt(i, element) || i >= array->GetCount())
            return true;
        std::int32_t result = 0;
        if (!CallCompare(vm, function, element, value, result, T("比較関数呼び出しに失敗しました"), "A_FIND"))
            return false;
        if (result != 0) {
            found = i;
            return true;
        }
    }
    return true;
}

}  // namespace

bool ExecArrayFind(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(6, "A_FIND");
    if (!cells)
        return false;
    const std::int32_t page = cells[0], slot = cells[1], start = cells[2], end = cells[3];
    const std::int32_t value = cells[4], function = cells[5];
    ArrayVariable variable;
    if (!LookUpArray(vm, "A_FIND", page, slot, variable))
        return false;
    const CPage& array = *variable.array;
    const std::int32_t type = array.m_arrayType;
    std::int32_t found = -1;
    const std::int32_t first = std::max(start, 0);
    const std::int32_t last = std::min(end, array.GetCount());
    switch (type) {
        case TYPE_ARRAY_INT:
        case TYPE_ARRAY_FLOAT:
        case TYPE_ARRAY_BOOL:
            // A compare function has nothing to work on here: not found.
            if (function != 0)
                break;
            for (std::int32_t i = first; i < last; ++i) {
                std::int32_t element = 0;
                array.GetInt(i, element);
                const bool match = type == TYPE_ARRAY_INT     ? element == value
                                   : type == TYPE_ARRAY_FLOAT ? AsFloat(element) == AsFloat(value)
                                                              : element == (value != 0 ? 1 : 0);
                if (match) {
                    found = i;
                    break;
                }
            }
            break;
        case TYPE_ARRAY_STRING:
            if (!FindText(vm, array, start, end, value, function, found))
                return false;
            break;
        case TYPE_ARRAY_STRUCT:
            if (!FindStruct(vm, variable.number, start, end, value, function, found))
                return false;
            break;
        default:
            return vm.ReportError(T("配列検索出来ない型【 %d 】です"), type);
    }
    return vm.Push(found, "A_FIND");
}

bool ExecShStringRefArrayFind(CJaffaVM& vm) {
    static constexpr const char* kName = "SH_SREF_A_FIND";
    const std::int32_t* cells = vm.PopCells(6, kName);
    if (!cells)
        return false;
    const std::int32_t page = cells[0], slot = cells[1], start = cells[2], end = cells[3];
    const std::int32_t valuePage = cells[4], valueSlot = cells[5];
    CPageManager& pages = vm.GetPageManager();
    const ArrayVariable variable = FindArrayVariable(pages, page, slot);
    if (!variable.holder || !variable.holder->HasSlot(slot))
        return vm.SlotError(kName, slot);
    if (!variable.array || !IsFlatArrayOf(*variable.array, TYPE_STRING))
        return vm.ReportInstructionError(kName, "%s", T("配列ページの取得に失敗しました"));
    std::int32_t value = -1;
    if (!pages.GetSlot(valuePage, valueSlot, value))
        return vm.SlotError(kName, valueSlot);
    const CPage* needle = pages.GetPage(value);
    if (!needle || needle->m_kind != PAGE_STRING)
        return vm.ReportInstructionError(kName, T("文字列ページ【 %d 】の取得に失敗しました"), value);
    const std::string_view text = TextOf(*needle);
    std::int32_t found = -1;
    const std::int32_t last = std::min(end, variable.array->GetCount());
    for (std::int32_t i = std::max(start, 0); i < last; ++i) {
        const std::int32_t element = variable.array->Slots()[i];
        const CPage* candidate = pages.GetPage(element);
        if (!candidate)
            return vm.ReportInstructionError(kName, T("文字列ページ【 %d 】の取得に失敗しました"), element);
        if (TextOf(*candidate) == text) {
            found = i;
            break;
        }
    }
    return vm.Push(found, kName);
}

bool ExecArraySort(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(3, "A_SORT");
    if (!cells)
        return false;
    const std::int32_t page = cells[0], slot = cells[1], function = cells[2];
    ArrayVariable variable;
    if (!LookUpArray(vm, "A_SORT", page, slot, variable))
        return false;
    const std::int32_t type = variable.array->m_arrayType;
    if (type != TYPE_ARRAY_INT && type != TYPE_ARRAY_FLOAT && type != TYPE_ARRAY_STRING &&
        type != TYPE_ARRAY_STRUCT) {
        return vm.ReportError(T("配列ソート出来ない型【 %d 】です"), type);
    }
    if (!variable.array->m_allocated || variable.array->GetCount() < 2)
        return true;
    CPageManager& pages = vm.GetPageManager();
    const std::int32_t number = variable.number;
    std::vector<std::int32_t> slots = TakeSlots(*variable.array);

    if (function == 0 && type != TYPE_ARRAY_STRUCT) {
        // No script code runs: the order is the insertion sort's, reached directly.
        if (type == TYPE_ARRAY_INT) {
            std::stable_sort(slots.begin(), slots.end());
        } else if (type == TYPE_ARRAY_FLOAT) {
            // Not a strict order with NaN: the insertion sort itself.
            InsertionSort(slots, [](std::int32_t earlier, std::int32_t moving, bool& moves) {
                moves = AsFloat(earlier) > AsFloat(moving);
                return true;
            });
        } else {
            std::vector<std::pair<std::string, std::int32_t>> texts(slots.size());
            for (std::size_t i = 0; i < slots.size(); ++i) {
                if (!ElementText(vm, slots[i], texts[i].first))
                    return false;
                texts[i].second = slots[i];
            }
            std::stable_sort(texts.begin(), texts.end(),
                             [](const auto& a, const auto& b) { return TextLess(a.first, b.first); });
            for (std::size_t i = 0; i < slots.size(); ++i)
                slots[i] = texts[i].second;
        }
        PutSlots(pages, number, slots, nullptr);
        return true;
    }

    // Through the compare function f(earlier, moving): the moving element
    // passes while the result is 1 or more. A stable merge gives the order the
    // stable insertion sort gives for any consistent compare function, with
    // n log n calls instead of n squared.
    const std::vector<std::int32_t> original = slots;
    bool sorted = false;
    if (type == TYPE_ARRAY_STRING) {
        sorted = MergeSort(slots, [&](std::int32_t earlier, std::int32_t moving, bool& moves) {
            // The callee gets copies of the texts and releases them.
            std::string first, second;
            if (!ElementText(vm, earlier, first) || !ElementText(vm, moving, second))
                return false;
            std::int32_t a = -1, b = -1;
            if (!pages.NewStringPageFrom(first.c_str(), a) || !pages.NewStringPageFrom(second.c_str(), b))
                return vm.ReportError("%s", T("比較関数呼び出しに失敗しました"));
            std::int32_t result = 0;
            if (!CallCompare(vm, function, a, b, result, T("比較関数呼び出しに失敗しました")))
                return false;
            moves = result > 0;
            return true;
        });
    } else {
        const char* failure = type == TYPE_ARRAY_INT ? T("比較関数呼び出しに失敗しました(code 1)")
                              : type == TYPE_ARRAY_FLOAT ? T("比較関数呼び出しに失敗しました(code 2)")
                                                         : T("比較関数呼び出しに失敗しました(code 4)");
        sorted = MergeSort(slots, [&](std::int32_t earlier, std::int32_t moving, bool& moves) {
            std::int32_t result = 0;
            if (!CallCompare(vm, function, earlier, moving, result, failure))
                return false;
            moves = result >= 1;
            return true;
        });
    }
    const bool holdsPages = type == TYPE_ARRAY_STRING || type == TYPE_ARRAY_STRUCT;
    PutSlots(pages, number, slots, holdsPages ? &original : nullptr);
    return sorted;
}

bool ExecArraySortByMember(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(3, "A_SORT_MEM");
    if (!cells)
        return false;
    const std::int32_t page = cells[0], slot = cells[1], member = cells[2];
    ArrayVariable variable;
    if (!LookUpArray(vm, "A_SORT_MEM", page, slot, variable))
        return false;
    const CPage& array = *variable.array;
    if (array.m_arrayType != TYPE_ARRAY_STRUCT)
        return vm.ReportError(T("配列メンバソート出来ない型【 %d 】です"), array.m_arrayType);
    if (array.GetCount() == 0)
        return true;
    CPageManager& pages = vm.GetPageManager();
    std::vector<std::int32_t> slots = TakeSlots(array);
    // Each element's member value, read once; no script code runs here.
    std::vector<std::int32_t> keys(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const CPage* object = pages.GetPage(slots[i]);
        if (!object || !object->GetInt(member, keys[i]))
            return vm.ReportError(T("構造体ページ【 %d 】の取得に失敗しました"), slots[i]);
    }
    const std::int32_t memberType = pages.GetPage(slots[0])->GetSlotType(member);
    if (memberType != TYPE_INT && memberType != TYPE_FLOAT && memberType != TYPE_STRING)
        return vm.ReportError(T("配列メンバソート出来ない型【 %d 】です"), memberType);
    if (slots.size() < 2)
        return true;
    std::vector<std::size_t> order(slots.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (memberType == TYPE_INT) {
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    } else if (memberType == TYPE_FLOAT) {
        std::vector<std::int32_t> positions(order.begin(), order.end());
        InsertionSort(positions, [&](std::int32_t earlier, std::int32_t moving, bool& moves) {
            moves = AsFloat(keys[static_cast<std::size_t>(earlier)]) >
                    AsFloat(keys[static_cast<std::size_t>(moving)]);
            return true;
        });
        std::copy(positions.begin(), positions.end(), order.begin());
    } else {
        std::vector<std::string> texts(slots.size());
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (!ElementText(vm, keys[i], texts[i]))
                return false;
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return TextLess(texts[a], texts[b]); });
    }
    std::vector<std::int32_t> sorted(slots.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        sorted[i] = slots[order[i]];
    PutSlots(pages, variable.number, sorted, nullptr);
    return true;
}

bool ExecArrayReverse(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(2, "A_REVERSE");
    if (!cells)
        return false;
    const std::int32_t page = cells[0], slot = cells[1];
    ArrayVariable variable;
    if (!LookUpArray(vm, "A_REVERSE", page, slot, variable))
        return false;
    CPage* array = variable.array;
    if (array->m_allocated && array->GetSlotCount() >= 2)
        std::reverse(array->Slots(), array->Slots() + array->GetSlotCount());
    return true;
}

}  // namespace kolm3vm
