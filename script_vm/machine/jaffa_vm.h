#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/handles.h"
#include "script_vm/profiler/call_func_profiler.h"
#include "script_vm/script/debug_file.h"
#include "script_vm/machine/error_msg_box.h"
#include "script_vm/machine/int_stack.h"
#include "script_vm/script/jab_file.h"
#include "script_vm/machine/jaffa_vm_debug.h"
#include "foundation/contracts/main_system_services.h"
#include "script_vm/storage/memory_file_compress.h"
#include "script_vm/heap/page_manager.h"
#include "script_vm/heap/page_views.h"
#include "script_vm/profiler/profiler_hot_key_input.h"
#include "script_vm/storage/resume_manager.h"
#include "script_vm/machine/vm_game_msg.h"
#include "script_vm/vm_interface.h"
#include "script_vm/machine/vm_set_trace_callback.h"
#include "script_vm/machine/vm_stack.h"

class IMainSystem;

namespace kolm3vm {

class CJaffaVM;
struct CHLLCall;

// An instruction handler: the opcode has been fetched and the instruction
// pointer stands on the first operand. The result is not used by the run
// loop: a failing instruction reports a script error, which halts the machine.
using InstructionHandler = bool (*)(CJaffaVM& vm);

enum RunState : std::int32_t { RUN_STATE_RUNNING = 0, RUN_STATE_HALTED = 1, RUN_STATE_STOPPED = 2 };

enum CallKind : std::int32_t {
    CALL_KIND_START = 0,       // global constructor, main function
    CALL_KIND_FUNCTION = 1,    // CALLFUNC and other plain calls
    CALL_KIND_METHOD = 2,      // CALLMETHOD: pops the struct page
    CALL_KIND_BOTTOM = 4,      // bottom of the stack, under every call
    CALL_KIND_RUN_METHOD = 5,  // a method run to completion (constructors, destructors)
    CALL_KIND_FOR_RESULT = 6,  // a function run to completion for its result
};

// Special return addresses.
inline constexpr std::int32_t kReturnEndsMain = -1;
inline constexpr std::int32_t kReturnEndsRun = -2;

// Results of Return.
enum ReturnResult : int { RETURN_DONE = 0, RETURN_AT_BOTTOM = 1, RETURN_FAILED = 2 };

// The virtual machine: the loaded script, its heap, the operand stack, the
// call stacks and the run loop, and the place where script errors are shown.
class CJaffaVM final : public IVM, public IVMDebugMode, public IPageOwner {
public:
    explicit CJaffaVM(platform::InstanceHandle instance = 0);
    CJaffaVM(const CJaffaVM&) = delete;
    CJaffaVM& operator=(const CJaffaVM&) = delete;

    // IVM
    int AddRef() override;
    int Release() override;
    bool Init(IMainSystem* mainSystem, IInitMainSystem* initialiser) override;
    bool Run() override;
    void* QueryInterface(const GUID& id) override;
    int Reserved(std::uint32_t) override { return 0; }
    // IVMDebugMode
    bool IsDebugMode() override;

    // --- Script errors (texts are Shift-JIS) ---
    // A script error: shows the VM error dialog and halts. Returns false.
    bool ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // "【 name 】命令\n" and the detail, through ReportError. Returns false.
    bool ReportInstructionError(const char* name, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    // A continuable error (the text literally); true when the dialog was shown.
    bool ShowContinuableError(const char* text);
    // A continuable question; true when the user chose to continue.
    bool AskToContinue(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool IsErrorSkipped(std::int32_t codeOffset, const std::string& text) const;
    void AddSkippedError(std::int32_t codeOffset, const std::string& text);
    // Clears the run flag; a running machine becomes halted.
    void Halt();
    // Halts a running machine for the debugger.
    void Pause();

    // --- Execution, for instruction handlers ---
    // Fetches and executes one instruction.
    void ExecuteInstruction();
    // Executes instructions while the run flag is set (a nested run, ended by
    // the RETURN of its call), then sets the flag again unless the machine halted.
    void RunNested();

    std::int32_t ReadOperand() {
        std::int32_t value;
        std::memcpy(&value, m_ip, 4);
        m_ip += 4;
        return value;
    }
    // Sets the instruction pointer to a code address; an address outside the
    // code block is a script error.
    bool JumpTo(std::int32_t address);
    std::int32_t GetCodeOffset() const { return static_cast<std::int32_t>(m_ip - m_codeBase); }
    const std::uint8_t* GetInstructionPointer() const { return m_ip; }
    void SetInstructionPointer(const std::uint8_t* ip) { m_ip = ip; }
    const std::uint8_t* GetCodeBase() const { return m_codeBase; }

    // Operand stack with reported bounds: each answers false (or null) after
    // reporting a script error for the instruction named.
    bool Push(std::int32_t value, const char* name) {
        if (!m_stack.Push(value)) [[unlikely]]
            return StackOverflow(name);
        return true;
    }
    bool Pop(std::int32_t& value, const char* name) {
        if (!m_stack.Pop(value)) [[unlikely]]
            return StackUnderflow(name);
        return true;
    }
    std::int32_t* PopCells(std::size_t n, const char* name) {
        std::int32_t* cells = m_stack.PopCells(n);
        if (!cells) [[unlikely]]
            StackUnderflow(name);
        return cells;
    }
    bool StackOverflow(const char* name);
    bool StackUnderflow(const char* name);
    // A fused instruction's slot outside its page (or no such page).
    bool SlotError(const char* name, std::int32_t slot);
    // Pops a string page number, copies the page's text and releases the
    // page; false after reporting an error for the instruction named.
    bool PopStringText(std::string& text, const char* name);
    // Stores a value into a slot of a page by numbers; false after reporting.
    bool SetSlot(std::int32_t page, std::int32_t slot, std::int32_t value);
    // An opcode without an instruction, or a fetch outside the code block.
    bool ReportUndefinedOpcode(unsigned opcode);
    // The handler of an opcode whose instruction is not built in yet.
    bool ReportNotBuiltYet(unsigned opcode);

    // --- Call frames ---
    bool PushLocalPage(std::int32_t number);
    bool PopLocalPage();
    bool PushStructPage(std::int32_t number);
    bool PopStructPage();
    bool SelectLocalPage();
    bool SelectStructPage();
    bool EnterFunction(std::int32_t callKind, std::int32_t returnAddress, std::int32_t entry);

    // --- Calls ---
    // A call of kind 1; cells are the arguments in stack order (first argument first).
    bool CallFunction(const CFunction& function, const std::int32_t* cells, std::int32_t count);
    // A call of kind 2 on a struct object.
    bool CallMethod(const CFunction& function, std::int32_t structPage, const std::int32_t* cells,
                    std::int32_t count);
    // Runs a function as a method on a struct object to completion (values
    // last argument first; none leaves the parameters at their initial values).
    bool RunMethod(std::int32_t structPage, std::int32_t function, const std::int32_t* values,
                   std::int32_t count);
    // IPageOwner: a constructor or destructor, RunMethod without values.
    bool RunStructMethod(std::int32_t structPage, std::int32_t function) override {
        return RunMethod(structPage, function, nullptr, 0);
    }
    // Runs a two-parameter function to completion and takes the cell it leaves.
    bool CallFunctionForResult(std::int32_t function, std::int32_t first, std::int32_t second,
                               std::int32_t& result);
    bool RunGlobalConstructor();
    // Starts the scenario function of that name as the outermost call, its
    // arguments taken off the operand stack (CMD_SJUMP, which has unwound every call).
    bool CallScenarioFunction(const std::string& name);
    // Unwinds the current call; with stopAtBottom it stops once no script
    // function is active.
    int Return(bool stopAtBottom);
    // After main has returned: the finalising release of the globals.
    bool FinalizeGlobals();

    // --- State ---
    CJabFile& GetScript() { return m_script; }
    const CJabFile& GetScript() const override { return m_script; }
    CPageManager& GetPageManager() { return m_pages; }
    CVMStack& GetStack() { return m_stack; }
    CIntStack& GetReturnStack() { return m_returnStack; }
    CIntStack& GetLocalPageStack() { return m_localPageStack; }
    CIntStack& GetCallKindStack() { return m_callKindStack; }
    CIntStack& GetStructPageStack() { return m_structPageStack; }
    CPage* GetLocalPage() const { return m_current.m_local; }
    CPage* GetStructPage() const { return m_current.m_struct; }
    CPage* GetGlobalPage() const { return m_current.m_global; }
    std::int32_t GetGlobalPageNumber() const { return m_globalPageNumber; }
    // Selects the page manager's global page as the machine's global page.
    void SelectGlobalPage();
    // The page is leaving the table: no current-page pointer may keep it.
    void ForgetPage(const CPage* page) { m_current.Forget(page); }
    // IPageOwner: the current pages, which the page manager clears itself.
    CCurrentPages& GetCurrentPages() override { return m_current; }
    CResumeManager& GetResumeManager() { return m_resumeManager; }
    CMemoryFileCompress& GetCompressor() { return m_compress; }

    std::int32_t GetRunState() const { return m_runState; }
    void SetRunState(std::int32_t state) { m_runState = state; }
    bool GetRunFlag() const { return m_runFlag; }
    bool IsHalted() const { return m_halted; }
    bool GetDebuggerRunning() const { return m_debuggerRunning; }
    void SetDebuggerRunning(bool running) { m_debuggerRunning = running; }
    void SetSingleStep(bool singleStep) { m_singleStep = singleStep; }
    bool IsProfilerActive() const { return m_profilerActive; }
    CCallFuncProfiler& GetProfiler() { return m_profiler; }
    platform::WindowHandle GetOwnerWindow() const { return m_ownerWindow; }

    // The main-system services taken at Init (null before).
    IWinMsg* GetWinMsg() const { return m_winMsg; }
    IShutdown* GetShutdown() const { return m_shutdown; }
    IReset* GetReset() const { return m_reset; }
    IKolmxPath* GetPath() const { return m_path; }
    IKolm0Ini2* GetIni() const { return m_ini; }
    ITimer* GetTimer() const { return m_timer; }
    IOpenWeb* GetOpenWeb() const { return m_openWeb; }

    // --- Script-library calls and engine views ---
    // Pops the arguments of a library function into the call's argument
    // block; false after reporting (the machine then halts).
    bool MarshalHLLArguments(const CHLLFunction& function, CHLLCall& call);
    // Profiler control of the "Kolm3VM" library: false when it is already on
    // (off).
    bool StartProfiler(bool byKeys);
    bool StopProfiler();
    // The profiler hot keys of the message pump (debug mode): keys down start
    // the profiler, released keys stop it when they started it.
    void CheckProfilerHotKeys(bool keysDown);
    // Where the hot keys are read (not owned; null: never down).
    void SetProfilerHotKeyInput(IProfilerHotKeyInput* input) { m_hotKeyInput = input; }
    IProfilerHotKeyInput* GetProfilerHotKeyInput() const { return m_hotKeyInput; }
    // A script function's call begins (its local page is on the stack) or
    // ends (its local page leaves the stack): one flag test while the
    // profiler is off.
    void NoteCallEnter(std::int32_t function) {
        if (m_profilerActive) [[unlikely]]
            ProfileEnter(function);
    }
    void NoteCallLeave(std::int32_t function) {
        if (m_profilerActive) [[unlikely]]
            ProfileLeave(function);
    }

    // The names of the functions of the active calls, outermost first.
    std::vector<std::string> CollectCallStackNames() const;

    // Start-up steps of Init, usable on their own once a script is loaded.
    bool LoadScript(IMainSystem* mainSystem);
    // Takes a loaded script as the code to run (code base and instruction pointer).
    void AttachCode();
    bool CreateGlobalObjects();
    bool CreateMainFunc();

protected:
    ~CJaffaVM() override;

private:
    void RunLoop();
    // Fetch and dispatch: one instruction, or a loop while running, or a loop
    // of a nested run. One body, so each loop keeps its dispatch inline.
    // Traced: one instruction at a time with the debugger's callback after
    // each, until the next message pump, a pause or the script's end.
    enum { kInterpretOne, kInterpretRunning, kInterpretNested, kInterpretTraced };
    template <int Mode>
    void Interpret();
    // The run loop's plain calls and returns (jaffa_vm_dispatch.cpp, where
    // they are expanded): the new instruction pointer (and stack top), or
    // null when the handler must carry out the instruction.
    struct CallStep {
        const std::uint8_t* ip = nullptr;
        std::int32_t* sp = nullptr;
    };
    [[gnu::noinline]] CallStep EnterPlainCall(const std::uint8_t* ip, std::int32_t* sp);
    // Profiled: the function's record of the call profiler is left too.
    template <bool Profiled>
    [[gnu::always_inline]] inline const std::uint8_t* ReturnFromPlainCall();
    void RunDebugLoop();
    void RunTraced();
    // The traced loop pumps the window messages once per this many instructions.
    static constexpr int kTracePumpInterval = 32;
    int m_traceCounter = 0;
    // Every code offset's step kind is worked out again on its next run (the
    // run loop's calls and returns depend on the profiler).
    void ForgetStepKinds();
    [[gnu::cold, gnu::noinline]] void ProfileEnter(std::int32_t function);
    [[gnu::cold, gnu::noinline]] void ProfileLeave(std::int32_t function);
    void ShowError(const std::string& text);
    bool ApplyGlobalInit(const CGlobalInit& init);
    void DeleteSuspendFile();

    int m_refCount = 1;
    platform::WindowHandle m_ownerWindow = platform::kNoWindow;
    platform::InstanceHandle m_instance;
    CErrorMsgBox m_errorBox;
    IMainSystem* m_mainSystem = nullptr;
    IWinMsg* m_winMsg = nullptr;
    IWindow* m_window = nullptr;
    IShutdown* m_shutdown = nullptr;
    IReset* m_reset = nullptr;
    IIDEWnd* m_ideWnd = nullptr;
    IKolmxPath* m_path = nullptr;
    IKolm0Ini2* m_ini = nullptr;
    ITimer* m_timer = nullptr;
    IOpenWeb* m_openWeb = nullptr;
    CMemoryFileCompress m_compress;
    CJabFile m_script;
    CPageManager m_pages;
    CVMSetTraceCallBack m_traceHolder;
    CVMGameMsg m_gameMsg;
    CDebugFile m_debugFile;
    // The developer tools' interfaces.
    CJaffaVMDebug m_debugger;
    // Resume saves in memory slots live as long as the machine.
    CResumeManager m_resumeManager{&m_compress};

    // Frees a block of the C heap.
    struct FreeBlock {
        void operator()(std::uint8_t* block) const { std::free(block); }
    };

    const std::uint8_t* m_ip = nullptr;
    // The run loop's step kind of each code offset, padding included: 0
    // until the offset first runs (a zeroed block, so that pages of code
    // never run cost nothing).
    std::unique_ptr<std::uint8_t, FreeBlock> m_steps;
    const std::uint8_t* m_codeBase = nullptr;
    const std::uint8_t* m_codeEnd = nullptr;
    std::uint32_t m_codeSize = 0;
    bool m_runFlag = false;
    std::int32_t m_runState = RUN_STATE_RUNNING;
    // Set by the first halt and never cleared: nested runs then stay stopped.
    bool m_halted = false;
    bool m_debuggerRunning = true;
    bool m_singleStep = false;

    CVMStack m_stack;
    CIntStack m_returnStack;
    CIntStack m_localPageStack;
    CIntStack m_callKindStack;
    CIntStack m_structPageStack;
    CCurrentPages m_current;
    std::int32_t m_globalPageNumber = -1;

    std::set<std::int32_t> m_skippedOffsets;
    std::map<std::int32_t, std::vector<std::string>> m_skippedTexts;

    bool m_profilerActive = false;
    bool m_profilerByKeys = false;
    IProfilerHotKeyInput* m_hotKeyInput = nullptr;
    // Its records are laid out with the loaded script (AttachCode).
    CCallFuncProfiler m_profiler;
};

// Makes the program's single virtual machine, releasing the previous one.
bool CreateVM(platform::InstanceHandle instance);
// The single virtual machine, or null.
CJaffaVM* GetVM();
// Releases the single virtual machine and clears it.
void DestroyVM();

}  // namespace kolm3vm
