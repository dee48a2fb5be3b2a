// script-runner FILE: runs a compiled script headless with the test main
// system, as a game runs: the script's folder is the game folder (base folder
// and current folder), its file name the CodeName setting, and the built-in
// script libraries that exist are there ("MainEXFile" reads the ".ex" file
// named after the script, "QPKFactory" the archives of the folder). Boxes
// print as "[box] " lines on standard error; when the run ends the script's
// global variables print as "[global] NAME = VALUE" lines on standard output.
// Exit status 0 when the script loaded and ran until it halted or stopped, 1
// when it did not start, 2 for a wrong command line.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/files/file_path.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "platform/file/host_path.h"
#include "platform/text/sjis.h"
#include "script_vm/jaffa_vm.h"
#include "script_vm/script_types.h"
#include "testing/builtin_libraries.h"
#include "testing/test_main_system.h"

namespace {

void PrintGlobals(kolm3vm::CJaffaVM& vm, std::int32_t globalPage) {
    const kolm3vm::CPageManager& pages = vm.GetPageManager();
    const kolm3vm::CPage* page = pages.GetPage(globalPage);
    if (!page)
        return;
    const auto& globals = vm.GetScript().GetGlobals();
    for (std::size_t i = 0; i < globals.size(); ++i) {
        std::int32_t value = 0;
        if (!page->GetInt(static_cast<std::int32_t>(i), value))
            break;
        const std::string name = platform::text::SjisToUtf8(globals[i].m_name);
        switch (globals[i].m_type) {
            case kolm3vm::TYPE_FLOAT: {
                float number;
                std::memcpy(&number, &value, 4);
                std::printf("[global] %s = %g\n", name.c_str(), static_cast<double>(number));
                break;
            }
            case kolm3vm::TYPE_STRING: {
                const kolm3vm::CPage* text = pages.GetPage(value);
                const std::string utf8 = text ? platform::text::SjisToUtf8(text->GetText()) : "";
                std::printf("[global] %s = \"%s\"\n", name.c_str(), utf8.c_str());
                break;
            }
            default:
                std::printf("[global] %s = %d\n", name.c_str(), value);
                break;
        }
    }
}

// The script's folder (system path) and file name (Shift-JIS); false when the
// host path cannot be named in the system.
bool SplitScriptPath(const char* argument, std::string& folder, std::string& name) {
    std::error_code error;
    const std::filesystem::path host = std::filesystem::absolute(argument, error).lexically_normal();
    if (error || !host.has_filename())
        return false;
    return platform::file::HostPathToSjis(host.parent_path().string(), folder) &&
           platform::file::HostNameToSjis(host.filename().string(), name);
}

int Run(const std::string& folder, const std::string& name) {
    // The game folder: files of the game and of the script resolve there.
    filesystem::SetBaseFolderPath(folder);
    if (!platform::file::SetCurrentFolder(folder)) {
        std::fprintf(stderr, "script-runner: cannot enter %s\n", platform::text::SjisToUtf8(folder).c_str());
        return 1;
    }
    testsupport::CTestMainSystem mainSystem;
    mainSystem.m_codeName = name;
    // Game files named after the code name (the font pack) are looked for here.
    mainSystem.m_gamePath = folder.empty() || folder.back() != '\\' ? folder + "\\" : folder;
    // Components before the machine, taken down after it.
    testsupport::CBuiltinLibraries libraries;
    if (!libraries.IsCreated()) {
        usernotice::ErrorBox("%s", common::SJ("コンポーネントの初期化に失敗しました").c_str());
        return 1;
    }
    mainSystem.m_initGameSystems = &testsupport::CBuiltinLibraries::InitGameSystems;
    kolm3vm::CreateVM(0);
    kolm3vm::CJaffaVM* vm = kolm3vm::GetVM();
    // Nothing here closes a window: the run ends once the script has halted.
    mainSystem.m_pump = [vm] { return vm->GetRunState() == kolm3vm::RUN_STATE_RUNNING; };
    if (!vm->Init(&mainSystem, &mainSystem)) {
        kolm3vm::DestroyVM();
        return 1;
    }
    const std::int32_t globalPage = vm->GetGlobalPageNumber();
    vm->Run();
    PrintGlobals(*vm, globalPage);
    std::fflush(stdout);
    kolm3vm::DestroyVM();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: script-runner FILE\n");
        return 2;
    }
    setenv("VELTORUN_HEADLESS", "1", 1);

    std::string folder;
    std::string name;
    if (!SplitScriptPath(argv[1], folder, name)) {
        std::fprintf(stderr, "script-runner: cannot name %s\n", argv[1]);
        return 1;
    }
    return Run(folder, name);
}
