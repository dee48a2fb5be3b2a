/*
 * Joins the operation groups into the two tables through which a script reaches the parts engine,
 * and starts and ends that engine. HLLDispatch looks a call up by number in FunctionTable and runs
 * its row; operation 0 goes on through HLLDispatchEx into SubOperationTable. The lookups of
 * messages and parts ask for the engine on each call and fall back on g_targets when there is
 * none. CreateLibrary has to come before InitEngine, which fails without an engine.
 */
#include "parts/script_library/parts_engine_library.h"

#include <array>

#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/gui_engine.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/script_library/activity_operations.h"
#include "parts/script_library/construction_operations.h"
#include "parts/script_library/engine_operations.h"
#include "parts/script_library/flat_operations.h"
#include "parts/part_tree/gui_message_readers.h"
#include "parts/script_library/multi_layout_operations.h"
#include "parts/script_library/part_state_operations.h"
#include "parts/script_library/scroll_list_operations.h"
#include "parts/script_library/sprite_operations.h"
#include "parts/script_library/text_box_operations.h"
#include "parts/script_library/whole_state_operations.h"
#include "parts/script_library/widget_operations.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_check_box_view.h"
#include "parts/widgets/gui_combo_box_view.h"
#include "parts/widgets/gui_layout_box_view.h"
#include "parts/widgets/gui_list_box_view.h"
#include "parts/widgets/gui_multi_text_box_view.h"
#include "parts/widgets/gui_parts_view.h"
#include "parts/widgets/gui_radio_button_box_view.h"
#include "parts/widgets/gui_scrollbar_view.h"
#include "parts/widgets/gui_text_box_view.h"
#include "script_vm/vm_interface.h"

namespace partsengine {

namespace {

using kolm3vm::CLibraryCall;
using kolm3vm::SLibraryFunction;

// Two borrowed pointers, null until SetTargets is called and used only while GetEngine gives null.
// Whoever sets them keeps the objects alive for as long as they are set.
CPartsEngineTargets g_targets;

// The engine is asked for each time and not remembered, because CreateLibrary makes it anew at a
// reset and a kept pointer would then dangle.
CGUIMessageList* Messages() {
    CGUIEngine* engine = GetEngine();
    return engine ? &engine->GetMessages() : g_targets.m_messages;
}

// The readers of the message queue; with no queue (no engine) they give
// their empty-queue defaults.
const CGUIMessageList& ReadList() {
    // Static because a reference to it is returned; a local list would be gone before the reader
    // used it.
    static const CGUIMessageList empty;
    return Messages() ? *Messages() : empty;
}

// Operation 0 runs one sub-operation (SubOperationTable) over three script
// arrays and always succeeds.
constexpr std::array<SLibraryFunction, 1> kOperationZero = {{
    {0, "HLLDispatchEx",
     [](const CLibraryCall& a) { a.SetInt(HLLDispatchEx(a.Int(0), a.Array(1), a.Array(2), a.Array(3))); }},
}};

// Slot 0, where a row uses it, is the index of a message variable, except in row 31, where it is a
// part number. The string reader hands its text back through slot 1 instead of the result.
constexpr std::array<SLibraryFunction, 12> kMessageRows = {{
    {27, "ClearMessages",
     [](const CLibraryCall&) {
         if (Messages())
             ClearMessages(*Messages());
     }},
    {28, "PopMessage",
     [](const CLibraryCall&) {
         if (Messages())
             PopMessage(*Messages());
     }},
    {29, "GetMessagePartNumber", [](const CLibraryCall& a) { a.SetInt(GetMessagePartNumber(ReadList())); }},
    {30, "GetMessagePartId", [](const CLibraryCall& a) { a.SetInt(GetMessagePartId(ReadList())); }},
    // An existing part only: no part is made.
    {31, "GetPartId",
     [](const CLibraryCall& a) {
         CGUIComponent* part = FindExistingPart(a.Int(0));
         a.SetInt(part ? part->GetModel().m_userValue : -1);
     }},
    {32, "GetMessageType", [](const CLibraryCall& a) { a.SetInt(GetMessageType(ReadList())); }},
    {33, "GetMessageVariableCount",
     [](const CLibraryCall& a) { a.SetInt(GetMessageVariableCount(ReadList())); }},
    {34, "GetMessageVariableType",
     [](const CLibraryCall& a) { a.SetInt(GetMessageVariableType(ReadList(), a.Int(0))); }},
    {35, "GetMessageVariableInt",
     [](const CLibraryCall& a) { a.SetInt(GetMessageVariableInt(ReadList(), a.Int(0))); }},
    {36, "GetMessageVariableFloat",
     [](const CLibraryCall& a) { a.SetFloat(GetMessageVariableFloat(ReadList(), a.Int(0))); }},
    {37, "GetMessageVariableBool",
     [](const CLibraryCall& a) { a.SetBool(GetMessageVariableBool(ReadList(), a.Int(0))); }},
    {38, "GetMessageVariableString",
     [](const CLibraryCall& a) { a.SetRefText(1, GetMessageVariableString(ReadList(), a.Int(0))); }},
}};

}  // namespace

// Built once, at the first call, and shared from then on. HLLDispatch looks nowhere else, so a new
// group of operations can be reached only after it is listed here.
const kolm3vm::CLibraryTable& FunctionTable() {
    static const kolm3vm::CLibraryTable table({
        kOperationZero,
        EngineOperations(),
        ActivityOperations(),
        kMessageRows,
        PartStateOperations(),
        WidgetOperations(),
        ScrollbarOperations(),
        TextBoxOperations(),
        ListComboOperations(),
        MultiLayoutOperations(),
        SpriteOperations(),
        FlatOperations(),
        ConstructionOperations(),
        WholeStateOperations(),
    });
    return table;
}

// Lists only groups with array-based rows, so it does not mirror FunctionTable: the scroll bars
// and whole-state operations are absent, while the radio-button box appears only here.
const CSubOperationTable& SubOperationTable() {
    static const CSubOperationTable table({
        EngineSubOperations(),
        ActivitySubOperations(),
        PartStateSubOperations(),
        WidgetSubOperations(),
        TextBoxSubOperations(),
        ListComboSubOperations(),
        MultiLayoutSubOperations(),
        RadioButtonBoxSubOperations(),
        SpriteSubOperations(),
        FlatSubOperations(),
        ConstructionSubOperations(),
    });
    return table;
}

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
    // Comes last because the engine's own parts need their view kind registered by the time they
    // are made.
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
    // Replaces the pair as a whole: a pointer left null in the argument clears the one set before.
    g_targets = targets;
}

CGUIComponent* GetPart(std::int32_t number) {
    CGUIControllerStack* stack = GetLibraryStack();
    // No stack answers null just as a refused number does, so callers have one case to handle.
    return stack ? stack->Get(number) : nullptr;
}

CGUIComponent* FindExistingPart(std::int32_t number) {
    CGUIControllerStack* stack = GetLibraryStack();
    return stack ? stack->Find(number) : nullptr;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    // Number 45, for example, runs the SetZ row, while number 0 comes back into HLLDispatchEx with
    // its slots 0 to 3.
    return FunctionTable().Dispatch(function, arguments, result);
}

// These numbers are a separate series from those of HLLDispatch: 42 is GetTotalZ here but
// SetViewKind there.
std::int32_t HLLDispatchEx(std::int32_t number, IVMArray* ints, IVMArray* floats, IVMArray* strings) {
    return RunSubOperation(SubOperationTable(), number, ints, floats, strings);
}

}  // namespace partsengine
