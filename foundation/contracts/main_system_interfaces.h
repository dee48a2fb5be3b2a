#pragma once

#include <cstdint>
#include "foundation/contracts/dx_option_interface.h"
#include "foundation/contracts/graph_engine_interface.h"

#include "foundation/contracts/guid.h"
#include "foundation/contracts/interface.h"
#include "foundation/contracts/main_system_interface.h"
#include "foundation/contracts/main_system_services.h"

// The main-system interfaces that components ask for by GUID beyond the ones
// the virtual machine uses (foundation/contracts/main_system_services.h). The objects
// belong to the main system or its window and are not reference-counted.

// The game window. One object answers all four versions.
class IMainWindow : public IWindow {
public:
    // Restores, leaves full screen, sizes and centres the window; true.
    virtual bool ResetWindowPosition() = 0;
    virtual bool IsWindowActive() = 0;
    // Presents the current frame.
    virtual bool UpdateScreen() = 0;
};

class IMainWindow2 : public IMainWindow {
public:
    virtual int GetInitialWidth() = 0;
    virtual int GetInitialHeight() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
};

class IMainWindow3 : public IMainWindow2 {
public:
    virtual void SetFreeResize(bool on) = 0;
    virtual bool IsFreeResize() = 0;
};

class IInputDevice {
public:
    // The cursor in game-screen coordinates; false outside the game screen,
    // without a window or while the window is not active.
    virtual bool GetCursorPos(int* x, int* y) = 0;

protected:
    virtual ~IInputDevice() = default;
};

// Full screen for components: the state and both switches.
class IFullScreen {
public:
    virtual bool IsFullScreen() = 0;
    virtual bool EnterFullScreen() = 0;
    virtual bool LeaveFullScreen() = 0;

protected:
    virtual ~IFullScreen() = default;
};

class IMouseWheel {
public:
    virtual void Clear() = 0;
    virtual int GetForwardCount() = 0;
    virtual int GetBackwardCount() = 0;

protected:
    virtual ~IMouseWheel() = default;
};

// Objects released after every run of the script; Add hands over one reference.
class ISetCallback {
public:
    virtual void Add(IInterface* object) = 0;

protected:
    virtual ~ISetCallback() = default;
};

class IMouseCursorPos {
public:
    virtual bool SetCursorPos(int x, int y) = 0;

protected:
    virtual ~IMouseCursorPos() = default;
};

class IWindowActiveState {
public:
    virtual bool IsWindowActive() = 0;

protected:
    virtual ~IWindowActiveState() = default;
};

class IDisableScreensaver {
public:
    virtual void SetDisable(bool disable) = 0;
    virtual bool IsDisabled() = 0;

protected:
    virtual ~IDisableScreensaver() = default;
};

class IHideMouseCursorByGame {
public:
    virtual void SetHide(bool hide) = 0;
    virtual bool IsHidden() = 0;

protected:
    virtual ~IHideMouseCursorByGame() = default;
};

class IMouseCursorConfig {
public:
    // Kinds: 0 hide after resting, 1 hide on keyboard input, 2 on joystick input.
    virtual bool Set(int kind, int value) = 0;
    virtual bool Get(int kind, int* value) = 0;

protected:
    virtual ~IMouseCursorConfig() = default;
};

// The game controllers (IJoystick). Reference-counted: the main system hands
// it out with a reference added, which the caller releases.
class IJoystick {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    // Reads every opened controller; true.
    virtual bool Update() = 0;
    // Opened controllers.
    virtual int GetNumof() = 0;
    // State 1..4 the stick's directions (left, right, up, down), 5..36
    // buttons 0..31; false for a controller or state out of range.
    virtual bool IsDown(int controller, int state) = 0;
    // Axis 0 X, 1 Y, 2 Z, 5 Z rotation, -1.0 up to 1.0; 0.0 otherwise.
    virtual float GetAxis(int controller, int axis) = 0;

protected:
    virtual ~IJoystick() = default;
};

// Handed to the 3D engine and to plug-in libraries: the main system and a few
// engine interfaces by GUID.
class IComponentSupplier : public IInterface {
public:
    // No reference added; null once the service registry is gone.
    virtual IMainSystem* GetMainSystem() = 0;
    // See kolm0::CComponentSupplier for which rows add a reference.
    virtual void* GetComponent(const GUID& id) = 0;
};

namespace mainsystem {

// The rows of IMainSystem::QueryInterface, in the order they are compared.
inline constexpr GUID kIID_MainWindow1 = kIID_IWindow;
inline constexpr GUID kIID_MainWindow2 = common::MakeGUID("{860DCAD5-DE1F-4B97-A27A-14FFF74A0CF5}");
inline constexpr GUID kIID_MainWindow3 = common::MakeGUID("{39042592-FFE5-4E7E-8524-7EE341709D68}");
inline constexpr GUID kIID_MainWindow4 = common::MakeGUID("{5DCED26B-E90F-44E8-ABDD-B5A1B1A745FE}");
inline constexpr GUID kIID_IInputDevice = common::MakeGUID("{BB684490-CB5A-4F65-87C1-759495155205}");
inline constexpr GUID kIID_IMouseWheel = common::MakeGUID("{A7DA89EA-C1BB-48C9-BD0D-7F1EBD5A042A}");
inline constexpr GUID kIID_ISetCallback = common::MakeGUID("{CE3D9012-0362-450C-8E04-BC9990DD5069}");
inline constexpr GUID kIID_IFullScreen = common::MakeGUID("{7B19A52D-5891-42E3-B080-4D623450B238}");
inline constexpr GUID kIID_IDebugMode = common::MakeGUID("{615DCC4A-BFC2-4686-885A-86F02EA206D6}");
inline constexpr GUID kIID_IJoystick = common::MakeGUID("{6693000C-EFA5-43F5-9E77-DED9398F1422}");
inline constexpr GUID kIID_IMouseCursorPos = common::MakeGUID("{4C59A2AD-2752-4E0B-86DD-C27400D32963}");
inline constexpr GUID kIID_IMouseCursorConfig = common::MakeGUID("{D0B5F8ED-8B8C-4992-A336-1E18E2013475}");
inline constexpr GUID kIID_IHideMouseCursorByGame =
    common::MakeGUID("{CA7B00C8-DBF5-4419-8686-860493EFC5C4}");
inline constexpr GUID kIID_IDisableScreensaver = common::MakeGUID("{CD76455F-53E4-4589-B94E-6B87172FCD76}");
inline constexpr GUID kIID_InputString = common::MakeGUID("{6DD02307-C02F-4259-90E9-092F597B233D}");
inline constexpr GUID kIID_IWindowActiveState = common::MakeGUID("{E8799FC1-0D83-4611-AC6F-B947337C6EA6}");
inline constexpr GUID kIID_IGraphEngine = graphengine::kIID_IGraphEngine;

}  // namespace mainsystem

namespace kolm0 {

// The rows of IComponentSupplier::GetComponent that name engine components.
inline constexpr GUID kIID_IDecodeCG1 = common::MakeGUID("{49DFC85D-8828-4A86-958C-4A6B37DF1FE9}");
inline constexpr GUID kIID_IDecodeCG2 = common::MakeGUID("{B69DA3CA-91BD-42F2-95FD-775D66B5CBAF}");
inline constexpr GUID kIID_IGraph = common::MakeGUID("{A3D3E0BE-2B8F-417F-B817-EA5C075DB470}");
inline constexpr GUID kIID_IDrawD3DPluginManager = common::MakeGUID("{E8E1172B-49C5-4DF7-8527-D0F140E344EE}");
inline constexpr GUID kIID_IMarmotModelEngine = common::MakeGUID("{2B63D887-EBF3-41F7-BCF9-70B88E6651CD}");

}  // namespace kolm0
