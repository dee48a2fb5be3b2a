/*
 * Carries out the script library's numbered functions on the library object. The dispatcher looks
 * a number up in the joined table, whose entries are instances of Run; Run fetches the object,
 * tries to bind it and passes the outcome to the operation, which writes its answer into the
 * call's cells. Each operation chooses its own answer for the unbound case, mostly 0 or false but
 * true for a few. The operations form a class outside the unnamed namespace because CApp names
 * that class as its friend, which lets them use its private interface pointers.
 */
#include <ctime>
#include <memory>
#include <string>

#include "foundation/app.h"
#include "foundation/contracts/dx_option_interface.h"
#include "foundation/files/file_functions.h"
#include "foundation/text/string_wrapper.h"
#include "foundation/contracts/graph_engine_interface.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "main_system/volume_valancer_interface.h"
#include "main_system/window_setting_interface.h"
#include "script_vm/vm_interface.h"
#include "system_libraries/systemservice/app.h"

namespace systemservice {

namespace {

using kolm3vm::CLibraryCall;

// The one fixed text of GetFixedText.
constexpr const char* kFixedText = "VeltoRun";

// The local date and time, read afresh.
std::tm LocalNow() {
    // localtime_r fills the caller's own struct instead of one shared by the whole process, so
    // another thread's call cannot change the result.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Asks the main system directly instead of using the library object, so the texture functions work
// even while binding fails. The returned pointer gives its reference back when it goes out of
// scope, and it is empty when there is no engine.
std::unique_ptr<IGraphEngine, void (*)(IGraphEngine*)> GraphEngine() {
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    auto* engine = mainSystem
                       ? static_cast<IGraphEngine*>(mainSystem->QueryInterface(mainsystem::kIID_IGraphEngine))
                       : nullptr;
    return {engine, [](IGraphEngine* held) {
                if (held)
                    held->Release();
            }};
}

}  // namespace

// The library's functions over the library object's interfaces. Each is
// given whether the object is bound: every call binds first, and a try that
// fails is made again at the next call.
class COperations {
public:
    using Action = void (*)(CApp& app, bool bound, const CLibraryCall& call);

    // Without the library object every function fails.
    template <Action Function>
    static bool Run(const CLibraryCall& call) {
        // The operation is a template argument, so each one gets a plain function of its own that
        // fits a table entry. The return value is false only without the library object; an
        // unbound object still counts as a call that ran, and the operation answers for it.
        CApp* app = GetApp();
        if (!app)
            return false;
        Function(*app, app->Bind(), call);
        return true;
    }

    // While unbound there are 0 groups, so a script that loops over them does nothing.
    static void GetVolumeNumof(CApp& app, bool bound, const CLibraryCall& call) {
        call.SetInt(bound ? app.m_volume->GetNumof() : 0);
    }

    // A function of the volume group that argument 0 names: false, with
    // nothing written, while unbound or for a number that names no group.
    template <bool (*Function)(IVolumeValancer& volume, int index, const CLibraryCall& call)>
    static void OnVolume(CApp& app, bool bound, const CLibraryCall& call) {
        // The bound test must come first, because IsVolumeIndex reads the count through the volume
        // interface. With 3 groups, 0 to 2 pass, and -1 and 3 give false.
        const int index = call.Int(0);
        if (!bound || !app.IsVolumeIndex(index)) {
            call.SetBool(false);
            return;
        }
        call.SetBool(Function(*app.m_volume, index, call));
    }

    // Argument 0 is the group, already checked by OnVolume, and slot 1 takes the name. Without a
    // name the script's variable keeps its old value.
    static bool GetVolumeName(IVolumeValancer& volume, int index, const CLibraryCall& call) {
        const char* name = volume.GetName(index);
        if (name == nullptr)
            return false;
        call.SetRefText(1, name);
        return true;
    }

    // The level goes into the script's variable and the answer tells only that the group exists,
    // so a level of 0 cannot be mistaken for a failure.
    static bool GetVolume(IVolumeValancer& volume, int index, const CLibraryCall& call) {
        call.SetRefInt(1, volume.GetVolume(index));
        return true;
    }

    static bool GetDefaultVolume(IVolumeValancer& volume, int index, const CLibraryCall& call) {
        call.SetRefInt(1, volume.GetDefaultVolume(index));
        return true;
    }

    static bool IsVolumeMute(IVolumeValancer& volume, int index, const CLibraryCall& call) {
        call.SetRefBool(1, volume.GetMute(index));
        return true;
    }

    // Like the two setters below, this answers true once the group number has been accepted; it
    // does not report what the interface made of the value.
    static bool SetVolumeName(IVolumeValancer& volume, int index, const CLibraryCall& call) {
        volume.SetName(index, call.Text(1).c_str());
        return true;
    }

    static bool SetVolume(IVolumeValancer& volume, int index, const CLibraryCall& call) {
        volume.SetVolume(index, call.Int(1));
        return true;
    }

    static bool SetVolumeMute(IVolumeValancer& volume, int index, const CLibraryCall& call) {
        volume.SetMute(index, call.Bool(1));
        return true;
    }

    static void GetGameVersion(CApp& app, bool bound, const CLibraryCall& call) {
        call.SetInt(bound ? app.m_gameVersion->GetVersion() : 0);
    }

    // The variable is written in every case, with an empty text while unbound or without a name,
    // so no earlier content is left in it.
    static void GetGameName(CApp& app, bool bound, const CLibraryCall& call) {
        const char* name = bound ? app.m_ini->GetGameName() : nullptr;
        call.SetRefText(0, name ? name : "");
    }

    // The && matters: the interface pointers are null until the first bind, so the bound test has
    // to stop the call before one is used.
    static void IsFullScreen(CApp& app, bool bound, const CLibraryCall& call) {
        call.SetBool(bound && app.m_fullScreen->IsFullScreen());
    }

    static void ChangeToWindow(CApp& app, bool bound, const CLibraryCall& call) {
        call.SetBool(bound && app.m_fullScreen->LeaveFullScreen());
    }

    static void ChangeToFullScreen(CApp& app, bool bound, const CLibraryCall& call) {
        call.SetBool(bound && app.m_fullScreen->EnterFullScreen());
    }

    // Nothing comes back from the window here, so the answer only tells whether the request could
    // be passed on.
    static void RestoreWindow(CApp& app, bool bound, const CLibraryCall& call) {
        if (bound)
            app.m_mainWindow->ResetWindowPosition();
        call.SetBool(bound);
    }

    static void RebuildScreen(CApp& app, bool bound, const CLibraryCall& call) {
        call.SetBool(bound && app.m_mainWindow->UpdateScreen());
    }

    // This and the height below give the window's initial size, while the two screen functions
    // after them give its current one.
    static void GetViewWidth(CApp& app, bool bound, const CLibraryCall& call) {
        call.SetInt(bound ? app.m_mainWindow->GetInitialWidth() : 0);
    }

    static void GetViewHeight(CApp& app, bool bound, const CLibraryCall& call) {
        call.SetInt(bound ? app.m_mainWindow->GetInitialHeight() : 0);
    }

    static void GetScreenWidth(CApp& app, bool bound, const CLibraryCall& call) {
        call.SetInt(bound ? app.m_mainWindow->GetWidth() : 0);
    }

    static void GetScreenHeight(CApp& app, bool bound, const CLibraryCall& call) {
        call.SetInt(bound ? app.m_mainWindow->GetHeight() : 0);
    }

    // The bound flag is ignored because the capture binds for itself and gives false when it
    // cannot. Divisor 1 means full size.
    static void CaptureScreen(CApp& app, bool, const CLibraryCall& call) {
        call.SetBool(app.CaptureScreen(call.Array(0), 1));
    }

    // The divisor shortens both sides, so 2 leaves a quarter of the pixels: 1280 x 720 becomes 640
    // x 360, or 230400 ints. A divisor that is not a power of two gives false.
    static void CaptureScreenReduced(CApp& app, bool, const CLibraryCall& call) {
        call.SetBool(app.CaptureScreen(call.Array(0), call.Int(1)));
    }

    // No answer is written, bound or not; the script can read the setting back with IsFreeResize.
    static void SetFreeResize(CApp& app, bool bound, const CLibraryCall& call) {
        if (bound)
            app.m_mainWindow->SetFreeResize(call.Bool(0));
    }

    static void IsFreeResize(CApp& app, bool bound, const CLibraryCall& call) {
        call.SetBool(bound && app.m_mainWindow->IsFreeResize());
    }

    // Run has just tried to bind, so this reports the state as of this very call.
    static void IsReady(CApp&, bool bound, const CLibraryCall& call) {
        call.SetBool(bound);
    }

    // Binding is all it asks for; its outcome is not told.
    static void Prepare(CApp&, bool, const CLibraryCall& call) {
        call.SetInt(1);
    }

    // The option number is fixed at compile time, so each script function in the table works on
    // one option and takes only the value as its argument.
    template <int Option>
    static void SetDisplayOption(CApp& app, bool bound, const CLibraryCall& call) {
        call.SetBool(bound && app.m_dxOption->SetOption(Option, call.Int(0)));
    }

    template <int Option>
    static void GetDisplayOption(CApp& app, bool bound, const CLibraryCall& call) {
        int value = 0;
        // Whatever a failed GetOption may have left in the value is dropped, so the script gets 0
        // for an option that cannot be read.
        if (!bound || !app.m_dxOption->GetOption(Option, value))
            value = 0;
        call.SetInt(value);
    }

    // The window and cursor settings answer 1 while unbound.
    static void SetWindowSetting(CApp& app, bool bound, const CLibraryCall& call) {
        // Only kinds 0 to 6 reach the interface: kind 7 gives false while bound. While unbound,
        // any kind gives true and nothing is stored.
        const int kind = call.Int(0);
        call.SetBool(!bound || (kind >= 0 && kind <= 6 && app.m_windowSetting->Set(kind, call.Int(1))));
    }

    static void GetWindowSetting(CApp& app, bool bound, const CLibraryCall& call) {
        // The answer is true here but slot 1 is not written, so the script's variable keeps the
        // value it had before the call.
        if (!bound) {
            call.SetBool(true);
            return;
        }
        int value = 0;
        const bool got = app.m_windowSetting->Get(call.Int(0), &value);
        if (got)
            call.SetRefInt(1, value);
        call.SetBool(got);
    }

    // Kinds 0 to 2 are accepted, and the script's bool is passed on as 1 or 0. As with the window
    // settings, an unbound object answers true without storing anything.
    static void SetMouseCursorConfig(CApp& app, bool bound, const CLibraryCall& call) {
        const int kind = call.Int(0);
        call.SetBool(!bound || (kind >= 0 && kind <= 2 && app.m_cursorConfig->Set(kind, call.Bool(1) ? 1 : 0)));
    }

    static void GetMouseCursorConfig(CApp& app, bool bound, const CLibraryCall& call) {
        const int kind = call.Int(0);
        if (!bound) {
            call.SetBool(true);
            return;
        }
        int value = 0;
        // The range test comes before the call, so a kind outside 0 to 2 gives false without
        // reaching the interface. Slot 1 is written only after a successful read, with any
        // non-zero value counting as true.
        const bool got = kind >= 0 && kind <= 2 && app.m_cursorConfig->Get(kind, &value);
        if (got)
            call.SetRefBool(1, value != 0);
        call.SetBool(got);
    }

    static void GetGameFolder(CApp& app, bool bound, const CLibraryCall& call) {
        // The path is tested for null before it is made into a string, as a std::string cannot be
        // built from a null pointer.
        std::string folder = bound && app.m_path->GetGamePath() ? app.m_path->GetGamePath() : "";
        // Ends a folder in exactly one added backslash when it has none, so a script can append a
        // file name directly. An empty folder stays empty, as a lone backslash would mean the root
        // of the drive.
        if (!folder.empty() && folder.back() != '\\')
            folder += '\\';
        call.SetRefText(0, folder);
    }

    static void GetDate(CApp&, bool, const CLibraryCall& call) {
        // All four values come from one reading, so they belong to the same day even at midnight.
        // The C library counts years from 1900 and months from 0, so 124 and 2 become 2024 and 3;
        // the weekday is passed on as it is, with 0 for Sunday.
        const std::tm now = LocalNow();
        call.SetRefInt(0, now.tm_year + 1900);
        call.SetRefInt(1, now.tm_mon + 1);
        call.SetRefInt(2, now.tm_mday);
        call.SetRefInt(3, now.tm_wday);
    }

    static void GetTime(CApp&, bool, const CLibraryCall& call) {
        // One reading serves all three values; separate ones could mix the hour before a change
        // with the minute after it.
        const std::tm now = LocalNow();
        call.SetRefInt(0, now.tm_hour);
        call.SetRefInt(1, now.tm_min);
        // A leap second reads as the minute's last.
        call.SetRefInt(2, now.tm_sec > 59 ? 59 : now.tm_sec);
    }

    // An unbound object answers true, as if a reset had been asked for.
    static void IsResetRequested(CApp& app, bool bound, const CLibraryCall& call) {
        call.SetBool(!bound || app.m_reset->IsReset());
    }

    // The path is non-empty only after a successful bind, so the web interface is there when it is
    // used. A missing manual is passed over without an answer to the script.
    static void OpenManual(CApp& app, bool, const CLibraryCall&) {
        const std::string path = app.GetManualPath();
        if (!path.empty() && filesystem::FileExists(path))
            app.m_openWeb->OpenFile(path.c_str());
    }

    // Makes the same test as OpenManual, so a script can ask beforehand whether that call would
    // find the file.
    static void ExistsManual(CApp& app, bool, const CLibraryCall& call) {
        const std::string path = app.GetManualPath();
        call.SetBool(!path.empty() && filesystem::FileExists(path));
    }

    static void HasEvent(CApp& app, bool bound, const CLibraryCall& call) {
        call.SetBool(bound && !app.m_events.empty());
    }

    static void PopEvent(CApp& app, bool bound, const CLibraryCall& call) {
        // The queue must be tested first, since reading the front of an empty deque is undefined.
        // On false the script's variable is not written.
        if (!bound || app.m_events.empty()) {
            call.SetBool(false);
            return;
        }
        // The oldest event is copied out before it is removed, so events leave in the order they
        // came in.
        call.SetRefInt(0, app.m_events.front());
        app.m_events.pop_front();
        call.SetBool(true);
    }

    // Works in one direction: it passes true, and no function of the table passes false.
    static void SuppressScreensaver(CApp& app, bool bound, const CLibraryCall&) {
        if (bound)
            app.m_screensaver->SetDisable(true);
    }

    static void GetTextureMemoryUse(CApp&, bool, const CLibraryCall& call) {
        // The engine is held for the length of the call and released at its end; without one the
        // answer is 0.
        auto engine = GraphEngine();
        call.SetInt(engine ? engine->GetVideoMemoryUse() : 0);
    }

    static void SetTextureOption(CApp&, bool, const CLibraryCall& call) {
        // The engine lives in the if statement, so its reference is given back right after the
        // setting is made. Without an engine the setting is dropped.
        if (auto engine = GraphEngine())
            engine->SetMipmapColouring(call.Bool(0));
    }

    static void GetTextureOption(CApp&, bool, const CLibraryCall& call) {
        auto engine = GraphEngine();
        call.SetBool(engine && engine->GetMipmapColouring());
    }

    static void GetFixedText(CApp&, bool, const CLibraryCall& call) {
        call.SetRefText(0, kFixedText);
    }
};

namespace {

using Op = COperations;

// Scripts reach a function by its number, so an existing entry must keep the one it has. The
// volume functions that take a group are wrapped twice: Run supplies the object, and OnVolume
// checks the group before the inner function runs.
constexpr kolm3vm::SLibraryFunction kVolumeFunctions[] = {
    {0, "GetVolumeNumof", &Op::Run<&Op::GetVolumeNumof>},
    {1, "GetVolumeName", &Op::Run<&Op::OnVolume<&Op::GetVolumeName>>},
    {2, "GetVolume", &Op::Run<&Op::OnVolume<&Op::GetVolume>>},
    {3, "GetDefaultVolume", &Op::Run<&Op::OnVolume<&Op::GetDefaultVolume>>},
    {4, "IsVolumeMute", &Op::Run<&Op::OnVolume<&Op::IsVolumeMute>>},
    {5, "SetVolumeName", &Op::Run<&Op::OnVolume<&Op::SetVolumeName>>},
    {6, "SetVolume", &Op::Run<&Op::OnVolume<&Op::SetVolume>>},
    {7, "SetVolumeMute", &Op::Run<&Op::OnVolume<&Op::SetVolumeMute>>},
    {8, "GetGameVersion", &Op::Run<&Op::GetGameVersion>},
};

// Carries on from 8, where the volume table ends; the three tables together cover 0 to 45 without
// a gap or a repeat.
constexpr kolm3vm::SLibraryFunction kScreenFunctions[] = {
    {9, "GetGameName", &Op::Run<&Op::GetGameName>},
    {10, "IsFullScreen", &Op::Run<&Op::IsFullScreen>},
    {11, "ChangeToWindow", &Op::Run<&Op::ChangeToWindow>},
    {12, "ChangeToFullScreen", &Op::Run<&Op::ChangeToFullScreen>},
    {13, "RestoreWindow", &Op::Run<&Op::RestoreWindow>},
    {14, "RebuildScreen", &Op::Run<&Op::RebuildScreen>},
    {15, "GetViewWidth", &Op::Run<&Op::GetViewWidth>},
    {16, "GetViewHeight", &Op::Run<&Op::GetViewHeight>},
    {17, "GetScreenWidth", &Op::Run<&Op::GetScreenWidth>},
    {18, "GetScreenHeight", &Op::Run<&Op::GetScreenHeight>},
    {19, "CaptureScreen", &Op::Run<&Op::CaptureScreen>},
    {20, "CaptureScreenReduced", &Op::Run<&Op::CaptureScreenReduced>},
    {21, "SetFreeResize", &Op::Run<&Op::SetFreeResize>},
    {22, "IsFreeResize", &Op::Run<&Op::IsFreeResize>},
    {23, "IsReady", &Op::Run<&Op::IsReady>},
    {24, "Prepare", &Op::Run<&Op::Prepare>},
};

// The set and get entries come in pairs, and both entries of a display option pair must carry the
// same option number, or a script would read back a different option from the one it set.
constexpr kolm3vm::SLibraryFunction kSettingFunctions[] = {
    {25, "SetDisplayOption0", &Op::Run<&Op::SetDisplayOption<0>>},
    {26, "GetDisplayOption0", &Op::Run<&Op::GetDisplayOption<0>>},
    {27, "SetDisplayOption1", &Op::Run<&Op::SetDisplayOption<1>>},
    {28, "GetDisplayOption1", &Op::Run<&Op::GetDisplayOption<1>>},
    {29, "SetWindowSetting", &Op::Run<&Op::SetWindowSetting>},
    {30, "GetWindowSetting", &Op::Run<&Op::GetWindowSetting>},
    {31, "SetMouseCursorConfig", &Op::Run<&Op::SetMouseCursorConfig>},
    {32, "GetMouseCursorConfig", &Op::Run<&Op::GetMouseCursorConfig>},
    {33, "GetGameFolder", &Op::Run<&Op::GetGameFolder>},
    {34, "GetDate", &Op::Run<&Op::GetDate>},
    {35, "GetTime", &Op::Run<&Op::GetTime>},
    {36, "IsResetRequested", &Op::Run<&Op::IsResetRequested>},
    {37, "OpenManual", &Op::Run<&Op::OpenManual>},
    {38, "ExistsManual", &Op::Run<&Op::ExistsManual>},
    {39, "HasEvent", &Op::Run<&Op::HasEvent>},
    {40, "PopEvent", &Op::Run<&Op::PopEvent>},
    {41, "SuppressScreensaver", &Op::Run<&Op::SuppressScreensaver>},
    {42, "GetTextureMemoryUse", &Op::Run<&Op::GetTextureMemoryUse>},
    {43, "SetTextureOption", &Op::Run<&Op::SetTextureOption>},
    {44, "GetTextureOption", &Op::Run<&Op::GetTextureOption>},
    {45, "GetFixedText", &Op::Run<&Op::GetFixedText>},
};

}  // namespace

// Joins the three arrays once, at the first call, and returns the same table from then on.
const kolm3vm::CLibraryTable& FunctionTable() {
    static const kolm3vm::CLibraryTable table({kVolumeFunctions, kScreenFunctions, kSettingFunctions});
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace systemservice
