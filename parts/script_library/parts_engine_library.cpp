#include "parts/script_library/parts_engine_library.h"

#include <array>

#include "parts/gui_component.h"
#include "parts/gui_controller_stack.h"
#include "parts/gui_engine.h"
#include "parts/gui_message_list.h"
#include "parts/script_library/hll_arguments.h"
#include "parts/script_library/message_operations.h"
#include "parts/script_library/operation_rows.h"
#include "parts/script_library/sub_operation_table.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_check_box_view.h"
#include "parts/widgets/gui_parts_view.h"
#include "parts/widgets/gui_radio_button_box_view.h"
#include "parts/widgets/gui_text_box_view.h"
#include "parts/widgets/gui_scrollbar_view.h"
#include "parts/widgets/gui_list_box_view.h"
#include "parts/widgets/gui_combo_box_view.h"
#include "parts/widgets/gui_layout_box_view.h"
#include "parts/widgets/gui_multi_text_box_view.h"
#include "script_vm/vm_interface.h"

namespace partsengine {

namespace {

constexpr int kOperationCount = 365;

CPartsEngineTargets g_targets;

using Operation = void (*)(const CHLLArguments& args);

CGUIMessageList* Messages() {
    CGUIEngine* engine = GetEngine();
    return engine ? &engine->GetMessages() : g_targets.m_messages;
}

// ---- Operation 0 -------------------------------------------------------------

// Marks operation 0 as built; HLLDispatch runs it itself, because a
// sub-operation not built yet fails the whole call.
void RunSubOperations(const CHLLArguments&) {}

// ---- GUI messages (27 to 38) ---------------------------------------------------
// With no queue (no engine) the readers give their empty-queue defaults.

const CGUIMessageList& ReadList() {
    static const CGUIMessageList empty;
    return Messages() ? *Messages() : empty;
}

void OpClearMessages(const CHLLArguments&) {
    if (Messages())
        ClearMessages(*Messages());
}
void OpPopMessage(const CHLLArguments&) {
    if (Messages())
        PopMessage(*Messages());
}
void OpGetMessagePartNumber(const CHLLArguments& args) {
    args.SetResultInt(GetMessagePartNumber(ReadList()));
}
void OpGetMessagePartId(const CHLLArguments& args) {
    args.SetResultInt(GetMessagePartId(ReadList()));
}
void OpGetPartId(const CHLLArguments& args) {
    CGUIComponent* part = FindExistingPart(args.Int(0));
    args.SetResultInt(part ? part->GetModel().m_userValue : -1);
}
void OpGetMessageType(const CHLLArguments& args) {
    args.SetResultInt(GetMessageType(ReadList()));
}
void OpGetMessageVariableCount(const CHLLArguments& args) {
    args.SetResultInt(GetMessageVariableCount(ReadList()));
}
void OpGetMessageVariableType(const CHLLArguments& args) {
    args.SetResultInt(GetMessageVariableType(ReadList(), args.Int(0)));
}
void OpGetMessageVariableInt(const CHLLArguments& args) {
    args.SetResultInt(GetMessageVariableInt(ReadList(), args.Int(0)));
}
void OpGetMessageVariableFloat(const CHLLArguments& args) {
    args.SetResultFloat(GetMessageVariableFloat(ReadList(), args.Int(0)));
}
void OpGetMessageVariableBool(const CHLLArguments& args) {
    args.SetResultBool(GetMessageVariableBool(ReadList(), args.Int(0)));
}
void OpGetMessageVariableString(const CHLLArguments& args) {
    args.SetRefText(1, GetMessageVariableString(ReadList(), args.Int(0)));
}

// The operations built so far; the other entries are empty until their
// groups land.
std::array<Operation, kOperationCount> MakeTable() {
    std::array<Operation, kOperationCount> table{};
    table[0] = &RunSubOperations;
    table[27] = &OpClearMessages;
    table[28] = &OpPopMessage;
    table[29] = &OpGetMessagePartNumber;
    table[30] = &OpGetMessagePartId;
    table[31] = &OpGetPartId;
    table[32] = &OpGetMessageType;
    table[33] = &OpGetMessageVariableCount;
    table[34] = &OpGetMessageVariableType;
    table[35] = &OpGetMessageVariableInt;
    table[36] = &OpGetMessageVariableFloat;
    table[37] = &OpGetMessageVariableBool;
    table[38] = &OpGetMessageVariableString;

    // ---- Part operations: part state (39-111) and sprite slots (262-302),
    // with their sub-operations (operation_rows.h) ----
    AddPartOperations(table.data(), kOperationCount);
    // ---- end of the part operations ----
    return table;
}

const std::array<Operation, kOperationCount>& Table() {
    static const std::array<Operation, kOperationCount> table = MakeTable();
    return table;
}

}  // namespace

bool CreateLibrary() {
    // Every part starts with a parts view, the engine's own parts too.
    CGUIPartsView::Register();
    // The push button, check box and radio-button box.
    CGUIButtonView::Register();
    CGUICheckBoxView::Register();
    CGUIRadioButtonBoxView::Register();
    CGUITextBoxView::Register();
    // The scroll bars, list box and combo box.
    CGUIScrollbarView::RegisterBoth();
    CGUIListBoxView::Register();
    CGUIComboBoxView::Register();
    // The multi-line text box and the layout box.
    CGUIMultiTextBoxView::Register();
    CGUILayoutBoxView::Register();
    return Create();
}

void DestroyLibrary() {
    Destroy();
}

bool InitEngine() {
    CGUIEngine* engine = GetEngine();
    return engine && engine->Init();
}

CGUIControllerStack* GetLibraryStack() {
    CGUIEngine* engine = GetEngine();
    return engine ? &engine->GetStack() : g_targets.m_stack;
}

void SetTargets(const CPartsEngineTargets& targets) {
    g_targets = targets;
}

const CPartsEngineTargets& GetTargets() {
    return g_targets;
}

CGUIComponent* GetPart(std::int32_t number) {
    CGUIControllerStack* stack = GetLibraryStack();
    return stack ? stack->Get(number) : nullptr;
}

CGUIComponent* FindExistingPart(std::int32_t number) {
    CGUIControllerStack* stack = GetLibraryStack();
    return stack ? stack->Find(number) : nullptr;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    const auto number = static_cast<std::uint32_t>(function);
    if (number >= kOperationCount)
        return false;
    const Operation operation = Table()[number];
    if (!operation)
        return false;
    const CHLLArguments args(arguments, result);
    if (number == 0) {
        // A sub-operation not built yet fails the call like a missing operation.
        bool built = true;
        const std::int32_t value =
            HLLDispatchEx(args.Int(0), args.Array(1), args.Array(2), args.Array(3), &built);
        if (!built)
            return false;
        args.SetResultInt(value);
        return true;
    }
    operation(args);
    return true;
}

std::int32_t HLLDispatchEx(std::int32_t number, IVMArray* ints, IVMArray* floats, IVMArray* strings,
                           bool* built) {
    if (built)
        *built = true;
    // The groups register their sub-operations when the table is made; a
    // direct call may come before any operation did that.
    Table();
    if (!ints || !floats || !strings)
        return -1;
    CSubOperationArrays arrays;
    for (int k = 0, n = ints->GetNumof(); k < n; ++k)
        arrays.m_ints.push_back(ints->GetIntAddress(k));
    for (int k = 0, n = floats->GetNumof(); k < n; ++k)
        arrays.m_floats.push_back(floats->GetFloatAddress(k));
    for (int k = 0, n = strings->GetNumof(); k < n; ++k)
        arrays.m_strings.push_back(strings->GetString(k));
    const CSubOperation* entry = CSubOperationTable::Find(number);
    if (!entry)
        return 1;
    if (!entry->m_run) {
        if (built)
            *built = false;
        return 1;
    }
    // The script is meant to pass arrays long enough for what the
    // sub-operation names; shorter ones run nothing rather than read past
    // their ends.
    if (arrays.m_ints.size() < static_cast<std::size_t>(entry->m_ints) ||
        arrays.m_floats.size() < static_cast<std::size_t>(entry->m_floats) ||
        arrays.m_strings.size() < static_cast<std::size_t>(entry->m_strings))
        return 1;
    entry->m_run(arrays);
    return 1;
}

}  // namespace partsengine
