// The resume-save loader: the input is the payload of a resume save, put in a
// memory slot (which holds the payload as it is) and loaded into a new machine
// on the save script. The machine's state is saved again afterwards, so that
// every page and stack the load made is walked, and the machine is released.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/save_script.h"
#include "fuzz/vm_fixture.h"
#include "script_vm/machine/jaffa_vm.h"
#include "script_vm/saves/resume.h"
#include "script_vm/storage/resume_manager.h"
#include "script_vm/saves/resume_save.h"
#include "script_vm/storage/write_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    if (!fuzzsupport::WriteSaveScript())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0x7FFFFFFFu)
        return 0;
    fuzzsupport::CVmFixture fixture;
    kolm3vm::CJaffaVM* vm = fixture.Start();
    if (!vm)
        std::abort();
    const std::string slot = "<memory>fuzz";
    if (!vm->GetResumeManager().WriteBytes("", slot, data, static_cast<std::uint32_t>(size), true))
        return 0;
    kolm3vm::CResume result;
    kolm3vm::LoadResume(*vm, "", fuzzsupport::kSaveKey, slot, result);
    kolm3vm::CWriteFile out;
    kolm3vm::BuildResumePayload(*vm, fuzzsupport::kSaveKey, {}, out);
    return 0;
}
