#pragma once

#include <string>

#include "foundation/contracts/guid.h"

namespace startup {
class CIniFile;
}

namespace kolm0 {

class CComponentManager;
class CDebugPlugin;
class CKolmxPath;
class CSetCallback;
class CSoundVolumeManager;
class CVM;
class LOpenWeb;
struct ComponentServices;

// The main system as its window and the window's reset object reach it: the
// settings, paths, components, machine and services the window works with,
// and the reset request. The main system implements it; the window never
// sees the main system's class.
class IMainWindowHost {
public:
    // The main system's interface objects by GUID (the window asks for ITimer).
    virtual void* QueryInterface(const GUID& id) = 0;
    virtual const std::string& GetGameName() const = 0;
    virtual std::string GetVersionText() = 0;
    virtual bool IsResetRequested() const = 0;
    virtual void SetResetRequested(bool requested) = 0;
    virtual CSetCallback& GetSetCallback() = 0;
    virtual CSoundVolumeManager& GetVolumeManager() = 0;
    virtual CVM& GetVMHolder() = 0;
    virtual const ComponentServices& GetServices() const = 0;
    virtual CKolmxPath& GetPath() = 0;
    virtual LOpenWeb& GetOpenWeb() = 0;
    virtual startup::CIniFile& GetIni() = 0;
    virtual CComponentManager& GetComponentManager() = 0;
    virtual CDebugPlugin& GetDebugPlugin() = 0;

protected:
    virtual ~IMainWindowHost() = default;
};

}  // namespace kolm0
