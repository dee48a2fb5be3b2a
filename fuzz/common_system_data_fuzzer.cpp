// "CommonSystemData" files: the header, the sizes, the zlib stream and the
// property image, loaded into the store, whose values are then read back.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "fuzz/kept_data_fixture.h"
#include "system_libraries/commonsystemdata/common_system_data.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    fuzzsupport::RegisterKeptDataMainSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteScratchFile("system.csd", data, size);
    if (path.empty())
        return 0;
    commonsystemdata::Create();
    commonsystemdata::CCommonSystemData* csd = commonsystemdata::GetCommonSystemData();
    csd->SetFileName(path);
    csd->Load();
    std::size_t total = 0;
    for (const auto& [name, property] : csd->GetStore())
        total += name.size() + property.m_string.size();
    (void)total;
    commonsystemdata::Destroy();
    return 0;
}
