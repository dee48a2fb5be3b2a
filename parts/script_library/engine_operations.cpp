/*
 * Carries script calls that concern the whole interface to the controller stack or to the engine,
 * and keeps no state of its own. Each row fetches the object it needs at the time of the call, and
 * without it does nothing or gives 0 or false. Rows that delete many parts collect the ids while
 * the stack works and copy them into a script array afterwards. Engine motion is begun, stepped,
 * finished and ended by separate rows, with its progress held in the engine between calls.
 */
#include "parts/script_library/engine_operations.h"

#include <array>
#include <string>

#include "foundation/text/string_wrapper.h"

#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_controller.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/gui_engine.h"
#include "parts/storage/script_array_image.h"
#include "parts/script_library/part_operation.h"
#include "script_vm/vm_interface.h"

namespace partsengine {

namespace {

using kolm3vm::CLibraryCall;
using kolm3vm::SLibraryFunction;
using Arrays = CSubOperationArrays;

// Asked for again in every call instead of being kept, so no row works with a pointer left from an
// earlier one.
CGUIControllerStack* Stack() {
    return GetLibraryStack();
}

// The current controller, or the top pushed one when none is current (a
// controller is pushed first when the stack is empty).
CGUIController* CurrentOrTop(CGUIControllerStack& stack) {
    // GetTop is reached only when there is no current controller. As it can push one, even a row
    // that merely reads, such as GetClickedPartNumber, may change the stack.
    CGUIController* controller = stack.GetCurrent();
    return controller ? controller : stack.GetTop();
}

// Deleting operations hand the deleted parts' ids back through the array.
template <typename Remove>
void RemoveAndHandBack(const CLibraryCall& a, int arraySlot, Remove remove) {
    // Without a stack the script's array is left as it is. With one the copy is made even when
    // nothing was deleted, so the array then gets an empty list of ids.
    CGUIControllerStack* stack = Stack();
    if (!stack)
        return;
    std::vector<std::int32_t> ids;
    // The ids go to a local list first, and the script's array is touched only after the removal
    // has returned.
    remove(*stack, ids);
    CopyIntsToVMArray(ids, a.Array(arraySlot));
}

// Engine motion needs the engine; without one those operations do nothing
// and the readers give false.
constexpr std::array<SLibraryFunction, 23> kOperations = {{
    {1, "RemovePart",
     [](const CLibraryCall& a) {
         // Unlike rows 2, 3 and 7, this one reports no ids.
         if (CGUIControllerStack* s = Stack())
             s->RemoveComponent(a.Int(0));
     }},
    {2, "RemoveAllParts",
     [](const CLibraryCall& a) {
         RemoveAndHandBack(a, 0, [](CGUIControllerStack& s, std::vector<std::int32_t>& ids) {
             s.RemoveAllComponents(ids);
         });
     }},
    {3, "RemovePushedParts",
     [](const CLibraryCall& a) {
         RemoveAndHandBack(a, 0, [](CGUIControllerStack& s, std::vector<std::int32_t>& ids) {
             s.RemovePushedComponents(ids);
         });
     }},
    {4, "AllocatePartNumber",
     [](const CLibraryCall& a) {
         CGUIControllerStack* s = Stack();
         a.SetInt(s ? s->AllocateNumber() : 0);
     }},
    {5, "ExistsPart",
     [](const CLibraryCall& a) {
         CGUIControllerStack* s = Stack();
         a.SetBool(s && s->Exists(a.Int(0)));
     }},
    // At the push limit nothing is pushed; the number stays taken.
    {6, "PushController",
     [](const CLibraryCall& a) {
         CGUIControllerStack* s = Stack();
         if (!s) {
             a.SetInt(0);
             return;
         }
         // Controllers draw from the same AllocateNumber as row 4, so they share one run of
         // numbers with the parts. The number is taken first because the push needs it.
         const std::int32_t number = s->AllocateNumber();
         s->PushController(number, a.Int(0));
         a.SetInt(number);
     }},
    {7, "PopController",
     [](const CLibraryCall& a) {
         // Slot 0 is the array and slot 1 the index. The index is read here and captured by value,
         // since the callback gets just the stack and the list.
         const int index = a.Int(1);
         RemoveAndHandBack(a, 0, [index](CGUIControllerStack& s, std::vector<std::int32_t>& ids) {
             s.PopController(index, ids);
         });
     }},
    {8, "Update",
     [](const CLibraryCall& a) {
         // Either the engine or the stack is updated, not both: the stack is called directly only
         // where there is no engine.
         if (CGUIEngine* e = GetEngine())
             e->Update(a.Int(0), a.Bool(1), a.Bool(2));
         else if (CGUIControllerStack* s = Stack())
             s->Update(a.Int(0), a.Bool(1), a.Bool(2));
     }},
    {9, "LatchInput",
     [](const CLibraryCall&) {
         if (CGUIEngine* e = GetEngine())
             e->LatchInputState();
     }},
    {10, "ResetInput",
     [](const CLibraryCall&) {
         // Goes to the stack, so it also works without an engine, whereas latching the input in
         // row 9 needs one.
         if (CGUIControllerStack* s = Stack())
             s->ResetInputState();
     }},
    {11, "BeginMotion",
     [](const CLibraryCall&) {
         if (CGUIEngine* e = GetEngine())
             e->BeginEngineMotion();
     }},
    {12, "EndMotion",
     [](const CLibraryCall&) {
         if (CGUIEngine* e = GetEngine())
             e->EndEngineMotion();
     }},
    {13, "IsMotionPlaying",
     [](const CLibraryCall& a) {
         CGUIEngine* e = GetEngine();
         // False covers both a motion at rest and a missing engine.
         a.SetBool(e && e->IsEngineMotionPlaying());
     }},
    {14, "FinishMotion",
     [](const CLibraryCall&) {
         if (CGUIEngine* e = GetEngine())
             e->FinishEngineMotion();
     }},
    {15, "SetMotionStep",
     [](const CLibraryCall& a) {
         if (CGUIEngine* e = GetEngine())
             e->SetEngineMotionStep(a.Int(0), a.Bool(1));
     }},
    {16, "SetReductionSize",
     [](const CLibraryCall& a) {
         CGUIControllerStack* s = Stack();
         // The answer is the stack's own, so false can also mean that it refused the size.
         a.SetBool(s && s->SetReductionSize(a.Int(0)));
     }},
    {17, "SetReduction",
     [](const CLibraryCall& a) {
         CGUIControllerStack* s = Stack();
         a.SetBool(s && s->SetReduction(a.Bool(0)));
     }},
    {18, "SetClickSound",
     [](const CLibraryCall& a) {
         if (CGUIControllerStack* s = Stack())
             s->SetBackgroundClickSound(a.Int(0));
     }},
    {19, "GetClickSound",
     [](const CLibraryCall& a) {
         CGUIControllerStack* s = Stack();
         a.SetInt(s ? s->GetBackgroundClickSound() : 0);
     }},
    {20, "GetClickedPartNumber",
     [](const CLibraryCall& a) {
         CGUIControllerStack* s = Stack();
         // Reads from the controller in use, not from the whole stack; a click noted by another
         // controller does not show here.
         CGUIController* c = s ? CurrentOrTop(*s) : nullptr;
         a.SetInt(c ? c->GetClickedPart() : 0);
     }},
    {21, "StopMemorySounds",
     [](const CLibraryCall&) {
         if (CGUIEngine* e = GetEngine())
             e->GetSoundManager().StopAllMemorySounds();
     }},
    {22, "AddScreenShake",
     [](const CLibraryCall& a) {
         if (CGUIEngine* e = GetEngine())
             e->AddScreenShake(a.Int(0), a.Int(1), a.Int(2), a.Int(3));
     }},
    {23, "AddSoundCue",
     [](const CLibraryCall& a) {
         if (CGUIEngine* e = GetEngine())
             e->AddSoundCue(a.Int(0), a.Int(1));
     }},
}};

// The three numbers after a name count int, float and string elements. Row 6 uses I0, I1 and S0
// and so declares 2, 0 and 1. An element serves as input or output as the row's body decides.
constexpr std::array<SSubOperation, 7> kSubOperations = {{
    {0, "SelectController", 1, 0, 0,
     [](Arrays& e) {
         if (CGUIControllerStack* s = Stack())
             s->SelectCurrent(IntAt(e, 0));
     }},
    {1, "GetCurrentControllerNumber", 1, 0, 0,
     [](Arrays& e) {
         CGUIControllerStack* s = Stack();
         // Falls back to the top controller like row 20, so both rows speak of the same
         // controller.
         CGUIController* c = s ? CurrentOrTop(*s) : nullptr;
         IntAt(e, 0) = c ? c->GetNumber() : 0;
     }},
    {2, "GetBaseControllerNumber", 1, 0, 0,
     [](Arrays& e) {
         CGUIControllerStack* s = Stack();
         // The base is tested separately, as a stack may have none; there is no fallback to
         // another controller here.
         IntAt(e, 0) = s && s->GetBase() ? s->GetBase()->GetNumber() : 0;
     }},
    {3, "StashMotion", 1, 0, 0,
     [](Arrays& e) {
         // A nonzero element of whatever value counts as true here, unlike row 4.
         if (CGUIEngine* engine = GetEngine())
             engine->StashEngineMotion(IntAt(e, 0) != 0);
     }},
    {4, "SetPartSaveFlag", 2, 0, 0,
     [](Arrays& e) {
         // Exactly 1 sets the flag; another value, 2 for example, clears it.
         if (CGUIComponent* part = PartOf(e))
             part->GetModel().m_saved = IntAt(e, 1) == 1;
     }},
    {5, "GetPartSaveFlag", 2, 0, 0,
     [](Arrays& e) {
         CGUIComponent* part = PartOf(e);
         IntAt(e, 1) = part && part->GetModel().m_saved ? 1 : 0;
     }},
    {6, "SaveScreenThumbnail", 2, 0, 1,
     [](Arrays& e) {
         CGUIEngine* engine = GetEngine();
         IString* name = e.m_strings[0];
         // The text still belongs to the string element and is used within this call alone. A null
         // element or a null text gives 0 without asking the engine.
         const char* text = name ? name->Get() : nullptr;
         IntAt(e, 1) = engine && text && engine->SaveScreenThumbnail(text, IntAt(e, 0)) ? 1 : 0;
     }},
}};

}  // namespace

// A view of the static table, valid for the whole run of the program.
std::span<const SLibraryFunction> EngineOperations() {
    return kOperations;
}

std::span<const SSubOperation> EngineSubOperations() {
    return kSubOperations;
}

}  // namespace partsengine
