#pragma once

#include <cstdint>

#include "foundation/contracts/guid.h"
#include "foundation/contracts/game_version_interface.h"
#include "foundation/contracts/ide_wnd_interface.h"
#include "foundation/contracts/kolm0_ini_interface.h"
#include "foundation/contracts/kolmx_path_interface.h"
#include "platform/handles.h"

// The main-system services the virtual machine asks for by GUID. The main
// system owns the objects; no reference is added when they are handed out.

// Second-phase start-up, called by the virtual machine once the script is loaded.
class IInitMainSystem {
public:
    virtual bool InitGameSystems() = 0;

protected:
    virtual ~IInitMainSystem() = default;
};

class IWindow {
public:
    virtual platform::WindowHandle GetHWND() = 0;

protected:
    virtual ~IWindow() = default;
};

class IWinMsg {
public:
    // Runs the message pump once; false when the program must end (or reset).
    virtual bool PumpMessages() = 0;

protected:
    virtual ~IWinMsg() = default;
};

class IWinMsg2 : public IWinMsg {
public:
    virtual bool IsRunning() = 0;
};

class IShutdown {
public:
    virtual void Shutdown() = 0;

protected:
    virtual ~IShutdown() = default;
};

class IReset {
public:
    virtual void Reset() = 0;

protected:
    virtual ~IReset() = default;
};

class IReset2 : public IReset {
public:
    virtual bool IsReset() = 0;
};

class ITimer {
public:
    // Milliseconds since the main system started its timer (wrapping).
    virtual std::uint32_t GetTime() = 0;

protected:
    virtual ~ITimer() = default;
};

class IOpenWeb {
public:
    virtual void OpenURL(const char* address) = 0;
    virtual void OpenFile(const char* path) = 0;

protected:
    virtual ~IOpenWeb() = default;
};

namespace mainsystem {

inline constexpr GUID kIID_IWindow = common::MakeGUID("{C8F8BCB0-014D-42FC-A36F-61BD185F05CF}");
inline constexpr GUID kIID_IWinMsg = common::MakeGUID("{89DD9CB8-7A66-44F0-90F4-65B8292688D4}");
inline constexpr GUID kIID_IWinMsg2 = common::MakeGUID("{17540B16-68CB-49C0-9960-8BF5DA1E2B37}");
inline constexpr GUID kIID_IShutdown = common::MakeGUID("{F9E568C8-0B04-4360-96F4-A1AE3C58A805}");
inline constexpr GUID kIID_IReset = common::MakeGUID("{909E0FB7-9417-49B6-AF37-15B80B6F0C4C}");
inline constexpr GUID kIID_IReset2 = common::MakeGUID("{D40A6D9D-A2F9-4354-A98D-819A94E9300B}");
inline constexpr GUID kIID_ITimer = common::MakeGUID("{9FAE069B-74A3-4931-8CB1-5B61D62FE89A}");
inline constexpr GUID kIID_IOpenWeb = common::MakeGUID("{A35D64B3-E0B7-4A7F-BAF8-73AFC7B2EA00}");

}  // namespace mainsystem
