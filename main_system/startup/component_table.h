#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "main_system/presentation/presentation_engine.h"
#include "main_system/input/window_joystick.h"
#include "main_system/input/window_mouse_cursor.h"
#include "platform/handles.h"

class IMainSystem;
class IComponentSupplier;
class IJaffaDebugPlugin;

namespace kolm0 {

// The fixed creation order of the engine components. Components are created
// step by step from MainSystem to DebugTools and destroyed in the exact
// reverse order; a step nobody registered is skipped both ways.
enum class ComponentStep : int {
    MainSystem = 1,  // the service registry and the main system in it
    MainEX,          // the main EX file
    SurfaceFactory,
    Graph,
    QPKFactory,
    DecodeCG,
    GlobalRand,
    SystemService,
    MsgSkip,
    Marmot,
    DrawPluginManager,
    InputString,
    PassRegister,
    VSFile,
    Ibis,
    CGManager,
    Chipmunk,
    Kiwi,
    SealEngine,  // given the component supplier
    PartsEngine,
    Anteater,
    CommonSystemData,
    Crayfish,  // given the instance handle
    HttpDownloader,
    Clipboard,
    TextFileWriter,  // drops the writer a script library left behind
    DebugTools,      // five tools, each given the instance handle
};
inline constexpr int kComponentStepCount = 27;

// What a creator may need: the main system, the supplier of this creation
// round and the program's instance handle.
struct ComponentContext {
    IMainSystem* mainSystem = nullptr;
    IComponentSupplier* supplier = nullptr;
    platform::InstanceHandle instance = 0;
};

// One component of a step. The creator replaces an existing object (so
// creating twice is safe) and answers false when it cannot make it; the
// destroyer releases or deletes the object and clears its global, and does
// nothing when none exists.
struct ComponentEntry {
    std::string name;
    std::function<bool(const ComponentContext&)> create;
    std::function<void()> destroy;
};

// The engine interfaces the component supplier hands out. Each source answers
// the interface with the reference the row promises, or null.
enum class SupplierSource : int {
    DecodeCG,              // reference added
    Graph,                 // no reference added
    SurfaceFactory,        // reference added
    DrawD3DPluginManager,  // reference added
    MarmotModelEngine,     // no reference added
};
inline constexpr int kSupplierSourceCount = 5;

// The calls the main system makes into components after they exist. An empty
// function means the component is not part of this program yet: the call is
// skipped, never answered true on its behalf.
struct ComponentServices {
    // Second start-up phase, in the order the main system makes them.
    std::function<bool(IMainSystem*)> loadMainEX;
    std::function<bool()> initCGManager;
    std::function<bool()> initChipmunk;
    // Message count of the script and the "MsgSkip.msk" path.
    std::function<bool(int, const std::string&)> initMsgSkip;
    std::function<bool()> initPartsEngine;
    // Saves at a reset and at the orderly end (each only when its component exists).
    std::function<void()> saveCommonSystemData;
    std::function<void()> saveMsgSkip;
    // The archive rebuild check; absent counts as rebuilt.
    std::function<bool()> isAllRebuilt;
    // Makes the graphics engine for the main window (first use); absent: no engine.
    GraphEngineMaker makeGraphEngine;

    // ---- The main window's partners (window activation, cursor) ----
    // The sound engine follows the window's activity (kiwi::SetWindowActive):
    // true when the window becomes active, false once another program's window
    // (or none) is active. The engine keeps the flag and recomputes its group
    // volumes only when it changes. Absent while there is no sound engine.
    std::function<void(bool)> setWindowActive;
    // The input service's mouse cursor, taken after every component creation;
    // absent or null: the window drives no cursor.
    std::function<IWindowMouseCursor*()> getMouseCursor;
    // A new joystick (reference count 1) for the window being created; absent
    // or null: the window has none and IJoystick answers null.
    std::function<IWindowJoystick*()> makeJoystick;
    // The debug tool of a name ("DPAnalysis", ...) made at the last step, no
    // reference added; absent or null: that tool does not exist.
    std::function<IJaffaDebugPlugin*(const std::string& name)> findDebugTool;
    // The input engine's Bind (true once bound); absent: no input engine, so
    // the profiler hot keys stay off.
    std::function<bool()> bindInputEngine;
};

// The table each subsystem joins from the program entry (app/): the main
// system itself links no engine.
class CComponentTable {
public:
    CComponentTable();

    // Appends a component to a step; a step's components are created in the
    // order they were registered (only DebugTools holds several).
    void Register(ComponentStep step, std::string name, std::function<bool(const ComponentContext&)> create,
                  std::function<void()> destroy);
    const std::vector<ComponentEntry>& GetStep(ComponentStep step) const;

    void SetSupplierSource(SupplierSource row, std::function<void*()> source);
    // Null when no component registered that row.
    void* GetSupplierSource(SupplierSource row) const;

    ComponentServices& Services() { return m_services; }
    const ComponentServices& Services() const { return m_services; }

private:
    std::array<std::vector<ComponentEntry>, kComponentStepCount> m_steps;
    std::array<std::function<void*()>, kSupplierSourceCount> m_sources;
    ComponentServices m_services;
};

}  // namespace kolm0
