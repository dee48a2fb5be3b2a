#include "parts/script_library/operation_rows.h"

#include <utility>

#include "parts/gui_controller_stack.h"
#include "parts/script_library/activity_operations.h"
#include "parts/script_library/construction_operations.h"
#include "parts/script_library/engine_operations.h"
#include "parts/script_library/flat_operations.h"
#include "parts/script_library/hll_arguments.h"
#include "parts/script_library/multi_layout_operations.h"
#include "parts/script_library/part_state_operations.h"
#include "parts/script_library/scroll_list_operations.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/script_library/sprite_operations.h"
#include "parts/script_library/text_box_operations.h"
#include "parts/script_library/whole_state_operations.h"
#include "parts/script_library/widget_operations.h"

namespace partsengine {

namespace {

const SPartOperationRow* FindRow(int number) {
    if (const SPartOperationRow* row = FindOperationRow(GetPartStateOperations(), number))
        return row;
    // ---- Construction steps (318-337), parts-view settings and part-record
    // operations (341-359) ----
    if (const SPartOperationRow* row = FindOperationRow(GetConstructionOperations(), number))
        return row;
    // ---- end of the parts-view settings ----
    // ---- Single-line text box (194-208) ----
    if (const SPartOperationRow* row = FindOperationRow(GetTextBoxOperations(), number))
        return row;
    // ---- end of the single-line text box ----
    if (const SPartOperationRow* row = FindOperationRow(GetFlatOperations(), number))
        return row;
    // ---- Push buttons and check boxes (112-151) ----
    if (const SPartOperationRow* row = FindOperationRow(GetWidgetOperations(), number))
        return row;
    // ---- end of the push buttons and check boxes ----
    // ---- Scroll bars (152-193), list boxes and combo boxes (209-241) ----
    if (const SPartOperationRow* row = FindOperationRow(GetScrollListOperations(), number))
        return row;
    // ---- end of the scroll bars, list boxes and combo boxes ----
    // ---- Multi-line text boxes (242-254) and layout boxes (255-261) ----
    if (const SPartOperationRow* row = FindOperationRow(GetMultiLayoutOperations(), number))
        return row;
    // ---- end of the multi-line text boxes and layout boxes ----
    return FindOperationRow(GetSpriteOperations(), number);
}

const SPartSubOperationRow* FindSubRow(int number) {
    if (const SPartSubOperationRow* row = FindOperationRow(GetPartStateSubOperations(), number))
        return row;
    // ---- Construction sub-operations (158, 161) ----
    if (const SPartSubOperationRow* row = FindOperationRow(GetConstructionSubOperations(), number))
        return row;
    // ---- end of the construction sub-operations ----
    // ---- Single-line text box sub-operations (79-82) ----
    if (const SPartSubOperationRow* row = FindOperationRow(GetTextBoxSubOperations(), number))
        return row;
    // ---- end of the single-line text box sub-operations ----
    if (const SPartSubOperationRow* row = FindOperationRow(GetFlatSubOperations(), number))
        return row;
    // ---- Buttons and check boxes (63-78), radio-button boxes (96-101) ----
    if (const SPartSubOperationRow* row = FindOperationRow(GetWidgetSubOperations(), number))
        return row;
    // ---- end of the button, check-box and radio sub-operations ----
    // ---- List-box and combo-box spare values (83-86) ----
    if (const SPartSubOperationRow* row = FindOperationRow(GetScrollListSubOperations(), number))
        return row;
    // ---- end of the list-box and combo-box spare values ----
    // ---- Multi-line spare values (87-90), layout-box margins (91-95) ----
    if (const SPartSubOperationRow* row = FindOperationRow(GetMultiLayoutSubOperations(), number))
        return row;
    // ---- end of the multi-line spare values and layout-box margins ----
    return FindOperationRow(GetSpriteSubOperations(), number);
}

// One dispatcher entry per number: the table holds plain function pointers.
// The row is found once per number, not at every call.
template <int N>
void RunOperation(const CHLLArguments& arguments) {
    static const PartOperationBody body = FindRow(N)->m_body;
    body(LookUpPart(arguments.Int(0)), arguments);
}

template <int N>
void RunSubOperation(CSubOperationArrays& arrays) {
    static const PartSubOperationBody body = FindSubRow(N)->m_body;
    body(LookUpPart(*arrays.m_ints[0]), arrays);
}

template <int... N>
void AddAll(LibraryOperation* table, int count, std::integer_sequence<int, N...>) {
    (
        [&] {
            if (N < count && FindRow(N))
                table[N] = &RunOperation<N>;
            if (N < CSubOperationTable::kCount) {
                if (const SPartSubOperationRow* row = FindSubRow(N))
                    CSubOperationTable::Register(
                        N, {&RunSubOperation<N>, row->m_ints, row->m_floats, row->m_strings});
            }
        }(),
        ...);
}

}  // namespace

CGUIComponent* LookUpPart(std::int32_t number) {
    return GetPart(number);
}

void AddPartOperations(LibraryOperation* table, int count) {
    AddAll(table, count, std::make_integer_sequence<int, 365>{});

    // ---- Engine, controller-stack and engine-motion operations (1-23) and
    // sub-operations 0-6: no part lookup, plain entries ----
    AddEngineOperations(table, count);
    // ---- end of the engine operations ----

    // ---- Whole-state operations (360-364): the engine's or one part's image ----
    for (const SEngineOperationRow& row : GetWholeStateOperations())
        if (row.m_number < count)
            table[row.m_number] = row.m_body;
    // ---- end of the whole-state operations ----

    // ---- Flat file test (314): a name, no part ----
    for (const SEngineOperationRow& row : GetFlatEngineOperations())
        if (row.m_number < count)
            table[row.m_number] = row.m_body;
    // ---- end of the Flat file test ----

    // ---- Activity operations (24-26) and sub-operations 7-39 ----
    AddActivityOperations(table, count);
    // ---- end of the activity operations ----
}

}  // namespace partsengine
