#pragma once

#include "platform/handles.h"

class IVM;
class IVMDebugMode;
namespace kolm3vm {
class IProfilerHotKeyInput;
}

namespace kolm0 {

// Holds the virtual machine of the current run: one reference of the
// process-wide machine made by kolm3vm::CreateVM.
class CVM {
public:
    CVM() = default;
    // As Release.
    virtual ~CVM();
    CVM(const CVM&) = delete;
    CVM& operator=(const CVM&) = delete;

    // Drops a held machine, makes a new process-wide one and takes a
    // reference of it. False when it cannot be made ("VMの作成に失敗しました"
    // when the global stays null).
    bool Create(platform::InstanceHandle instance);
    // Clears the debug pointer, releases the held machine and the process-wide one.
    void Release();
    // Releases only the held reference (after a failed IVM::Init).
    void ReleaseHeld();

    IVM* Get() const { return m_vm; }
    // The machine's debug mode; false without a machine.
    bool IsDebugMode();
    // True while IVM::Run runs the script and it has not halted or stopped.
    // The script executes instructions now: the fast loop, or the traced
    // loop while the debugger lets it run.
    bool IsScriptRunning() const;
    // The script is over: main returned, it exited or an error halted it (or
    // it is not being run). A script the debugger holds paused is not over.
    bool HasScriptEnded() const;
    // Runs the held machine's script (IVM::Run); false without a machine.
    bool Run();
    // Where each machine made from now on reads the profiler hot keys.
    void SetProfilerHotKeyInput(kolm3vm::IProfilerHotKeyInput* input) { m_hotKeyInput = input; }

private:
    IVM* m_vm = nullptr;
    IVMDebugMode* m_debugMode = nullptr;
    bool m_inRun = false;
    kolm3vm::IProfilerHotKeyInput* m_hotKeyInput = nullptr;
};

}  // namespace kolm0
