#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/box_recorder.h"
#include "platform/text/sjis.h"
#include "script_vm/machine/jaffa_vm.h"
#include "testing/test_game.h"
#include "testing/test_main_system.h"
#include "testing/vxb_assembler.h"
#include "testing/vxb_writer.h"

namespace vmtest {

// A script that halts with one error box naming what went wrong.
struct ErrorCase {
    const char* name;
    const char* code;
    const char* message;
};

// The script-runner of this build.
inline std::string RunnerPath() {
    return testsupport::BuiltProgram("script-runner");
}

// A folder of its own under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "script_vm_test_XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// A host path as the system writes it: Shift-JIS with backslashes.
inline std::string SystemPath(const std::string& hostPath) {
    std::string path = platform::text::Utf8ToSjis(hostPath);
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

// True when any recorded box or dialog text contains the (UTF-8) text.
inline bool Shown(const platform::dialog::CBoxRecorder& recorder, const std::string& text) {
    for (const std::string& shown : recorder.RecordedTexts()) {
        if (shown.find(text) != std::string::npos)
            return true;
    }
    return false;
}

inline std::vector<std::uint8_t> Assemble(const std::string& source,
                                          testsupport::VxbImage* imageOut = nullptr) {
    testsupport::VxbImage image;
    testsupport::CVxbAssembler assembler;
    std::string error;
    EXPECT_TRUE(assembler.Assemble(source, image, error)) << error;
    if (imageOut)
        *imageOut = image;
    return testsupport::CVxbWriter::Build(image);
}

// A virtual machine started on an assembled script with the test main system;
// boxes are recorded, not shown.
class VmFixture : public ::testing::Test {
protected:
    void TearDown() override {
        if (m_vm)
            m_vm->Release();
        m_vm = nullptr;
    }

    // Writes the script (and a debug file when asked) and runs Init.
    bool Start(const std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>* debugInfo = nullptr) {
        const std::string path = m_folder.File("code.vxb");
        EXPECT_TRUE(testsupport::WriteHostFile(path, file));
        if (debugInfo) {
            EXPECT_TRUE(testsupport::WriteHostFile(m_folder.File("code.DebugA"), *debugInfo));
        }
        m_main.m_codeName = SystemPath(path);
        m_main.m_pump = [this] { return m_vm->GetRunState() == kolm3vm::RUN_STATE_RUNNING; };
        m_vm = new kolm3vm::CJaffaVM();
        return m_vm->Init(&m_main, &m_main);
    }
    bool StartSource(const std::string& source) { return Start(Assemble(source)); }

    // Init and Run; false when Init failed.
    bool RunSource(const std::string& source) {
        if (!StartSource(source))
            return false;
        m_globalPage = m_vm->GetGlobalPageNumber();
        return m_vm->Run();
    }

    std::int32_t Global(std::int32_t slot) {
        std::int32_t value = 0;
        const kolm3vm::CPage* page = m_vm->GetPageManager().GetPage(m_globalPage);
        EXPECT_TRUE(page && page->GetInt(slot, value)) << "global " << slot;
        return value;
    }
    bool Shown(const std::string& text) const { return vmtest::Shown(m_recorder, text); }

    platform::dialog::CBoxRecorder m_recorder;
    TempFolder m_folder;
    testsupport::CTestMainSystem m_main;
    kolm3vm::CJaffaVM* m_vm = nullptr;
    std::int32_t m_globalPage = -1;
};

}  // namespace vmtest
