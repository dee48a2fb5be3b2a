/*
 * Assembles the save script into a code file in the scratch folder, then runs one virtual machine
 * on it. WriteSaveScript comes first, then Start, then Run, which needs the machine that Start
 * made.
 */
#include "fuzz/vm_fixture.h"

#include <cstdio>

#include "fuzz/fuzz_support.h"
#include "fuzz/save_script.h"
#include "script_vm/machine/jaffa_vm.h"
#include "testing/vxb_assembler.h"
#include "testing/vxb_writer.h"

namespace fuzzsupport {

bool WriteSaveScript() {
    testsupport::CVxbAssembler assembler;
    testsupport::VxbImage image;
    std::string error;
    if (!assembler.Assemble(kSaveScript, image, error)) {
        std::fprintf(stderr, "save script: %s\n", error.c_str());
        return false;
    }
    const std::vector<std::uint8_t> file = testsupport::CVxbWriter::Build(image);
    if (WriteScratchFile("code.vxb", file.data(), file.size()).empty()) {
        std::fprintf(stderr, "save script: cannot write code.vxb\n");
        return false;
    }
    return true;
}

CVmFixture::CVmFixture() {
    // Must stay the same folder and file name that WriteSaveScript writes.
    m_main.m_codeName = ScratchFolder() + "\\code.vxb";
    m_main.m_saveRoot = ScratchFolder() + "\\";
}

CVmFixture::~CVmFixture() {
    // Still null when Start was never called.
    if (m_vm)
        m_vm->Release();
}

kolm3vm::CJaffaVM* CVmFixture::Start() {
    // Stored before Init runs, so the destructor releases the machine even when Init fails and the
    // caller gets null.
    m_vm = new kolm3vm::CJaffaVM();
    return m_vm->Init(&m_main, &m_main) ? m_vm : nullptr;
}

bool CVmFixture::Run() {
    // The pump ends the run once the script has stopped.
    m_main.m_pump = [this] { return m_vm->GetRunState() == kolm3vm::RUN_STATE_RUNNING; };
    return m_vm->Run();
}

}  // namespace fuzzsupport
