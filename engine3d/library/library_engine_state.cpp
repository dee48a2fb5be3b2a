#include "engine3d/library/library_engine_state.h"

#include "engine3d/library/library_families.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/scene/seal_engine.h"
#include "engine3d/scene/seal_view.h"
#include "script_vm/vm_interface.h"

namespace sealengine {

namespace {

constexpr int kColourLevels = 256;

// Sizes the script's table to 256 ints, then counts the blue, green and red
// bytes of one frame rendered into it. The sizing happens even when there is
// no view to render.
bool CountSceneColours(CSealEngine& engine, IVMArray* array) {
    if (!array || !array->Alloc(&kColourLevels, 1))
        return false;
    int* table = array->GetIntAddress(0);
    // The count writes the 256 elements as one block: make sure they are one.
    if (!table || array->GetIntAddress(kColourLevels - 1) != table + (kColourLevels - 1))
        return false;
    CSealView* view = engine.GetView();
    return view && view->CountColours(table);
}

}  // namespace

bool CallEngineStateFunction(int function, const LibraryCall& call) {
    const bool ours = function == 297 || (function >= 306 && function <= 312) || function == 314;
    if (!ours)
        return false;
    CSealEngine* engine = EngineAt(call.Int(0));
    if (!engine) {
        call.SetInt(0);  // false, and an instance count of 0
        return true;
    }
    switch (function) {
        case 297:  // IsLoading
            call.SetBool(engine->IsLoading());
            return true;
        case 306:  // SetThreadLoading
            engine->SetThreadLoading(call.Bool(1));
            call.SetBool(true);
            return true;
        case 307:  // GetThreadLoading
            call.SetBool(engine->GetThreadLoading());
            return true;
        case 308:  // ClearResourceCaches
            if (CResourceManager* resources = engine->GetModel().GetResourceManager())
                resources->ClearCaches();
            call.SetBool(true);
            return true;
        case 309:  // SuspendEngine
            call.SetBool(engine->Suspend());
            return true;
        case 310:  // IsEngineSuspended
            call.SetBool(engine->IsSuspended());
            return true;
        case 311:  // ResumeEngine
            call.SetBool(engine->Resume());
            return true;
        case 312:  // CountSceneColours
            call.SetBool(CountSceneColours(*engine, call.Array(1)));
            return true;
        default:  // 314 GetInstanceCount
            call.SetInt(engine->GetModel().m_instances.GetCount());
            return true;
    }
}

bool LoadEngineState(int plugin, fileimage::CFileImageAnalyser& reader) {
    CSealEngine* engine = EngineAt(plugin);
    return engine && engine->LoadState(reader);
}

}  // namespace sealengine
