#include "main_system/program_entry.h"

#include <filesystem>
#include <system_error>

#include "foundation/file_functions.h"
#include "foundation/file_path.h"
#include "foundation/path_functions.h"
#include "foundation/velto_run_patch.h"
#include "main_system/main_system.h"
#include "platform/file/host_path.h"

namespace kolm0 {

namespace {

constexpr platform::InstanceHandle kProgramInstance = 1;
constexpr const char* kStartupFile = "VeltoStart.ini";

// The executable's folder as a system path; empty when it cannot be named.
std::string ExecutableFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    std::string folder;
    if (error || !platform::file::HostPathToSjis(exe.parent_path().string(), folder))
        return "";
    return folder;
}

bool HoldsStartupFile(const std::string& folder) {
    return !folder.empty() && filesystem::FileExists(common::AppendBackslash(folder) + kStartupFile);
}

// The game folder as start-up chooses it (made current); whether it holds
// the start-up settings.
bool ChooseGameFolder(std::string& gameFolder) {
    platform::file::GetCurrentFolder(gameFolder);
    gameFolder = common::RemoveLastBackslash(gameFolder);
    if (HoldsStartupFile(gameFolder))
        return true;
    const std::string exeFolder = ExecutableFolder();
    if (HoldsStartupFile(exeFolder) && platform::file::SetCurrentFolder(exeFolder)) {
        gameFolder = exeFolder;
        return true;
    }
    return false;
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments, const CComponentTable& table) {
    std::vector<std::string> rest = arguments;
    if (!rest.empty()) {
        std::error_code error;
        if (std::filesystem::is_directory(rest.front(), error)) {
            std::filesystem::current_path(rest.front(), error);
            if (error)
                return kExitStartupFailed;
            rest.erase(rest.begin());
        }
    }
    // COM and the multimedia timer period have no counterpart here.
    std::string gameFolder;
    const bool hasSettings = ChooseGameFolder(gameFolder);
    filesystem::SetBaseFolderPath(gameFolder);
    const std::string commandLine = MakeCommandLine(rest);

    // Outside code runs only for a real game folder, never for whatever folder
    // the program happened to start in.
    if (hasSettings) {
        win32only::CVeltoRunPatch patch;
        if (patch.Exists())
            return patch.Run(kProgramInstance, 0, commandLine.c_str(), 1);
    }

    CMainSystem mainSystem(table);
    if (!mainSystem.Init(commandLine, kProgramInstance)) {
        mainSystem.ShutdownComponents();
        return kExitStartupFailed;
    }
    const int code = mainSystem.Run();
    return mainSystem.HasFailed() ? kExitStartupFailed : code;
}

}  // namespace kolm0
