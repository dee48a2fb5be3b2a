#include "parts/script_library/whole_state_operations.h"

#include "parts/engine_state_image.h"
#include "parts/gui_engine.h"
#include "parts/script_library/hll_arguments.h"

namespace partsengine {

namespace {

using Args = CHLLArguments;

// The image lives in the array slot; a part number, when there is one, comes first.
#define PE_WHOLE(call)                \
    [](const Args& a) {               \
        CGUIEngine* e = GetEngine();  \
        a.SetResultBool(e && (call)); \
    }

const std::vector<SEngineOperationRow> kOperations = {
    {360, PE_WHOLE(SaveEngineState(*e, a.Array(0)))},
    {361, PE_WHOLE(SaveEngineStateWithoutHiddenParts(*e, a.Array(0)))},
    {362, PE_WHOLE(LoadEngineState(*e, a.Array(0)))},
    {363, PE_WHOLE(SavePartState(*e, a.Int(0), a.Array(1)))},
    {364, PE_WHOLE(LoadPartState(*e, a.Int(0), a.Array(1)))},
};

#undef PE_WHOLE

}  // namespace

const std::vector<SEngineOperationRow>& GetWholeStateOperations() {
    return kOperations;
}

}  // namespace partsengine
