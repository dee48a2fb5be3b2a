#pragma once

#include <functional>
#include <memory>

#include "platform/handles.h"

class IGraphEngine;
class IDXOption;

namespace kolm0 {

// The graphics engine as the main system drives it: its IGraphEngine (header
// only, so the main system links no engine) and the frame operations only
// the main system calls. The program entry supplies the maker (see
// ComponentServices::makeGraphEngine); tests supply recording engines.
class IPresentationEngine {
public:
    virtual ~IPresentationEngine() = default;
    // The engine itself; no reference added, valid while this object lives.
    virtual IGraphEngine* GetEngine() = 0;
    // True when the device was lost and can now be rebuilt.
    virtual bool IsDeviceLost() = 0;
    virtual bool ReleaseDeviceResources() = 0;
    virtual bool RestoreDeviceResources() = 0;
    virtual bool BuildAllPlugins() = 0;
    virtual bool DrawAllPlugins() = 0;
    // Releases every plug-in's resources and empties the plug-in list.
    virtual void ReleaseAllPlugins() = 0;
    virtual bool IsAnyPluginActive() = 0;
};

// Makes the engine for a window at the game-screen size; null when there is none.
using GraphEngineMaker = std::function<std::unique_ptr<IPresentationEngine>(
    platform::InstanceHandle instance, platform::WindowHandle window, IDXOption* option, int width,
    int height)>;

}  // namespace kolm0
