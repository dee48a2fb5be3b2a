// The start-up settings file. Beside it lies the include file "sub.inc", so
// include lists are reached.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "main_system/settings/ini_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    static const char kInclude[] = "GameName = \"included\"\nLoadDLL = { \"x.so\" }\n";
    // Written once, since each input replaces only the settings file and leaves this one in place.
    fuzzsupport::WriteScratchTextOrAbort("sub.inc", kInclude);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteScratchFile("VeltoStart.ini", data, size);
    if (path.empty())
        return 0;
    startup::CIniFile ini;
    ini.Load(path);
    // Volatile, so the compiler cannot drop the reads. The getters run whatever Load made of the
    // text, so the strings must be non-null and terminated even after a bad file.
    volatile std::size_t sink = static_cast<std::size_t>(ini.GetVersion() + ini.GetDefaultVolumeRate());
    sink = sink + std::strlen(ini.GetGameName()) + std::strlen(ini.GetRegName()) +
           std::strlen(ini.GetCodeName()) + std::strlen(ini.GetDLLFolder()) +
           std::strlen(ini.GetSaveFolder());
    // An index below the range, asked for its own sake; the loop after it relies on a null past
    // the last entry to stop.
    ini.GetLoadDLL(-1);
    for (int i = 0; const char* dll = ini.GetLoadDLL(i); ++i)
        sink = sink + std::strlen(dll);
    for (const auto& volume : ini.GetVolumeInfoList())
        sink = sink + volume.GetName().size();
    return 0;
}
