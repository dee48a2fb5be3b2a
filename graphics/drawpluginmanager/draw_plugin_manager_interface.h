#pragma once

#include "foundation/contracts/guid.h"
#include "foundation/contracts/interface.h"

// Binds draw plug-in modules and hands them the interfaces the program
// registered for plug-ins, by GUID.
class IDrawPluginManager : public IInterface {
public:
    // Stores the pointer (no reference) and tells every added plug-in.
    virtual void RegisterInterface(const GUID& id, IInterface* object) = 0;
    // The stored pointer, or null; no reference added.
    virtual IInterface* GetInterface(const GUID& id) = 0;
    virtual ~IDrawPluginManager() = default;
};

namespace drawpluginmanager {
inline constexpr GUID kIID_IDrawPluginManager = common::MakeGUID("{AA3ACE45-1AE3-4ED6-A50C-458353403842}");
}  // namespace drawpluginmanager
