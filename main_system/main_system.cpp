/*
 * Builds the game process in a fixed order, runs the script in the virtual machine and takes
 * everything down again. Init reads the command line and the settings, then makes the window, the
 * components and the VM. Run loops as long as a reset is requested: it drops the VM and the
 * components, keeps the window and the settings, and rebuilds through CreateAfterReset.
 * CreateComponents serves both paths, so it begins by clearing what an earlier round left.
 * Components reach the members through QueryInterface, and optional features come from the
 * services of the component table, where an unset entry is skipped.
 */
#include "main_system/main_system.h"

#include "foundation/app.h"

#include "foundation/contracts/graph_engine_interface.h"

#include <sys/statvfs.h>

#include <filesystem>
#include <system_error>

#include "data_files/exstore/main_ex_file.h"
#include "foundation/threads/clock.h"
#include "foundation/debug_printf.h"
#include "foundation/files/file_functions.h"
#include "foundation/files/file_path.h"
#include "foundation/maths/m_rand.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_wrapper.h"
#include "foundation/threads/thread.h"
#include "foundation/gui/user_notice.h"
#include "main_system/component_supplier.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "main_system/version_text.h"
#include "main_system/window_setting_interface.h"
#include "script_vm/vm_interface.h"

namespace kolm0 {

namespace {

// The game-screen size when the start-up settings give none (or one that is
// unusable), and the largest side they may give: a render texture of the
// next power of two above it must still be possible.
constexpr int kGameWidth = 1280;
constexpr int kGameHeight = 720;
constexpr int kMaxGameSide = 8192;
// 512 x 1024 x 1024 bytes, the 512MB named in the warning of CheckFreeDisk; change both together.
constexpr std::uint64_t kLowDiskBytes = 536870912;

std::string GameFolder() {
    return common::AppendBackslash(common::RemoveLastBackslash(filesystem::GetBaseFolderPath()));
}

// Never returns an empty text, which CheckFreeDisk relies on when it prints the first character.
std::string HostTempFolder() {
    std::error_code error;
    std::string folder = std::filesystem::temp_directory_path(error).string();
    return error || folder.empty() ? std::string("/tmp") : folder;
}

// A text of the main EX file by entry name, or the default when the file or
// a valid entry is missing.
std::string MainEXText(const std::string& name, const std::string& fallback) {
    IEXFile* mainEX = mainex::QueryInterface(mainex::kIID_MainEXFile);
    if (!mainEX)
        return fallback;
    common::CStringWrapper key(name);
    const int handle = mainEX->GetIndex(&key);
    std::string text = fallback;
    if (mainEX->IsValid(handle)) {
        common::CStringWrapper value;
        mainEX->GetString(handle, &value);
        // The text is copied out before the Release below, so the result does not depend on the EX
        // file staying alive.
        text = value.Str();
    }
    mainEX->Release();
    return text;
}

// The game-screen size of the start-up settings: "ViewWidth" and "ViewHeight"
// together, each 1 to kMaxGameSide; otherwise the default size, with a debug
// line when the file gave something unusable.
void GameScreenSize(const startup::CIniFile& ini, int& width, int& height) {
    const int w = ini.GetViewWidth();
    const int h = ini.GetViewHeight();
    // Both sides must pass or neither is used: 1920 x 0 gives 1280 x 720 plus the debug line,
    // while 0 x 0 counts as "not set" and gives the default silently.
    if (w >= 1 && w <= kMaxGameSide && h >= 1 && h <= kMaxGameSide) {
        width = w;
        height = h;
        return;
    }
    width = kGameWidth;
    height = kGameHeight;
    if (w != 0 || h != 0)
        common::DebugPrintf("ViewWidth %d and ViewHeight %d are no screen size; the screen is %d x %d\n", w,
                            h, width, height);
}

}  // namespace

// The callbacks capture this and look up the services only when called, so they see the table as
// it is at that moment. They also rely on the object never moving, which the deleted copy
// operations ensure. The members are built in the order of the class declaration, so m_mainWindow
// exists before the cursor and hot-key objects that take its address or state.
CMainSystem::CMainSystem(const CComponentTable& table)
    : m_mainWindow(this),
      m_cursorPos(&m_mainWindow),
      m_components(table),
      m_profilerHotKeys(
          [this] {
              const auto& bind = GetServices().bindInputEngine;
              return bind && bind();
          },
          &m_mainWindow.GetActiveState()),
      m_freeSpace(&CMainSystem::QueryFreeSpace) {
    m_vm.SetProfilerHotKeyInput(&m_profilerHotKeys);
    m_openWeb.SetBeforeOpen([this] { m_mainWindow.LeaveFullScreen(); });
    // The tool objects are made at the last creation step; absent, none exists.
    m_debugPlugin.SetToolSource([this](const std::string& name) -> IJaffaDebugPlugin* {
        const auto& find = GetServices().findDebugTool;
        return find ? find(name) : nullptr;
    });
}

// Users go before what they use: tool windows first, then the supplier, the VM, the components and
// the plug-in modules. The window follows, and the boot name is given up last, so another start is
// refused until these steps are done.
CMainSystem::~CMainSystem() {
    m_debugPlugin.CloseAll();
    m_components.ReleaseSupplier();
    m_vm.Release();
    m_components.DestroyAll();
    m_loadDLL.FreeAll();
    m_mainWindow.Destroy();
    m_dualBoot.Close();
}

bool CMainSystem::Init(const std::string& commandLine, platform::InstanceHandle instance) {
    m_instance = instance;
    CommandLineOptions options;
    ReadCommandLine(commandLine, options);
    m_dllFolderOverride = options.dllFolderOverride;
    m_ideWnd.SetHWND(options.ideWindow);
    // Has to come before the boot name is claimed below: a listed process that is still ending
    // could hold the name, and this start would be refused as already running.
    for (unsigned int process : options.waitProcessIds)
        thread::WaitForProcessExit(process);

    // The paths, the DLL folder, the caption, the boot name and the screen size below all come
    // from these settings, so nothing after this can move ahead of it.
    if (!m_ini.Load(GameFolder() + "VeltoStart.ini"))
        return false;
    m_path.Init(m_ini.GetGameName());
    m_dllFolder = GameFolder() + m_ini.GetDLLFolder();
    m_gameName = m_ini.GetGameName();
    usernotice::SetCaption(m_gameName);

    if (!m_dualBoot.Create(m_ini.GetBootName())) {
        return usernotice::ErrorBox(common::SJ("『%s』は、\n既に起動しています").c_str(), m_gameName.c_str());
    }

    const std::string saveData =
        common::AppendBackslash(common::AppendBackslash(m_path.GetSavePath()) + m_ini.GetSaveFolder());
    // No window exists yet; the real owner is set as soon as Create has succeeded.
    m_openWeb.SetOwner(platform::kNoWindow);
    int gameWidth = 0;
    int gameHeight = 0;
    GameScreenSize(m_ini, gameWidth, gameHeight);
    if (!m_mainWindow.Create(m_gameName, saveData, instance, gameWidth, gameHeight))
        return false;
    m_openWeb.SetOwner(m_mainWindow.GetHWND());

    // Load runs only once the path, the settings and the channels with their default rate are in
    // place.
    m_volume.SetPath(&m_path);
    m_volume.SetIni(&m_ini);
    m_volume.InitChannels(m_ini.GetVolumeInfoList(), m_ini.GetDefaultVolumeRate());
    m_volume.Load();
    m_volume.SetNumof(static_cast<int>(m_ini.GetVolumeInfoList().size()));

    if (!CreateComponents())
        return usernotice::ErrorBox("%s", common::SJ("コンポーネントの初期化に失敗しました").c_str());
    // The window can attach only to components that exist, and full screen is entered after that.
    m_mainWindow.AttachComponents();
    // The last run ended in full screen: this one starts there.
    if (m_mainWindow.GetWindowSetting().GetFullScreen())
        m_mainWindow.EnterFullScreen();

    CheckFreeDisk();
    thread::SetMinimumTimerPeriod();
    m_timer.SetStartTime(common::GetTime());

    if (!m_vm.Create(instance))
        return false;
    IVM* vm = m_vm.Get();
    // Success of Create is not taken as proof that there is a VM; the pointer is checked as well,
    // as CreateAfterReset does.
    if (!vm) {
        EndFailedStartup();
        return false;
    }
    // The same object fills both parameters, once for each interface the VM works with.
    if (!vm->Init(this, this)) {
        EndFailedStartup();
        return false;
    }
    if (!m_vm.IsDebugMode()) {
        const auto& isAllRebuilt = GetServices().isAllRebuilt;
        // Outside debug mode only. The box informs and the start-up continues; without the service
        // no check is made.
        if (isAllRebuilt && !isAllRebuilt()) {
            usernotice::InfoBox("%s", common::SJ("QPKファイルがリビルドされていません\nこのQPKファイルは"
                                                 "マスターデータに含めないでください")
                                          .c_str());
        }
    } else {
        const std::string title = m_gameName + " [ " + GetVersionText() + " ]";
        m_mainWindow.SetTitle(title);
        // A tool that fails stops the loading (its message shown); the game runs on.
        m_debugPlugin.Load();
        m_mainWindow.BuildDebugMenu(m_debugPlugin);
    }
    m_initialised = true;
    return true;
}

// Multiplies the blocks open to an ordinary user by the block size, both widened to 64 bits first
// so the product cannot wrap at 32. For example, 131072 blocks of 4096 bytes give 536870912, which
// is exactly the limit of CheckFreeDisk and still passes.
std::uint64_t CMainSystem::QueryFreeSpace(const std::string& hostFolder) {
    struct statvfs info {};
    if (::statvfs(hostFolder.c_str(), &info) != 0)
        return 0;
    return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

void CMainSystem::CheckFreeDisk() {
    const std::string folder = HostTempFolder();
    // A failed query answers 0, as does an empty query function, so an unknown amount of space
    // also brings up the warning. The start-up goes on either way.
    const std::uint64_t free = m_freeSpace ? m_freeSpace(folder) : 0;
    if (free >= kLowDiskBytes)
        return;
    usernotice::ErrorBox(
        common::SJ("一時ファイル用のHDD(%cドライブ)\nの空き容量が512MBを下回っています\nＯＳが不安"
                   "定になる可能性がありますので、\n空き容量を増やして下さい")
            .c_str(),
        folder[0]);
}

// Starts the game systems in order and stops at the first that fails. The main EX file must be
// loaded first, because the name of the message-skip file is read from it further down.
bool CMainSystem::InitGameSystems() {
    const ComponentServices& services = GetServices();
    if (services.loadMainEX && !services.loadMainEX(this)) {
        return usernotice::ErrorBox(
            "%s",
            common::SJ(
                "外部定義ファイルの解析に失敗しました。\n詳細はIDEに出力します。\nIDEから起動してください。")
                .c_str());
    }
    if (services.initCGManager && !services.initCGManager())
        return usernotice::ErrorBox("%s", common::SJ("ＣＧマネージャの初期化に失敗しました。").c_str());
    if (services.initChipmunk && !services.initChipmunk())
        return usernotice::ErrorBox("%s", common::SJ("スプライトエンジンの初期化に失敗しました。").c_str());
    IVM* vm = m_vm.Get();
    // The message interface is required even when there is no skip service; without it the whole
    // step fails.
    auto* gameMsg = vm ? static_cast<IVMGameMsg*>(vm->QueryInterface(kolm3vm::kIID_IVMGameMsg)) : nullptr;
    if (!gameMsg)
        return false;
    if (services.initMsgSkip) {
        const std::string prefix = MainEXText(common::SJ("Ｅ＿セーブファイル名＿接頭語"), "");
        // An entry text of "A_" makes the file "A_MsgSkip.msk" in the save folder, so the prefix
        // becomes part of the file name and not a folder.
        const std::string file = common::AppendBackslash(m_path.GetSavePath()) +
                                 common::AppendBackslash(m_ini.GetSaveFolder()) + prefix + "MsgSkip.msk";
        if (!services.initMsgSkip(gameMsg->GetNumof(), file))
            return usernotice::ErrorBox("%s", common::SJ("既読スキップの初期化に失敗しました。").c_str());
    }
    math::RandomizeGlobalRand();
    if (services.initPartsEngine && !services.initPartsEngine())
        return usernotice::ErrorBox("%s", common::SJ("PartsEngineの初期化に失敗しました。").c_str());
    return true;
}

int CMainSystem::Run() {
    // Without a VM there is nothing to run, but the components still have to be shut down.
    if (!m_vm.Get()) {
        ShutdownComponents();
        return 0;
    }
    for (;;) {
        m_vm.Run();
        // The callbacks and the tool windows go while the VM still exists; it is released only
        // after them, on a reset as well as on quitting.
        m_setCallback.ReleaseAll();
        m_debugPlugin.CloseAll();
        m_vm.Release();
        if (!m_resetRequested) {
            // Read before ShutdownComponents, which pumps the window to its end.
            const int code = m_mainWindow.GetQuitCode();
            ShutdownComponents();
            return code;
        }
        m_mainWindow.PrepareReset();
        // Cleared only after PrepareReset, which still sees the request as set. Left set, the next
        // normal end of the script would be taken for another reset.
        m_resetRequested = false;
        m_loadDLL.FreeAll();
        m_components.ReleaseSupplier();
        m_components.DestroyAll();
        // The volume manager survives the reset, so its listeners are dropped once the components
        // are destroyed.
        m_volume.ClearListeners();
        if (!CreateAfterReset()) {
            // Lets HasFailed tell this 0 from a quit code of 0.
            m_failed = true;
            EndFailedStartup();
            return 0;
        }
    }
}

// Repeats only the part of Init that a reset undoes: components, window attachment, VM and debug
// tools. The order matters, and the first failure skips the rest. Cleaning up after a failure is
// left to Run, which calls EndFailedStartup.
bool CMainSystem::CreateAfterReset() {
    if (!CreateComponents() || !m_mainWindow.AttachComponents() || !m_vm.Create(m_instance))
        return false;
    IVM* vm = m_vm.Get();
    if (!vm)
        return false;
    if (!vm->Init(this, this)) {
        m_vm.ReleaseHeld();
        return false;
    }
    // The menu built at start-up stays as it is.
    if (m_vm.IsDebugMode())
        m_debugPlugin.Load();
    return true;
}

void CMainSystem::ShutdownComponents() {
    // The presentation and the graphics engine arrive with the presentation issue.
    m_mainWindow.PumpUntilEnd();
    m_loadDLL.FreeAll();
    m_components.ReleaseSupplier();
    m_components.DestroyAll();
    // Counterpart of SetMinimumTimerPeriod in Init.
    thread::EndMinimumTimerPeriod();
}

void CMainSystem::EndFailedStartup() {
    // A failed start-up ends by itself: no empty window is left for the
    // player to close (and be asked whether to end).
    m_mainWindow.Shutdown();
    ShutdownComponents();
}

// Safe to repeat on a rebuild because it first removes the previous modules, supplier and
// components. The supplier is handed to m_components before anything can fail, so the next
// ReleaseSupplier covers it on every path. Plug-ins load last, when the program's own components
// have been created. A failure leaves what was made so far for the caller's teardown.
bool CMainSystem::CreateComponents() {
    m_loadDLL.FreeAll();
    m_components.ReleaseSupplier();
    m_components.DestroyAll();
    auto* supplier = new CComponentSupplier(m_components.GetTable());
    m_components.SetSupplier(supplier);
    if (!m_components.CreateAll(this, supplier, m_instance))
        return false;
    return m_loadDLL.Load(m_dllFolder, supplier, m_ini.GetLoadDLLList(), m_dllFolderOverride);
}

std::string CMainSystem::GetVersionText() {
    return MakeVersionText(m_path.GetGamePath(), m_gameVersion.GetVersion());
}

// Compares the id with one interface after another. The result is a void pointer, so each cast
// must name the interface the caller will cast back to; with several bases, a pointer to the
// object itself could be off. Pointers to members carry no added reference and live as long as the
// main system, while the joystick and the graphics engine are returned with one for the caller to
// release.
void* CMainSystem::QueryInterface(const GUID& id) {
    using common::GUIDEquals;
    using namespace mainsystem;
    // All four ids share one proxy, so the newest interface has to keep serving callers of the
    // older ones.
    if (GUIDEquals(id, kIID_MainWindow1) || GUIDEquals(id, kIID_MainWindow2) ||
        GUIDEquals(id, kIID_MainWindow3) || GUIDEquals(id, kIID_MainWindow4)) {
        return static_cast<IMainWindow3*>(&m_mainWindow.GetProxy());
    }
    if (GUIDEquals(id, kIID_IWinMsg2) || GUIDEquals(id, kIID_IWinMsg))
        return static_cast<IWinMsg2*>(&m_mainWindow.GetWinMsg());
    if (GUIDEquals(id, kIID_IInputDevice))
        return static_cast<IInputDevice*>(&m_mainWindow.GetInputDevice());
    if (GUIDEquals(id, kIID_IMouseWheel))
        return static_cast<IMouseWheel*>(&m_mainWindow.GetMouseWheel());
    if (GUIDEquals(id, kIID_ITimer))
        return static_cast<ITimer*>(&m_timer);
    if (GUIDEquals(id, kIID_IKolm0Ini))
        return static_cast<IKolm0Ini*>(&m_ini);
    if (GUIDEquals(id, kIID_IKolm0Ini2))
        return static_cast<IKolm0Ini2*>(&m_ini);
    if (GUIDEquals(id, kIID_ISetCallback))
        return static_cast<ISetCallback*>(&m_setCallback);
    if (GUIDEquals(id, kIID_IVolumeValancer))
        return static_cast<IVolumeValancer*>(&m_volume);
    if (GUIDEquals(id, kIID_IGameVersion))
        return static_cast<IGameVersion*>(&m_gameVersion);
    if (GUIDEquals(id, kIID_IShutdown))
        return static_cast<IShutdown*>(&m_mainWindow);
    if (GUIDEquals(id, kIID_IReset) || GUIDEquals(id, kIID_IReset2))
        return static_cast<IReset2*>(&m_mainWindow.GetReset());
    if (GUIDEquals(id, kIID_IOpenWeb))
        return static_cast<IOpenWeb*>(&m_openWeb);
    if (GUIDEquals(id, kIID_IKolmxPath))
        return static_cast<IKolmxPath*>(&m_path);
    // Null while no VM is held, for instance between its release and its re-creation in a reset.
    if (GUIDEquals(id, kolm3vm::kIID_IVM))
        return m_vm.Get();
    if (GUIDEquals(id, kIID_IIDEWnd))
        return static_cast<IIDEWnd*>(&m_ideWnd);
    if (GUIDEquals(id, kIID_IDXOption))
        return static_cast<IDXOption*>(&m_mainWindow.GetPresentation().GetOption());
    if (GUIDEquals(id, kIID_IFullScreen))
        return static_cast<IFullScreen*>(&m_mainWindow.GetFullScreenObject());
    if (GUIDEquals(id, kIID_IDebugMode))
        return static_cast<IDebugMode*>(&m_debugMode);
    // The joystick comes with a reference added, which the caller releases.
    if (GUIDEquals(id, kIID_IJoystick)) {
        IWindowJoystick* joystick = m_mainWindow.GetJoystick();
        if (joystick == nullptr)
            return nullptr;
        joystick->AddRef();
        return static_cast<IJoystick*>(joystick);
    }
    if (GUIDEquals(id, kIID_IMouseCursorPos))
        return static_cast<IMouseCursorPos*>(&m_cursorPos);
    if (GUIDEquals(id, kIID_IWindowSetting))
        return static_cast<IWindowSetting*>(&m_mainWindow.GetWindowSettingProxy());
    if (GUIDEquals(id, kIID_IMouseCursorConfig))
        return static_cast<IMouseCursorConfig*>(&m_mainWindow.GetMouseCursorConfig());
    if (GUIDEquals(id, kIID_IHideMouseCursorByGame))
        return static_cast<IHideMouseCursorByGame*>(&m_mainWindow.GetHideMouseCursor());
    if (GUIDEquals(id, kIID_IDisableScreensaver))
        return static_cast<IDisableScreensaver*>(&m_mainWindow.GetDisableScreensaver());
    // The text input has no interface base: its users take the object itself.
    if (GUIDEquals(id, kIID_InputString))
        return &m_mainWindow.GetInputString();
    // Uses the same lookup as MainEXText, which releases the pointer when done with it.
    if (GUIDEquals(id, mainex::kIID_MainEXFile))
        return mainex::QueryInterface(id);
    if (GUIDEquals(id, kIID_IWindowActiveState))
        return static_cast<IWindowActiveState*>(&m_mainWindow.GetActiveState());
    if (GUIDEquals(id, kIID_IGraphEngine)) {
        // Made on first request, with a reference for the caller.
        IPresentationEngine* engine = m_mainWindow.GetGraphEngine();
        // A caller must expect null here: no reference is added when the window has no engine to
        // give.
        if (engine == nullptr)
            return nullptr;
        engine->GetEngine()->AddRef();
        return engine->GetEngine();
    }
    // Components the program registered by id in the process registry (the
    // graphics components the sprite engine and the CG manager take); null
    // for anything else.
    return mainsystem::Find(id);
}

}  // namespace kolm0
