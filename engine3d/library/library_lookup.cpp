/*
 * Turns plug-in and instance numbers into pointers through the engine module. Without a module
 * each lookup answers null, so callers need to test just the pointer.
 */
#include "engine3d/library/library_families.h"
#include "engine3d/scene/seal_engine_module.h"

namespace sealengine {

CPlugin* PluginAt(int plugin) {
    CSealEngineModule* module = GetModule();
    return module ? module->GetPlugin(plugin) : nullptr;
}

CSealEngine* EngineAt(int plugin) {
    CPlugin* found = PluginAt(plugin);
    return found ? &found->GetEngine() : nullptr;
}

CInstance* InstanceAt(int plugin, int instance) {
    CSealEngineModule* module = GetModule();
    return module ? module->GetInstance(plugin, instance) : nullptr;
}

}  // namespace sealengine
