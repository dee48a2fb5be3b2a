#pragma once

// Shared by the virtual machine's benchmarks: scripts assembled from source,
// written to a temporary folder and run, each run in a new machine with the
// test main system, so that every run starts from the same heap.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/box_recorder.h"
#include "platform/text/sjis.h"
#include "script_vm/machine/jaffa_vm.h"
#include "testing/test_main_system.h"
#include "testing/vxb_assembler.h"
#include "testing/vxb_writer.h"

namespace vmbench {

// Replaces every "{NAME}" in the text by the value.
inline std::string Fill(std::string text, const std::string& name, long long value) {
    const std::string key = "{" + name + "}";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
        text.replace(at, key.size(), std::to_string(value));
    return text;
}

// A host path as the system names files: Shift-JIS, backslashes.
inline std::string SystemPath(const std::string& hostPath) {
    std::string path = platform::text::Utf8ToSjis(hostPath);
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

// CPU time of the calling thread.
inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A folder of its own under the temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vm_bench_XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// An assembled script in a file of its own.
class ScriptFile {
public:
    explicit ScriptFile(const std::string& source) {
        testsupport::VxbImage image;
        testsupport::CVxbAssembler assembler;
        if (!assembler.Assemble(source, image, m_error))
            return;
        const std::string path = m_folder.File("code.vxb");
        if (!testsupport::CVxbWriter::Save(image, path)) {
            m_error = "cannot write " + path;
            return;
        }
        m_path = SystemPath(path);
    }
    bool Ok() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }
    const std::string& Path() const { return m_path; }

private:
    TempFolder m_folder;
    std::string m_path;
    std::string m_error;
};

// One machine started on a script file. The scripts end through system.Exit,
// which shows nothing: any box recorded is a script error.
class Machine {
public:
    explicit Machine(const ScriptFile& script) {
        setenv("VELTORUN_HEADLESS", "1", 1);
        m_main.m_codeName = script.Path();
        m_vm = new kolm3vm::CJaffaVM();
        m_main.m_pump = [this] { return m_vm->GetRunState() == kolm3vm::RUN_STATE_RUNNING; };
        m_started = m_vm->Init(&m_main, &m_main);
    }
    ~Machine() { m_vm->Release(); }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    bool Started() const { return m_started; }
    // Runs the script to its end; the CPU seconds of this thread spent in
    // Run (steadier than the wall clock on a shared machine).
    double Run() {
        const double start = ThreadSeconds();
        m_vm->Run();
        return ThreadSeconds() - start;
    }
    // Empty when the machine started and showed no box; else what went wrong.
    std::string Problem() const {
        if (!m_started)
            return "the script did not start";
        const std::vector<std::string> texts = m_recorder.RecordedTexts();
        return texts.empty() ? std::string() : "script error: " + texts.front();
    }

private:
    platform::dialog::CBoxRecorder m_recorder;
    testsupport::CTestMainSystem m_main;
    kolm3vm::CJaffaVM* m_vm = nullptr;
    bool m_started = false;
};

}  // namespace vmbench
