/*
 * Checks for an optional library in the base folder and hands the run over to it. The path built
 * in the constructor serves Exists and GetPath, while Run gives the folder and the bare name to
 * LoadModule, so the two agree only as long as both start from the same base folder and
 * kPatchName.
 */
#include "foundation/system/velto_run_patch.h"

#include "foundation/files/file_path.h"
#include "foundation/text/path_functions.h"
#include "platform/file/host_file.h"
#include "platform/system/run_patch.h"
#include "platform/system/shared_library.h"

namespace win32only {
namespace {
constexpr const char* kPatchName = "VeltoRunPatch";
}

CVeltoRunPatch::CVeltoRunPatch()
    : m_path(common::AppendBackslash(common::RemoveLastBackslash(filesystem::GetBaseFolderPath())) +
             kPatchName + ".so") {}

bool CVeltoRunPatch::Exists() const {
    platform::file::EntryInfo info;
    return platform::file::GetEntryInfo(m_path, info) && info.isRegular;
}

int CVeltoRunPatch::Run(platform::InstanceHandle instance, platform::InstanceHandle previous,
                        const char* commandLine, int showCommand) {
    // Loaded from the base folder by its full path only.
    const std::string folder = common::RemoveLastBackslash(filesystem::GetBaseFolderPath());
    platform::system::ModuleHandle module = platform::system::LoadModule(folder, kPatchName);
    if (!module)
        return 0;
    int result = 0;
    if (auto entry = reinterpret_cast<VeltoRunPatchEntry>(
            platform::system::FindModuleSymbol(module, kVeltoRunPatchExport)))
        result = entry(instance, previous, commandLine ? commandLine : "", showCommand);
    // Unloading has to wait for the entry to return, as its code lives in the module.
    platform::system::FreeModule(module);
    return result;
}

}  // namespace win32only
