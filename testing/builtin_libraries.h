#pragma once

#include "foundation/contracts/main_system_interface.h"
#include "parts/part_tree/main_system_input.h"

// The built-in script libraries that exist so far ("MainEXFile",
// "QPKFactory", "DrawPluginManager", "CGManager", "ChipmunkSpriteEngine"; "KiwiSoundEngine" binds without
// its engine and answers 0), wired as the main system wires them: their components are made before the
// virtual machine starts and their dispatchers registered, the main EX file is loaded in the second start-up
// phase, and the components are taken down after the machine, in reverse order. The script runner and tests
// share this; one object at a time, since components and dispatchers are process-wide.
namespace testsupport {

class CBuiltinLibraries {
public:
    // Creates the components and registers their dispatchers.
    CBuiltinLibraries();
    // Unregisters the dispatchers and destroys the components.
    ~CBuiltinLibraries();
    CBuiltinLibraries(const CBuiltinLibraries&) = delete;
    CBuiltinLibraries& operator=(const CBuiltinLibraries&) = delete;

    // False when a component could not be made (start-up stops there).
    bool IsCreated() const { return m_created; }

    // The libraries' share of the second start-up phase
    // (`IInitMainSystem::InitGameSystems`): loads the main EX file when the
    // compiled file (the CodeName setting with the extension ".ex", in the base
    // folder) is present. A failed load shows the main system's box and
    // answers false.
    // Then initialises the CG manager (its archive is the code name + "CG.qpk")
    // and the sprite engine (its font pack is the code name + "Font.fnl").
    static bool InitGameSystems(IMainSystem* mainSystem);

private:
    static bool LoadMainEX(IMainSystem* mainSystem);

    bool m_created = false;
    // What the parts engine reads of the cursor, wheel, keys and screen.
    partsengine::CMainSystemInput m_hostInput;
    // Set when the second phase registered the main system for the components.
    static inline bool m_registeredMainSystem = false;
};

}  // namespace testsupport
