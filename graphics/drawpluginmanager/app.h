#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/contracts/guid.h"
#include "graphics/drawpluginmanager/draw_plugin_manager_interface.h"
#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

namespace drawpluginmanager {

class CApp;

// What "CreateInterface" of a draw plug-in module answers.
class IDrawPlugin : public IInterface {
public:
    virtual void RegisterInterface(const GUID& id, IInterface* object) = 0;

protected:
    ~IDrawPlugin() override = default;
};

// The signature of a module's "CreateInterface".
using CreateInterfaceFunc = IDrawPlugin* (*)(const GUID* id);

// The GUID handed to "CreateInterface".
inline constexpr GUID kIID_DrawPlugin = common::MakeGUID("{21D5AB5C-B8BB-4CB3-A238-53BE3EC7684D}");

// Registered with the main system's callback set: unloads every plug-in each
// time the script's run returns.
class CFinalizer : public IInterface {
public:
    explicit CFinalizer(CApp* app) : m_app(app) {}
    int AddRef() override { return 1; }
    int Release() override;
    void Forget() { m_app = nullptr; }
    ~CFinalizer() override = default;

private:
    CApp* m_app;
};

// One bound module: the module stays loaded (its loader owns it).
struct CPlugin {
    void* m_module = nullptr;
    std::string m_name;
    IDrawPlugin* m_interface = nullptr;
};

class CApp : public IDrawPluginManager {
public:
    CApp() : m_finalizer(this) {}
    ~CApp() override;
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    int AddRef() override { return ++m_refCount; }
    // At 0 every plug-in is unloaded; the object stays (the global owns it).
    int Release() override;
    void RegisterInterface(const GUID& id, IInterface* object) override;
    IInterface* GetInterface(const GUID& id) override;

    bool AddPlugin(const std::string& name);
    bool IsPluginLoaded(const std::string& name) const;
    void UnloadAll();

private:
    CFinalizer m_finalizer;
    bool m_finalizerRegistered = false;
    std::vector<CPlugin*> m_plugins;
    int m_refCount = 1;
    std::map<GUID, IInterface*, common::GUIDLess> m_interfaces;
};

// Component life: Create deletes a previous manager and makes a new one (true).
bool Create();
void Destroy();
CApp* GetApp();
bool AddPlugin(const std::string& name);
bool IsPluginLoaded(const std::string& name);

// The "DrawPluginManager" script library: its functions and their dispatcher.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace drawpluginmanager
