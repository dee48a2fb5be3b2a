#include "engine3d/library/library_engine_state.h"

#include "engine3d/library/library_families.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/scene/seal_engine.h"
#include "engine3d/scene/seal_view.h"
#include "script_vm/vm_interface.h"

namespace sealengine {

namespace {

using kolm3vm::SLibraryFunction;

constexpr int kColourLevels = 256;

// One step on the engine of the plug-in in slot 0; an invalid plug-in
// number answers false and runs nothing.
using EngineStep = bool (*)(CSealEngine& engine, const CLibraryCall& call);

template <EngineStep Step>
void OnEngine(const CLibraryCall& call) {
    CSealEngine* engine = EngineAt(call.Int(0));
    call.SetBool(engine && Step(*engine, call));
}

bool IsLoading(CSealEngine& engine, const CLibraryCall&) {
    return engine.IsLoading();
}

bool SetThreadLoading(CSealEngine& engine, const CLibraryCall& call) {
    engine.SetThreadLoading(call.Bool(1));
    return true;
}

bool GetThreadLoading(CSealEngine& engine, const CLibraryCall&) {
    return engine.GetThreadLoading();
}

bool ClearResourceCaches(CSealEngine& engine, const CLibraryCall&) {
    if (CResourceManager* resources = engine.GetModel().GetResourceManager())
        resources->ClearCaches();
    return true;
}

bool Suspend(CSealEngine& engine, const CLibraryCall&) {
    return engine.Suspend();
}

bool IsSuspended(CSealEngine& engine, const CLibraryCall&) {
    return engine.IsSuspended();
}

bool Resume(CSealEngine& engine, const CLibraryCall&) {
    return engine.Resume();
}

// Sizes the script's table to 256 ints, then counts the blue, green and red
// bytes of one frame rendered into it. The sizing happens even when there is
// no view to render.
bool CountSceneColours(CSealEngine& engine, const CLibraryCall& call) {
    IVMArray* array = call.Array(1);
    if (!array || !array->Alloc(&kColourLevels, 1))
        return false;
    int* table = array->GetIntAddress(0);
    // The count writes the 256 elements as one block: make sure they are one.
    if (!table || array->GetIntAddress(kColourLevels - 1) != table + (kColourLevels - 1))
        return false;
    CSealView* view = engine.GetView();
    return view && view->CountColours(table);
}

// Slots, empty ones included; 0 for an invalid plug-in.
void GetInstanceCount(const CLibraryCall& call) {
    CSealEngine* engine = EngineAt(call.Int(0));
    call.SetInt(engine ? engine->GetModel().m_instances.GetCount() : 0);
}

constexpr SLibraryFunction kFunctions[] = {
    {297, "IsLoading", &OnEngine<IsLoading>},
    {306, "SetThreadLoading", &OnEngine<SetThreadLoading>},
    {307, "GetThreadLoading", &OnEngine<GetThreadLoading>},
    {308, "ClearResourceCaches", &OnEngine<ClearResourceCaches>},
    {309, "SuspendEngine", &OnEngine<Suspend>},
    {310, "IsEngineSuspended", &OnEngine<IsSuspended>},
    {311, "ResumeEngine", &OnEngine<Resume>},
    {312, "CountSceneColours", &OnEngine<CountSceneColours>},
    {314, "GetInstanceCount", &GetInstanceCount},
};

}  // namespace

FunctionRows EngineStateFunctions() {
    return kFunctions;
}

bool LoadEngineState(int plugin, fileimage::CFileImageAnalyser& reader) {
    CSealEngine* engine = EngineAt(plugin);
    return engine && engine->LoadState(reader);
}

}  // namespace sealengine
