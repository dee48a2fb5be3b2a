/*
 * Script entry points that pass an int array to the engine's state save and load functions and
 * answer with their success as a bool. Each row fetches the engine anew and keeps nothing between
 * calls.
 */
#include "parts/script_library/whole_state_operations.h"

#include <array>

#include "parts/engine_state_image.h"
#include "parts/gui_engine.h"

namespace partsengine {

namespace {

using kolm3vm::CLibraryCall;

// The image lives in the array slot; a part number, when there is one,
// comes first.
constexpr std::array<kolm3vm::SLibraryFunction, 5> kOperations = {{
    {360, "SaveState",
     [](const CLibraryCall& a) {
         CGUIEngine* e = GetEngine();
         // The && tests the pointer before it is dereferenced; without an engine the array is not
         // passed on and the answer is false.
         a.SetBool(e && SaveEngineState(*e, a.Array(0)));
     }},
    {361, "SaveStateWithoutHiddenParts",
     [](const CLibraryCall& a) {
         CGUIEngine* e = GetEngine();
         a.SetBool(e && SaveEngineStateWithoutHiddenParts(*e, a.Array(0)));
     }},
    {362, "LoadState",
     [](const CLibraryCall& a) {
         CGUIEngine* e = GetEngine();
         a.SetBool(e && LoadEngineState(*e, a.Array(0)));
     }},
    {363, "SavePartState",
     [](const CLibraryCall& a) {
         CGUIEngine* e = GetEngine();
         // The part number takes slot 0 here, which moves the array to slot 1.
         a.SetBool(e && SavePartState(*e, a.Int(0), a.Array(1)));
     }},
    {364, "LoadPartState",
     [](const CLibraryCall& a) {
         CGUIEngine* e = GetEngine();
         a.SetBool(e && LoadPartState(*e, a.Int(0), a.Array(1)));
     }},
}};

}  // namespace

std::span<const kolm3vm::SLibraryFunction> WholeStateOperations() {
    return kOperations;
}

}  // namespace partsengine
