#include "main_system/program_entry.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/files/file_functions.h"
#include "foundation/files/file_path.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "foundation/system/velto_run_patch.h"
#include "main_system/main_system.h"
#include "platform/file/host_path.h"
#include "platform/system/end_request.h"
#include "platform/text/sjis.h"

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
// the start-up settings. A folder given on the command line is the game
// folder or none: the executable's folder is looked at only without one.
bool ChooseGameFolder(bool folderGiven, std::string& gameFolder) {
    platform::file::GetCurrentFolder(gameFolder);
    gameFolder = common::RemoveLastBackslash(gameFolder);
    if (HoldsStartupFile(gameFolder))
        return true;
    if (folderGiven)
        return false;
    const std::string exeFolder = ExecutableFolder();
    if (HoldsStartupFile(exeFolder) && platform::file::SetCurrentFolder(exeFolder)) {
        gameFolder = exeFolder;
        return true;
    }
    return false;
}

constexpr const char* kUsage = "usage: veltorun [GAME_FOLDER] [-D=PLUGIN_FOLDER] [-H=WINDOW] [-P=PROCESS_ID]";

bool IsHelp(const std::string& argument) {
    return argument == "--help" || argument == "-h" || argument == "-?";
}

// An option of the command line: "-D=", "-H=" or "-P=" and its
// value, or the same with "/" as the mark.
bool IsOption(const std::string& argument) {
    return argument.size() >= 3 && (argument[0] == '-' || argument[0] == '/') &&
           (argument[1] == 'D' || argument[1] == 'H' || argument[1] == 'P') && argument[2] == '=';
}

// The settings reader's own message for a settings file that is
// not there, naming it as the player named its folder (a host path).
void ReportMissingSettings(const std::string& hostFolder) {
    std::string path = hostFolder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += kStartupFile;
    usernotice::ErrorBox(common::SJ("【 %s 】の読み込みに失敗しました").c_str(),
                         platform::text::Utf8ToSjis(path).c_str());
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments, const CComponentTable& table) {
    // SIGTERM, SIGINT and SIGHUP end the game as a confirmed close does.
    platform::system::InstallEndRequestHandlers();
    std::vector<std::string> rest = arguments;
    // A first argument that is no option names the game folder ("./-x" for
    // a folder whose name starts with '-').
    std::string givenFolder;
    const bool folderGiven = !rest.empty() && !IsOption(rest.front()) && rest.front().rfind('-', 0) != 0;
    if (folderGiven) {
        givenFolder = rest.front();
        rest.erase(rest.begin());
    }
    for (const std::string& argument : rest) {
        if (IsHelp(argument)) {
            std::fprintf(stderr, "%s\n", kUsage);
            return 0;
        }
        if (!IsOption(argument)) {
            std::fprintf(stderr, "veltorun: \"%s\" is no option; %s\n", argument.c_str(), kUsage);
            return kExitStartupFailed;
        }
    }
    if (folderGiven) {
        std::error_code error;
        if (givenFolder.empty() || !std::filesystem::is_directory(givenFolder, error)) {
            ReportMissingSettings(givenFolder);
            return kExitStartupFailed;
        }
        std::filesystem::current_path(givenFolder, error);
        if (error) {
            ReportMissingSettings(givenFolder);
            return kExitStartupFailed;
        }
    }
    // COM and the multimedia timer period have no counterpart here.
    std::string gameFolder;
    const bool hasSettings = ChooseGameFolder(folderGiven, gameFolder);
    if (!hasSettings) {
        // Named as the player gave it, else as the host names the current folder.
        std::error_code error;
        ReportMissingSettings(folderGiven ? givenFolder : std::filesystem::current_path(error).string());
        return kExitStartupFailed;
    }
    filesystem::SetBaseFolderPath(gameFolder);
    const std::string commandLine = MakeCommandLine(rest);

    // Outside code runs only for a real game folder, never for whatever folder
    // the program happened to start in.
    win32only::CVeltoRunPatch patch;
    if (patch.Exists())
        return patch.Run(kProgramInstance, 0, commandLine.c_str(), 1);

    CMainSystem mainSystem(table);
    if (!mainSystem.Init(commandLine, kProgramInstance)) {
        mainSystem.EndFailedStartup();
        return kExitStartupFailed;
    }
    const int code = mainSystem.Run();
    return mainSystem.HasFailed() ? kExitStartupFailed : code;
}

}  // namespace kolm0
