/*
 * Holds the library object that borrows the main system's interfaces and captures the screen for
 * the script. Bind collects the interfaces and sets the bound flag last; the code that uses them
 * depends on that flag, so it either calls Bind itself or tests the flag. A capture draws the view
 * into a kept frame surface, shrinks it into a second one if asked, and copies the pixels into the
 * script's array. The object is replaced by Create and dropped by Destroy, and its surfaces go
 * with it.
 */
#include "system_libraries/systemservice/app.h"

#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>

#include "foundation/app.h"
#include "foundation/contracts/dx_option_interface.h"
#include "foundation/files/file_functions.h"
#include "foundation/text/string_wrapper.h"
#include "foundation/contracts/surface_interface.h"
#include "foundation/contracts/graph_engine_interface.h"
#include "graphics/graph_interface.h"
#include "graphics/surface_factory.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "main_system/volume_valancer_interface.h"
#include "main_system/window_setting_interface.h"
#include "script_vm/vm_interface.h"

namespace systemservice {

namespace {

// A static inside a function is made at its first use, so it does not depend on the order in which
// the globals of other source files are set up.
std::unique_ptr<CApp>& Global() {
    static std::unique_ptr<CApp> app;
    return app;
}

// The cast checks nothing, so the id passed must be the one that belongs to T.
template <typename T>
T* Query(IMainSystem* mainSystem, const GUID& id) {
    return static_cast<T*>(mainSystem->QueryInterface(id));
}

// Lets a unique_ptr give a counted reference back on every way out of a scope, early returns
// included.
struct InterfaceRelease {
    void operator()(IInterface* object) const {
        if (object)
            object->Release();
    }
};

// The main system's graphics engine, with the reference it hands out.
std::unique_ptr<IGraphEngine, InterfaceRelease> TakeGraphEngine() {
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (!mainSystem)
        return nullptr;
    return std::unique_ptr<IGraphEngine, InterfaceRelease>(
        Query<IGraphEngine>(mainSystem, mainsystem::kIID_IGraphEngine));
}

}  // namespace

// Only the two surfaces are owned; the borrowed interface pointers are left alone.
CApp::~CApp() {
    for (ISurface* surface : {m_captureFrame, m_captureReduced})
        if (surface != nullptr)
            surface->Release();
}

// The reference names the member that keeps the surface, so a new one is stored straight into it.
// On a change of size the old surface is released and the member set to null first; a failure
// after that leaves no pointer to a released surface.
ISurface* CApp::CaptureSurface(ISurface*& kept, int width, int height) {
    if (kept != nullptr && kept->GetWidth() == width && kept->GetHeight() == height)
        return kept;
    if (kept != nullptr) {
        kept->Release();
        kept = nullptr;
    }
    ISurfaceFactory* factory = surfacefactory::GetSurfaceFactory();
    if (factory == nullptr)
        return nullptr;
    kept = factory->CreateColour(width, height, 32);
    factory->Release();
    return kept;
}

// Pointers taken before a missing one stay in their members, but the flag stays false and the next
// try asks for all of them again.
bool CApp::Bind() {
    if (m_bound)
        return true;
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (!mainSystem)
        return false;
    // In table order; the first one missing ends the try.
    if (!(m_volume = Query<IVolumeValancer>(mainSystem, mainsystem::kIID_IVolumeValancer)))
        return false;
    if (!(m_gameVersion = Query<IGameVersion>(mainSystem, mainsystem::kIID_IGameVersion)))
        return false;
    if (!(m_graph = Query<IGraph>(mainSystem, graph::kIID_IGraph)))
        return false;
    if (!(m_fullScreen = Query<IFullScreen>(mainSystem, mainsystem::kIID_IFullScreen)))
        return false;
    if (!(m_dxOption = Query<IDXOption>(mainSystem, mainsystem::kIID_IDXOption)))
        return false;
    if (!(m_ini = Query<IKolm0Ini>(mainSystem, mainsystem::kIID_IKolm0Ini)))
        return false;
    if (!(m_path = Query<IKolmxPath>(mainSystem, mainsystem::kIID_IKolmxPath)))
        return false;
    if (!(m_windowSetting = Query<IWindowSetting>(mainSystem, mainsystem::kIID_IWindowSetting)))
        return false;
    if (!(m_cursorConfig = Query<IMouseCursorConfig>(mainSystem, mainsystem::kIID_IMouseCursorConfig)))
        return false;
    if (!(m_screensaver = Query<IDisableScreensaver>(mainSystem, mainsystem::kIID_IDisableScreensaver)))
        return false;
    if (!(m_mainWindow = Query<IMainWindow3>(mainSystem, mainsystem::kIID_MainWindow4)))
        return false;
    if (!(m_openWeb = Query<IOpenWeb>(mainSystem, mainsystem::kIID_IOpenWeb)))
        return false;
    if (!(m_reset = Query<IReset2>(mainSystem, mainsystem::kIID_IReset2)))
        return false;
    m_events.clear();
    m_bound = true;
    return true;
}

int CApp::GetScreenWidth() const {
    return m_bound ? m_mainWindow->GetWidth() : 0;
}

int CApp::GetScreenHeight() const {
    return m_bound ? m_mainWindow->GetHeight() : 0;
}

// The volume interface is used without a check, so the object must be bound before this is called.
bool CApp::IsVolumeIndex(int index) {
    return index >= 0 && index < m_volume->GetNumof();
}

std::string CApp::GetManualPath() {
    if (!Bind())
        return "";
    const char* folder = m_path->GetGamePath();
    std::string path = folder ? folder : "";
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    return path + "Manual\\index.html";
}

bool CApp::CaptureScreen(IVMArray* pixels, int divisor) {
    // A power of two shares no bit with the number below it: 4 & 3 is 0 and passes, 6 & 5 is 4 and
    // fails. Zero would pass that test as well, so the sign check comes first.
    if (!Bind() || divisor <= 0 || (divisor & (divisor - 1)) != 0 || pixels == nullptr)
        return false;
    const int width = m_mainWindow->GetWidth();
    const int height = m_mainWindow->GetHeight();
    if (width <= 0 || height <= 0)
        return false;
    // The division drops the remainder: 1366 x 768 by 4 gives 341 x 192.
    const int reducedWidth = width / divisor;
    const int reducedHeight = height / divisor;
    // A divisor past the screen's size leaves nothing to copy.
    if (reducedWidth <= 0 || reducedHeight <= 0)
        return false;
    ISurface* frame = CaptureSurface(m_captureFrame, width, height);
    // With divisor 1 the frame serves as its own reduction, and no second surface is made.
    ISurface* reduced = divisor != 1 ? CaptureSurface(m_captureReduced, reducedWidth, reducedHeight) : frame;
    if (frame == nullptr || reduced == nullptr)
        return false;
    {
        auto engine = TakeGraphEngine();
        if (!engine)
            return false;
        // The screen exists from the first frame, whatever libraries the game
        // binds; the device does only once a drawing library or the
        // presenter made it. Made here when none did (as the presenter makes
        // it), the capture draws the screen as it stands: nothing drawn yet.
        if (!engine->HasDevice() && !engine->CreateDevice())
            return false;
        if (!engine->DrawViewToSurface(frame))
            return false;
    }
    if (divisor != 1)
        m_graph->StretchBilinear(reduced, 0.0f, 0.0f, static_cast<float>(reducedWidth),
                                 static_cast<float>(reducedHeight), frame, 0.0f, 0.0f,
                                 static_cast<float>(width), static_cast<float>(height));
    const int count = reducedWidth * reducedHeight;
    // An array that already holds one row of that many ints (the last
    // capture's, as a game that captures every frame keeps it) is written over
    // whole in place: freeing it and allocating a screen's worth again costs
    // more than the copy.
    int* target = pixels->GetRank() == 1 && pixels->GetNumof() == count ? pixels->GetIntAddress(0) : nullptr;
    // Memory is requested only once the capture has succeeded, so a failure further up leaves the
    // script's array as it was.
    if (target == nullptr) {
        if (!pixels->Alloc(&count, 1))
            return false;
        target = pixels->GetIntAddress(0);
        if (target == nullptr || pixels->GetNumof() < count)
            return false;
    }
    // Each pixel is 32 bits and fills one int of the array, so a row of 320 pixels is 1280 bytes.
    const std::size_t row = static_cast<std::size_t>(reducedWidth) * 4;
    // The array is packed without gaps, while a surface may keep padding between its rows, so each
    // row is copied from its own start address.
    for (int y = 0; y < reducedHeight; ++y)
        std::memcpy(target + static_cast<std::size_t>(y) * reducedWidth, reduced->GetPixelAddress(0, y), row);
    return true;
}

bool Create() {
    // The new object is made before the old one is destroyed, and the old one's surfaces are
    // released with it.
    Global() = std::make_unique<CApp>();
    return true;
}

void Destroy() {
    Global().reset();
}

CApp* GetApp() {
    return Global().get();
}

// Binds on demand, so the size can be asked for before the script has called the library.
std::pair<int, int> GetScreenSize() {
    CApp* app = GetApp();
    if (!app || !app->Bind())
        return {0, 0};
    return {app->GetScreenWidth(), app->GetScreenHeight()};
}

}  // namespace systemservice
