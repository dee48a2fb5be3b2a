/*
 * Keeps one global manager that binds draw plug-in modules already present in the process and
 * shares interfaces with them by GUID. Script calls enter through HLLDispatch, pass the function
 * table to the free functions and go from there to g_app. AddPlugin must reach the main system's
 * callback set before it binds a module, since the finalizer placed there drops the plug-ins
 * later. Plug-ins and interfaces may arrive in either order, as each side is brought up to date
 * when the other grows.
 */
#include "graphics/drawpluginmanager/app.h"

#include <array>
#include <new>

#include "foundation/app.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "platform/system/shared_library.h"

namespace drawpluginmanager {

namespace {

CApp* g_app = nullptr;

}  // namespace

int CFinalizer::Release() {
    if (m_app != nullptr)
        m_app->UnloadAll();
    m_app = nullptr;
    return 0;
}

CApp::~CApp() {
    // The finalizer's pointer back is cut first, so a Release on it during the unloading below
    // cannot enter a manager that is being destroyed.
    m_finalizer.Forget();
    UnloadAll();
}

int CApp::Release() {
    // Once the count is 0 it stays there: extra calls neither make it negative nor unload again.
    if (m_refCount <= 0)
        return m_refCount;
    if (--m_refCount == 0)
        UnloadAll();
    return m_refCount;
}

void CApp::RegisterInterface(const GUID& id, IInterface* object) {
    // A second registration under the same GUID replaces the pointer. Plug-ins added later get the
    // stored value from the map in AddPlugin.
    m_interfaces[id] = object;
    for (CPlugin* plugin : m_plugins)
        plugin->m_interface->RegisterInterface(id, object);
}

IInterface* CApp::GetInterface(const GUID& id) {
    const auto it = m_interfaces.find(id);
    return it == m_interfaces.end() ? nullptr : it->second;
}

bool CApp::AddPlugin(const std::string& name) {
    if (!m_finalizerRegistered) {
        IMainSystem* mainSystem = mainsystem::GetMainSystem();
        auto* callbacks =
            mainSystem ? static_cast<ISetCallback*>(mainSystem->QueryInterface(mainsystem::kIID_ISetCallback))
                       : nullptr;
        // Failing here leaves the flag false and nothing bound, so the next call looks for the
        // callback set again.
        if (callbacks == nullptr)
            return false;
        // The finalizer object lives in the manager; it is never deleted by
        // the callback set (its Release only unloads).
        callbacks->Add(&m_finalizer);
        m_finalizerRegistered = true;
    }
    if (IsPluginLoaded(name))
        return false;
    // Only modules our script-library loader brought in are bound; nothing is
    // loaded here and no other library of the process is reachable.
    void* module = platform::system::FindLoadedModule(name);
    if (module == nullptr)
        return false;
    auto create =
        reinterpret_cast<CreateInterfaceFunc>(platform::system::FindModuleSymbol(module, "CreateInterface"));
    if (create == nullptr) {
        usernotice::ErrorBox(common::SJ("DrawPluginDLL【 %s 】\nにCreateInterface関数は存在しません").c_str(),
                             name.c_str());
        return false;
    }
    IDrawPlugin* object = create(&kIID_DrawPlugin);
    if (object == nullptr)
        return false;
    CPlugin* plugin = new (std::nothrow) CPlugin{module, name, object};
    if (plugin == nullptr) {
        // No record holds the new object yet, so its reference must be given back here.
        object->Release();
        return false;
    }
    for (const auto& [id, registered] : m_interfaces)
        object->RegisterInterface(id, registered);
    m_plugins.push_back(plugin);
    return true;
}

bool CApp::IsPluginLoaded(const std::string& name) const {
    for (const CPlugin* plugin : m_plugins)
        if (plugin->m_name == name)
            return true;
    return false;
}

void CApp::UnloadAll() {
    std::vector<CPlugin*> plugins;
    // The list is emptied before the first Release, so a plug-in that calls back into the manager
    // meets no half-released entries.
    plugins.swap(m_plugins);
    for (CPlugin* plugin : plugins) {
        if (plugin->m_interface != nullptr)
            plugin->m_interface->Release();
        delete plugin;
    }
}

// Returns true even when the allocation fails; g_app is then null and the free functions below
// answer false.
bool Create() {
    delete g_app;
    g_app = new (std::nothrow) CApp();
    return true;
}

void Destroy() {
    delete g_app;
    g_app = nullptr;
}

CApp* GetApp() {
    return g_app;
}

bool AddPlugin(const std::string& name) {
    return g_app != nullptr && g_app->AddPlugin(name);
}

bool IsPluginLoaded(const std::string& name) {
    return g_app != nullptr && g_app->IsPluginLoaded(name);
}

namespace {

using kolm3vm::CLibraryCall;

// (string module name) -> bool
void AddPluginOf(const CLibraryCall& call) {
    call.SetBool(AddPlugin(call.Text(0)));
}

// (string module name) -> bool
void IsPluginLoadedOf(const CLibraryCall& call) {
    call.SetBool(IsPluginLoaded(call.Text(0)));
}

constexpr std::array<kolm3vm::SLibraryFunction, 2> kFunctions = {{
    {0, "AddPlugin", &AddPluginOf},
    {1, "IsPluginLoaded", &IsPluginLoadedOf},
}};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace drawpluginmanager
