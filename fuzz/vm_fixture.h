#pragma once

#include <string>

#include "testing/test_main_system.h"

namespace kolm3vm {
class CJaffaVM;
}

namespace fuzzsupport {

// Assembles the save script (save_script.h) into "code.vxb" of the scratch
// folder; false with the reason on standard error when it cannot.
bool WriteSaveScript();

// A virtual machine started on the save script with the test main system; its
// save path is the scratch folder. Released with the fixture.
class CVmFixture {
public:
    CVmFixture();
    ~CVmFixture();
    CVmFixture(const CVmFixture&) = delete;
    CVmFixture& operator=(const CVmFixture&) = delete;

    // Init of the machine; null when it failed.
    kolm3vm::CJaffaVM* Start();
    // Runs the started machine until its script ends; false when it fails.
    bool Run();

private:
    testsupport::CTestMainSystem m_main;
    kolm3vm::CJaffaVM* m_vm = nullptr;
};

}  // namespace fuzzsupport
