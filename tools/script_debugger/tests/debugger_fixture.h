#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "script_vm/machine/jaffa_vm.h"
#include "testing/debug_info_writer.h"
#include "testing/temp_folder.h"
#include "testing/test_main_system.h"
#include "testing/vxb_assembler.h"
#include "testing/vxb_writer.h"
#include "tools/script_debugger/app.h"

namespace dpanalysis::test {

// A recording view: what the run control showed.
class RecordingView : public IDebuggerView {
public:
    void SetTitle(const std::string& title) override { m_title = title; }
    void SetPausedState(bool paused) override { m_pausedStates.push_back(paused); }
    void OnDisplayedFileChanged() override { ++m_fileChanges; }
    void EnsureVisible(std::int32_t line) override { m_visible.push_back(line); }
    void Refresh(const CFuncStackInfo& stack) override {
        ++m_refreshes;
        m_stack = stack.GetDisplayNames();
    }
    void GetCaret(std::int32_t& column, std::int32_t& line) override {
        column = m_caretColumn;
        line = m_caretLine;
    }

    std::string m_title;
    std::vector<bool> m_pausedStates;
    int m_fileChanges = 0;
    std::vector<std::int32_t> m_visible;
    int m_refreshes = 0;
    std::vector<std::string> m_stack;
    std::int32_t m_caretColumn = -1;
    std::int32_t m_caretLine = -1;
};

// The real machine running an assembled script in debug mode, with the
// debugger's models attached to it directly.
class DebuggerFixture : public ::testing::Test {
protected:
    void TearDown() override {
        if (m_vm)
            m_vm->Release();
        m_vm = nullptr;
    }

    // Assembles the script (its .keyc must be 42), writes it with the debug
    // information of the description (address maps from the line marks) and
    // starts the machine with the debugger's callback installed.
    void Start(const std::string& source, testsupport::DebugInfoDescription info) {
        ASSERT_TRUE(m_folder.Ok());
        testsupport::VxbImage image;
        testsupport::CVxbAssembler assembler;
        std::string error;
        ASSERT_TRUE(assembler.Assemble(source, image, error)) << error;
        m_labels = assembler.GetLabels();
        info.keyCode = 42;
        testsupport::ApplyLineMarks(info, assembler.GetLineMarks());
        m_info = info;
        ASSERT_TRUE(m_folder.Write("code.vxb", testsupport::CVxbWriter::Build(image)));
        ASSERT_TRUE(m_folder.Write("code.DebugA", testsupport::BuildDebugInfo(info)));
        m_main.m_codeName = m_folder.System("code.vxb");
        m_main.m_pump = [this] { return Pump(); };
        m_vm = new kolm3vm::CJaffaVM();
        ASSERT_TRUE(m_vm->Init(&m_main, &m_main));
        auto* debug = static_cast<IVMDebug*>(m_vm->QueryInterface(kolm3vm::kIID_IVMDebug));
        auto* trace =
            static_cast<IVMSetTraceCallback*>(m_vm->QueryInterface(kolm3vm::kIID_IVMSetTraceCallback));
        auto* page = static_cast<IVMDebugPage3*>(m_vm->QueryInterface(kolm3vm::kIID_IVMDebugPage3));
        auto* jab = static_cast<IVMDebugJabFile*>(m_vm->QueryInterface(kolm3vm::kIID_IVMDebugJabFile));
        ASSERT_TRUE(debug && trace && page && jab);
        m_app.GetDebugVM().Attach(m_vm, debug, trace, page, jab);
        m_app.GetStack().Attach(debug, page, jab);
        m_app.SetView(&m_view);
        m_app.Start();
        ASSERT_TRUE(m_app.LoadDebugInfo(CApp::GetDebugInfoPath(m_main.m_codeName)));
        ASSERT_TRUE(trace->SetTraceCallback(&m_app));
    }

    // Runs the machine. Each time the debugger holds it paused, the pump runs
    // the next step; the pump after the last one ends the run. A run that
    // never pauses again ends after many pumps and fails.
    void RunSteps(std::vector<std::function<void()>> steps) {
        m_steps = std::move(steps);
        m_next = 0;
        ASSERT_TRUE(m_vm->Run());
        EXPECT_EQ(m_next, m_steps.size() + 1) << "steps run";
    }

    bool Pump() {
        // A step waits for the machine to wait: a single step asked for
        // still has its instruction to run.
        if (!m_state.m_paused || m_vm->GetDebuggerRunning()) {
            if (++m_runningPumps > 200000) {
                ADD_FAILURE() << "the debugger never paused the machine";
                return false;
            }
            return true;
        }
        m_runningPumps = 0;
        if (m_next >= m_steps.size()) {
            ++m_next;
            return false;
        }
        m_steps[m_next++]();
        return true;
    }

    // Where the machine stands: (source, line from 0) of its next instruction.
    std::pair<std::int32_t, std::int32_t> Position() {
        std::int32_t source = -1, line = -1;
        m_app.FindLine(static_cast<std::uint32_t>(m_app.GetDebugVM().GetDebug()->GetIP()), source, line);
        return {source, line};
    }
    std::int32_t Label(const std::string& name) { return m_labels.at(name); }
    // A breakpoint on a line of a source (line from 1).
    void Break(std::int32_t source, std::int32_t line) {
        std::int32_t address = -1;
        ASSERT_TRUE(m_app.FindAddress(line - 1, source, address));
        m_app.GetBreakpoints().ToggleBreakpoint(source, address, line - 1);
    }

    testsupport::TempFolder m_folder{"veltorun-debugger"};
    testsupport::CTestMainSystem m_main;
    kolm3vm::CJaffaVM* m_vm = nullptr;
    CSharedState m_state;
    CApp m_app{m_state};
    RecordingView m_view;
    testsupport::DebugInfoDescription m_info;
    std::map<std::string, std::int32_t> m_labels;
    std::vector<std::function<void()>> m_steps;
    std::size_t m_next = 0;
    int m_runningPumps = 0;
};

}  // namespace dpanalysis::test
