/*
 * Forwards each request about a 3D plug-in to the engine module, fetched anew on every call
 * because the host is a static object that outlives the module.
 */
#include "app/seal_engine_host.h"

#include "engine3d/scene/seal_engine_module.h"

namespace app {

int CSealEngineHost::CreatePlugin() {
    sealengine::CSealEngineModule* module = sealengine::GetModule();
    // With no module the answer is -1, not 0, so check the number before using it.
    return module ? module->CreatePlugin() : -1;
}

bool CSealEngineHost::BindPlugin(int plugin, int spriteNumber) {
    sealengine::CSealEngineModule* module = sealengine::GetModule();
    // The && stops at a null module, which then reads as a plain refusal.
    return module && module->BindPlugin(plugin, spriteNumber);
}

bool CSealEngineHost::UnbindPlugin(int plugin) {
    sealengine::CSealEngineModule* module = sealengine::GetModule();
    return module && module->UnbindPlugin(plugin);
}

bool CSealEngineHost::ReleasePlugin(int plugin) {
    sealengine::CSealEngineModule* module = sealengine::GetModule();
    return module && module->ReleasePlugin(plugin);
}

bool CSealEngineHost::SaveState(int plugin, fileimage::CFileImageMaker& writer) {
    sealengine::CSealEngineModule* module = sealengine::GetModule();
    sealengine::CPlugin* found = module ? module->GetPlugin(plugin) : nullptr;
    // False means no module, an unknown plug-in or a failed save; in the first two cases nothing
    // reaches the writer.
    return found && found->GetEngine().SaveState(writer);
}

bool CSealEngineHost::LoadState(int plugin, fileimage::CFileImageAnalyser& reader) {
    sealengine::CSealEngineModule* module = sealengine::GetModule();
    sealengine::CPlugin* found = module ? module->GetPlugin(plugin) : nullptr;
    return found && found->GetEngine().LoadState(reader);
}

bool CSealEngineHost::GetViewport(int plugin, int viewport[4]) {
    sealengine::CSealEngineModule* module = sealengine::GetModule();
    sealengine::CPlugin* found = module ? module->GetPlugin(plugin) : nullptr;
    // On this path the caller's array keeps its old contents.
    if (!found)
        return false;
    const int* area = found->GetEngine().GetModel().m_viewport;
    // Copied out, so the result doesn't depend on the plug-in's lifetime.
    for (int i = 0; i < 4; ++i)
        viewport[i] = area[i];
    return true;
}

}  // namespace app
