#include "parts/script_library/engine_operations.h"

#include <string>

#include "foundation/string_wrapper.h"

#include "parts/gui_component.h"
#include "parts/gui_controller.h"
#include "parts/gui_controller_stack.h"
#include "parts/gui_engine.h"
#include "parts/script_array_image.h"
#include "parts/script_library/hll_arguments.h"
#include "parts/script_library/parts_engine_library.h"
#include "script_vm/vm_interface.h"

namespace partsengine {

namespace {

using Args = CHLLArguments;

CGUIControllerStack* Stack() {
    return GetEngineOperationStack();
}

// The current controller, or the top pushed one when none is current (a
// controller is pushed first when the stack is empty).
CGUIController* CurrentOrTop(CGUIControllerStack& stack) {
    CGUIController* controller = stack.GetCurrent();
    return controller ? controller : stack.GetTop();
}

// Deleting operations hand the deleted parts' ids back through the array.
template <typename Remove>
void RemoveAndHandBack(const Args& a, int arraySlot, Remove remove) {
    CGUIControllerStack* stack = Stack();
    if (!stack)
        return;
    std::vector<std::int32_t> ids;
    remove(*stack, ids);
    CopyIntsToVMArray(ids, a.Array(arraySlot));
}

// Engine motion needs the engine; without one these do nothing and the
// readers give false.
#define PE_ENGINE(body)                  \
    [](const Args& a) {                  \
        (void)a;                         \
        if (CGUIEngine* e = GetEngine()) \
            body;                        \
    }
#define PE_STACK(body)                        \
    [](const Args& a) {                       \
        (void)a;                              \
        if (CGUIControllerStack* s = Stack()) \
            body;                             \
    }

const std::vector<SEngineOperationRow> kOperations = {
    {1, PE_STACK(s->RemoveComponent(a.Int(0)))},
    {2,
     [](const Args& a) {
         RemoveAndHandBack(a, 0, [](CGUIControllerStack& s, std::vector<std::int32_t>& ids) {
             s.RemoveAllComponents(ids);
         });
     }},
    {3,
     [](const Args& a) {
         RemoveAndHandBack(a, 0, [](CGUIControllerStack& s, std::vector<std::int32_t>& ids) {
             s.RemovePushedComponents(ids);
         });
     }},
    {4,
     [](const Args& a) {
         CGUIControllerStack* s = Stack();
         a.SetResultInt(s ? s->AllocateNumber() : 0);
     }},
    {5,
     [](const Args& a) {
         CGUIControllerStack* s = Stack();
         a.SetResultBool(s && s->Exists(a.Int(0)));
     }},
    // At the push limit nothing is pushed; the number stays taken.
    {6,
     [](const Args& a) {
         CGUIControllerStack* s = Stack();
         if (!s) {
             a.SetResultInt(0);
             return;
         }
         const std::int32_t number = s->AllocateNumber();
         s->PushController(number, a.Int(0));
         a.SetResultInt(number);
     }},
    {7,
     [](const Args& a) {
         const int index = a.Int(1);
         RemoveAndHandBack(a, 0, [index](CGUIControllerStack& s, std::vector<std::int32_t>& ids) {
             s.PopController(index, ids);
         });
     }},
    {8,
     [](const Args& a) {
         if (CGUIEngine* e = GetEngine())
             e->Update(a.Int(0), a.Bool(1), a.Bool(2));
         else if (CGUIControllerStack* s = Stack())
             s->Update(a.Int(0), a.Bool(1), a.Bool(2));
     }},
    {9, PE_ENGINE(e->LatchInputState())},
    {10, PE_STACK(s->ResetInputState())},
    {11, PE_ENGINE(e->BeginEngineMotion())},
    {12, PE_ENGINE(e->EndEngineMotion())},
    {13,
     [](const Args& a) {
         CGUIEngine* e = GetEngine();
         a.SetResultBool(e && e->IsEngineMotionPlaying());
     }},
    {14, PE_ENGINE(e->FinishEngineMotion())},
    {15, PE_ENGINE(e->SetEngineMotionStep(a.Int(0), a.Bool(1)))},
    {16,
     [](const Args& a) {
         CGUIControllerStack* s = Stack();
         a.SetResultBool(s && s->SetReductionSize(a.Int(0)));
     }},
    {17,
     [](const Args& a) {
         CGUIControllerStack* s = Stack();
         a.SetResultBool(s && s->SetReduction(a.Bool(0)));
     }},
    {18, PE_STACK(s->SetBackgroundClickSound(a.Int(0)))},
    {19,
     [](const Args& a) {
         CGUIControllerStack* s = Stack();
         a.SetResultInt(s ? s->GetBackgroundClickSound() : 0);
     }},
    {20,
     [](const Args& a) {
         CGUIControllerStack* s = Stack();
         CGUIController* c = s ? CurrentOrTop(*s) : nullptr;
         a.SetResultInt(c ? c->GetClickedPart() : 0);
     }},
    {21, PE_ENGINE(e->GetSoundManager().StopAllMemorySounds())},
    {22, PE_ENGINE(e->AddScreenShake(a.Int(0), a.Int(1), a.Int(2), a.Int(3)))},
    {23, PE_ENGINE(e->AddSoundCue(a.Int(0), a.Int(1)))},
};

#undef PE_ENGINE
#undef PE_STACK

std::int32_t& I(CSubOperationArrays& e, int k) {
    return *e.m_ints[static_cast<std::size_t>(k)];
}

const std::vector<CSubOperation> kSubOperations = {
    {[](CSubOperationArrays& e) {
         if (CGUIControllerStack* s = Stack())
             s->SelectCurrent(I(e, 0));
     },
     1, 0, 0},
    {[](CSubOperationArrays& e) {
         CGUIControllerStack* s = Stack();
         CGUIController* c = s ? CurrentOrTop(*s) : nullptr;
         I(e, 0) = c ? c->GetNumber() : 0;
     },
     1, 0, 0},
    {[](CSubOperationArrays& e) {
         CGUIControllerStack* s = Stack();
         I(e, 0) = s && s->GetBase() ? s->GetBase()->GetNumber() : 0;
     },
     1, 0, 0},
    {[](CSubOperationArrays& e) {
         if (CGUIEngine* engine = GetEngine())
             engine->StashEngineMotion(I(e, 0) != 0);
     },
     1, 0, 0},
    {[](CSubOperationArrays& e) {
         if (CGUIComponent* part = LookUpPart(I(e, 0)))
             part->GetModel().m_saved = I(e, 1) == 1;
     },
     2, 0, 0},
    {[](CSubOperationArrays& e) {
         CGUIComponent* part = LookUpPart(I(e, 0));
         I(e, 1) = part && part->GetModel().m_saved ? 1 : 0;
     },
     2, 0, 0},
    {[](CSubOperationArrays& e) {
         CGUIEngine* engine = GetEngine();
         IString* name = e.m_strings[0];
         const char* text = name ? name->Get() : nullptr;
         I(e, 1) = engine && text && engine->SaveScreenThumbnail(text, I(e, 0)) ? 1 : 0;
     },
     2, 0, 1},
};

}  // namespace

const std::vector<SEngineOperationRow>& GetEngineOperations() {
    return kOperations;
}

const std::vector<CSubOperation>& GetEngineSubOperations() {
    return kSubOperations;
}

CGUIControllerStack* GetEngineOperationStack() {
    return GetLibraryStack();
}

void AddEngineOperations(LibraryOperation* table, int count) {
    for (const SEngineOperationRow& row : kOperations)
        if (row.m_number < count)
            table[row.m_number] = row.m_body;
    for (std::size_t n = 0; n < kSubOperations.size(); ++n)
        CSubOperationTable::Register(static_cast<int>(n), kSubOperations[n]);
}

}  // namespace partsengine
