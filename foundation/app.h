#pragma once

#include <map>

#include "foundation/contracts/guid.h"
#include "foundation/contracts/main_system_interface.h"

namespace mainsystem {

// The process-wide service registry: interface id -> interface pointer. It
// neither owns the objects nor changes their reference counts. It takes no
// lock: it is created, filled and destroyed on the window thread.
class CApp {
public:
    CApp() = default;
    // Empties the map.
    virtual ~CApp();
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    // Inserts the id, or replaces the pointer stored under it.
    void Register(const GUID& id, void* object);
    // The pointer stored under the id, or null.
    void* Find(const GUID& id) const;

private:
    std::map<GUID, void*, common::GUIDLess> m_objects;
};

// Destroys the registry, if any, and creates a new, empty one. Returns true.
bool Create();
// Destroys the registry; lookups then answer null.
void Destroy();
// Stores the pointer under the id; false when no registry exists. An object
// stored under kIID_IMainSystem must be an IMainSystem*: use the overload below.
bool Register(const GUID& id, void* object);
// Stores the main system under kIID_IMainSystem.
bool Register(IMainSystem* mainSystem);
// The main system, or null when it is not registered or no registry exists.
IMainSystem* GetMainSystem();
// The pointer stored under the id, or null (also when no registry exists).
void* Find(const GUID& id);

}  // namespace mainsystem
