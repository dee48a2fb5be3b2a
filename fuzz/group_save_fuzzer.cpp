// The group-save loader: the input is the payload of a group save file; it is
// written in the save container and loaded into the globals of a new machine
// on the save script. The globals are saved again afterwards (whether the load
// succeeded or not: what it restored before a failure stays), so that every
// page the load made is walked, and the machine is released.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/save_script.h"
#include "fuzz/vm_fixture.h"
#include "script_vm/saves/global_loader.h"
#include "script_vm/saves/global_saver.h"
#include "script_vm/machine/jaffa_vm.h"
#include "script_vm/storage/memory_file_compress.h"
#include "script_vm/storage/write_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    if (!fuzzsupport::WriteSaveScript())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    fuzzsupport::CVmFixture fixture;
    kolm3vm::CJaffaVM* vm = fixture.Start();
    if (!vm)
        std::abort();
    const std::string path = fuzzsupport::ScratchFolder() + "\\group.sav";
    if (!vm->GetCompressor().Save(path, data, static_cast<std::uint32_t>(size)))
        return 0;
    std::int32_t count = 0;
    kolm3vm::CGlobalLoader loader(&vm->GetCompressor());
    loader.Load(fuzzsupport::kSaveKey, path, count, vm->GetScript(), vm->GetPageManager());
    kolm3vm::CGlobalSaver saver(&vm->GetCompressor());
    kolm3vm::CWriteFile out;
    std::int32_t saved = 0;
    saver.BuildImage(vm->GetPageManager(), fuzzsupport::kSaveKey, saved, vm->GetScript(), out);
    return 0;
}
