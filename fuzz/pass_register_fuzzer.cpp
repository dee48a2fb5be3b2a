// "PassRegister" files: the header, the sizes, the zlib stream and the
// register image, read on a register's first use; what loaded is imaged again.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "fuzz/kept_data_fixture.h"
#include "system_libraries/passregister/pass_register.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    fuzzsupport::RegisterKeptDataMainSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (fuzzsupport::WriteScratchFile("SaveData/register.psr", data, size).empty())
        return 0;
    passregister::CPassRegister reg;
    reg.m_fileName = "register.psr";
    if (reg.Load())
        (void)reg.MakeImage();
    return 0;
}
