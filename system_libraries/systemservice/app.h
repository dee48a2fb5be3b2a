#pragma once

#include <deque>
#include <string>
#include <utility>

#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

class IDisableScreensaver;
class IDXOption;
class IFullScreen;
class IGameVersion;
class IGraph;
class IKolm0Ini;
class IKolmxPath;
class IMainWindow3;
class IMouseCursorConfig;
class IOpenWeb;
class IReset2;
class ISurface;
class IVMArray;
class IVolumeValancer;
class IWindowSetting;

// The "SystemService" script library: the script's way to the main system's
// services (volumes, version, window and screen, capture, date and time,
// reset, manual, screensaver, window, cursor and texture settings). It keeps
// no game data: every operation forwards to an interface the main system
// hands out, with range checks and defaults around it. The parts engine's
// models read the screen size through it too.
namespace systemservice {

class CApp {
public:
    CApp() = default;
    virtual ~CApp();
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    // True at once when bound. Otherwise takes the fourteen interfaces anew;
    // any one missing (or no main system) leaves the object unbound, and the
    // next call tries again. The interfaces are borrowed, never released.
    bool Bind();

    // The current screen size; 0 while unbound.
    int GetScreenWidth() const;
    int GetScreenHeight() const;

    // Capture of the current view into the array, reduced by the divisor (a
    // power of two); false with the array untouched on any failure.
    bool CaptureScreen(IVMArray* pixels, int divisor);
    // "<game folder>Manual\index.html"; empty while unbound.
    std::string GetManualPath();

private:
    // The script library's functions (dispatch.cpp).
    friend class COperations;

    bool IsVolumeIndex(int index);
    // The kept surface when it has the size, else a new one kept in its
    // place; null when none can be made.
    static ISurface* CaptureSurface(ISurface*& kept, int width, int height);

    bool m_bound = false;
    IVolumeValancer* m_volume = nullptr;
    IGameVersion* m_gameVersion = nullptr;
    IGraph* m_graph = nullptr;
    IFullScreen* m_fullScreen = nullptr;
    IDXOption* m_dxOption = nullptr;
    IKolm0Ini* m_ini = nullptr;
    IKolmxPath* m_path = nullptr;
    IWindowSetting* m_windowSetting = nullptr;
    IMouseCursorConfig* m_cursorConfig = nullptr;
    IDisableScreensaver* m_screensaver = nullptr;
    IMainWindow3* m_mainWindow = nullptr;
    IOpenWeb* m_openWeb = nullptr;
    IReset2* m_reset = nullptr;
    // Event codes; nothing in this system produces any.
    std::deque<int> m_events;
    // The capture's frame and its reduction, kept for the next capture of the
    // same size: fresh ones cost a page fault every few kilobytes. The
    // engine writes the frame's colour bytes only, so the alpha bytes of both
    // stay the zeroes they were made with, as in fresh ones.
    ISurface* m_captureFrame = nullptr;
    ISurface* m_captureReduced = nullptr;
};

// Component creation: replaces the library object with a new unbound one. True.
bool Create();
void Destroy();
// The library object; null before Create and after Destroy.
CApp* GetApp();
// The library object's screen size once bound; 0 x 0 without one or unbound.
std::pair<int, int> GetScreenSize();

// The script library's functions, 0 to 45, and its dispatcher: false for any
// other number, and for every number without the library object.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace systemservice
