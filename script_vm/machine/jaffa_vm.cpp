/*
 * Runs a compiled script: it loads the code, builds the global page, runs the global constructor,
 * prepares main and then executes until stopped. A call pushes a local page, a call kind and a
 * return address, and a method call a struct page too; Return undoes these according to the kind.
 * m_current caches the pages on top of those stacks, so each push or pop must select again. Errors
 * go through ReportError, which shows a dialog and halts. Init must succeed before Run, and one
 * global pointer holds the machine that the script library reads.
 */
#include "script_vm/machine/jaffa_vm.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "foundation/files/find_file.h"
#include "foundation/contracts/main_system_interface.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "script_vm/dialogs/vm_error_dialog.h"
#include "platform/file/host_path.h"
#include "script_vm/script/kolm3vm_library.h"
#include "script_vm/script/opcode_table.h"
#include "script_vm/script/script_types.h"

namespace kolm3vm {

namespace {

// The size includes the terminating zero, so a formatted message is cut after 16383 bytes.
constexpr std::size_t kMessageBufferSize = 16384;

inline std::uint32_t U32(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}

CJaffaVM* g_vm = nullptr;

// The single machine as its own library "Kolm3VM" reads it, handed to the
// library while there is one.
class CSingleMachine final : public ILibraryMachine {
public:
    // The methods use g_vm without a test, so this object may be registered as the library machine
    // only after g_vm has been set, as CreateVM does.
    const CJabFile& GetScript() const override { return g_vm->GetScript(); }
    bool StartProfiler() override { return g_vm->StartProfiler(false); }
    bool StopProfiler() override { return g_vm->StopProfiler(); }
    std::int32_t GetPageCount() const override { return g_vm->GetPageManager().GetPageCount(); }
    std::uint64_t GetMemoryUse() const override { return g_vm->GetPageManager().GetMemoryUse(); }
};

CSingleMachine g_singleMachine;

bool IsNullGUID(const GUID& id) {
    static constexpr GUID kNull{};
    return common::GUIDEquals(id, kNull);
}

std::string FormatText(const char* format, std::va_list args) {
    char buffer[kMessageBufferSize];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

// Whether a directory search finds the path as something other than a folder.
bool FindsFile(const std::string& path) {
    filesystem::CFindFile find;
    std::string name;
    return find.FindFirst(path, name) && !find.IsDirectory();
}

// The continuable-error dialog for a message at the current code offset:
// not shown while the machine is not running or for a message passed over
// there before; a stop halts the machine, a continue may pass the message
// over from then on.
enum class Continuable { NotShown, Stopped, Continued };

// The offset is read once, before the dialog opens, so the place that was tested for a skip is
// also the place recorded for one. A DoModal result of 0 means stop; the skip flag is looked at
// only after a continue.
Continuable AskContinuable(CJaffaVM& vm, const std::string& message) {
    const std::int32_t offset = vm.GetCodeOffset();
    if (!vm.GetRunFlag() || vm.IsErrorSkipped(offset, message))
        return Continuable::NotShown;
    usernotice::CVMErrorDialog dialog(message, vm.CollectCallStackNames(), true);
    if (dialog.DoModal(vm.GetOwnerWindow()) == 0) {
        vm.Halt();
        return Continuable::Stopped;
    }
    if (dialog.GetSkipFlag())
        vm.AddSkippedError(offset, message);
    return Continuable::Continued;
}

}  // namespace

CJaffaVM::CJaffaVM(platform::InstanceHandle instance)
    : m_instance(instance), m_errorBox(this), m_pages(this), m_traceHolder(this), m_gameMsg(&m_script) {
    // The -1 marks the bottom of the local page stack: SelectLocalPage takes it as having no page,
    // and Return recognises by it that no caller's page is left.
    m_localPageStack.Push(-1);
    AttachCode();
    // AttachCode sets the run flag, but no script has been loaded yet, so it is cleared again.
    m_runFlag = false;
}

CJaffaVM::~CJaffaVM() {
    // The cached pointers refer to pages that m_pages owns, so they are dropped before Clear
    // destroys those pages.
    m_current.m_local = m_current.m_struct = m_current.m_global = nullptr;
    m_pages.Clear();
}

int CJaffaVM::AddRef() {
    return ++m_refCount;
}

int CJaffaVM::Release() {
    // The object deletes itself with its last reference, so after a result of 0 the caller must
    // not touch it again.
    if (--m_refCount > 0)
        return m_refCount;
    delete this;
    return 0;
}

// ---------------------------------------------------------------- errors

void CJaffaVM::Halt() {
    // Two flags are set because a cleared run flag alone is also how a nested call ends normally;
    // m_halted lets CallFunctionForResult tell an error from a finished callee. The run state
    // changes only from running, so a machine that is already stopped stays stopped.
    m_runFlag = false;
    m_halted = true;
    if (m_runState == RUN_STATE_RUNNING)
        m_runState = RUN_STATE_HALTED;
}

// Unlike Halt this leaves the run flag set, so Run moves on to RunDebugLoop and the script can
// still execute there.
void CJaffaVM::Pause() {
    if (m_runState == RUN_STATE_RUNNING)
        m_runState = RUN_STATE_HALTED;
}

std::vector<std::string> CJaffaVM::CollectCallStackNames() const {
    std::vector<std::string> names;
    // Without matching keys the list stays empty and the error dialog shows no call stack.
    if (m_script.GetKeyCode() != m_debugFile.GetKeyCode())
        return names;
    // The walk goes from the outermost call to the innermost. Entries without a page or a known
    // function are passed over, so the list can be shorter than the stack.
    for (std::size_t i = 0; i < m_localPageStack.GetCount(); ++i) {
        const CPage* page = m_pages.GetPage(m_localPageStack.At(i));
        if (!page)
            continue;
        const CFunction* function = m_script.GetFunction(page->m_owner);
        if (function)
            names.push_back(function->m_name);
    }
    return names;
}

void CJaffaVM::ShowError(const std::string& text) {
    usernotice::CVMErrorDialog dialog(text, CollectCallStackNames(), false);
    dialog.DoModal(m_ownerWindow);
}

// The result is false on every path, so a failing step can report and leave with one return
// statement. On a stopped machine the text is formatted but no dialog appears, which keeps errors
// during shutdown quiet.
bool CJaffaVM::ReportError(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string text = FormatText(format, args);
    va_end(args);
    if (m_runState == RUN_STATE_STOPPED)
        return false;
    // The dialog comes before Halt, so the call stack is collected while it is still as the
    // failing instruction left it.
    ShowError(text);
    Halt();
    return false;
}

bool CJaffaVM::ReportInstructionError(const char* name, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string detail = FormatText(format, args);
    va_end(args);
    char composed[kMessageBufferSize];
    std::snprintf(composed, sizeof composed, common::SJ("【 %s 】命令\n%s").c_str(), name, detail.c_str());
    // The finished text is passed as an argument of "%s"; used as the format itself, a percent
    // sign in the detail would be read as a conversion.
    return ReportError("%s", composed);
}

bool CJaffaVM::IsErrorSkipped(std::int32_t codeOffset, const std::string& text) const {
    // The set of offsets answers the common case of nothing skipped here without comparing texts.
    // A skip holds for one offset and one exact text: the same instruction with another number in
    // its message asks again.
    if (!m_skippedOffsets.count(codeOffset))
        return false;
    auto it = m_skippedTexts.find(codeOffset);
    if (it == m_skippedTexts.end())
        return false;
    for (const std::string& skipped : it->second) {
        if (skipped == text)
            return true;
    }
    return false;
}

void CJaffaVM::AddSkippedError(std::int32_t codeOffset, const std::string& text) {
    m_skippedOffsets.insert(codeOffset);
    m_skippedTexts[codeOffset].push_back(text);
}

bool CJaffaVM::ShowContinuableError(const char* text) {
    // True means that the dialog was shown, even if the user chose to stop. AskToContinue differs:
    // it is true only when the user chose to go on.
    return AskContinuable(*this, text) != Continuable::NotShown;
}

bool CJaffaVM::AskToContinue(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string message = FormatText(format, args);
    va_end(args);
    return AskContinuable(*this, message) == Continuable::Continued;
}

// ---------------------------------------------------------------- interfaces

bool CJaffaVM::IsDebugMode() {
    return m_debugFile.IsLoaded() && m_debugFile.GetKeyCode() == m_script.GetKeyCode();
}

// The interfaces tested by name are given to any caller; the remaining ids go to the debugger, and
// only when the keys agree. An all-zero id is refused first. The returned pointers refer to
// members or pages of this machine, so they must not be used after it is gone.
void* CJaffaVM::QueryInterface(const GUID& id) {
    if (IsNullGUID(id))
        return nullptr;
    if (common::GUIDEquals(id, kIID_IVMSetTraceCallback))
        return static_cast<IVMSetTraceCallback*>(&m_traceHolder);
    if (common::GUIDEquals(id, kIID_IVMTraceFilter))
        return static_cast<IVMTraceFilter*>(&m_traceHolder);
    if (common::GUIDEquals(id, kIID_IVMGameMsg))
        return static_cast<IVMGameMsg*>(&m_gameMsg);
    if (common::GUIDEquals(id, kIID_IVMGlobal))
        return GetGlobalView(m_pages.GetPage(m_pages.GetGlobalPageNumber()));
    if (common::GUIDEquals(id, kIID_IVMDebugMode))
        return static_cast<IVMDebugMode*>(this);
    if (common::GUIDEquals(id, kIID_IErrorMsgBox))
        return static_cast<IErrorMsgBox*>(&m_errorBox);
    if (common::GUIDEquals(id, kIID_IVMFuncList))
        return static_cast<IVMFuncList*>(&m_script.GetFuncList());
    // The developer tools' interfaces: only for the debug file that belongs
    // to the script (both keys are 0 without a debug file and without a key).
    if (m_script.GetKeyCode() != m_debugFile.GetKeyCode())
        return nullptr;
    // The debugger is attached to the pages and the machine before it answers, and attaching again
    // on a later query is expected.
    m_debugger.Attach(&m_pages, this);
    return m_debugger.QueryInterface(id);
}

// ---------------------------------------------------------------- call profiler

bool CJaffaVM::StartProfiler(bool byKeys) {
    // A second start is refused, so it can neither reset a measurement in progress nor change
    // whether the keys control it.
    if (m_profilerActive)
        return false;
    m_profilerActive = true;
    m_profilerByKeys = byKeys;
    ForgetStepKinds();
    m_profiler.Reset();
    // The start is stamped last, so the time spent clearing the tables is not measured.
    m_profiler.StampStart();
    return true;
}

bool CJaffaVM::StopProfiler() {
    if (!m_profilerActive)
        return false;
    // The end is stamped before the report, so that writing the report does not count as script
    // time.
    m_profiler.StampStop();
    m_profiler.Report();
    m_profilerActive = false;
    m_profilerByKeys = false;
    ForgetStepKinds();
    return true;
}

void CJaffaVM::ForgetStepKinds() {
    // The length must equal the one AttachCode allocates, code size plus padding. Both profiler
    // switches call this, so nothing noted per code byte under one setting is carried into the
    // other.
    std::memset(m_steps.get(), 0, m_codeSize + CJabFile::kCodePadding);
}

void CJaffaVM::CheckProfilerHotKeys(bool keysDown) {
    // Holding the keys starts a measurement and letting go ends it. One started by the script has
    // m_profilerByKeys false, so releasing the keys leaves it running until the script stops it.
    if (!m_profilerActive) {
        if (keysDown)
            StartProfiler(true);
    } else if (m_profilerByKeys && !keysDown) {
        StopProfiler();
    }
}

void CJaffaVM::ProfileEnter(std::int32_t function) {
    m_profiler.EnterFunction(function);
}

void CJaffaVM::ProfileLeave(std::int32_t function) {
    m_profiler.LeaveFunction(function);
}

// ---------------------------------------------------------------- start-up

void CJaffaVM::AttachCode() {
    // Everything derived from the script's code is renewed here: pointers, size, step bytes and
    // profiler tables. It runs in the constructor and again after a load, since the old pointers
    // would otherwise still refer to the earlier code.
    m_pages.ForgetPreparations();
    m_codeBase = m_script.GetCode();
    m_codeSize = m_script.GetCodeSize();
    // The zeroed bytes reach past the code by the padding, so there is one for each code byte and
    // each padding byte.
    m_steps.reset(static_cast<std::uint8_t*>(std::calloc(m_codeSize + CJabFile::kCodePadding, 1)));
    if (!m_steps)
        throw std::bad_alloc();
    m_codeEnd = m_codeBase + m_codeSize;
    m_ip = m_codeBase;
    m_runFlag = true;
    m_profiler.Setup(m_script);
}

bool CJaffaVM::LoadScript(IMainSystem* mainSystem) {
    auto* ini = static_cast<IKolm0Ini*>(mainSystem->QueryInterface(mainsystem::kIID_IKolm0Ini));
    if (!ini)
        return false;
    const char* codeName = ini->GetCodeName();
    const std::string path = codeName ? codeName : "";
    if (!m_script.Load(path)) {
        return usernotice::ErrorBox(common::SJ("VXBファイル【 %s 】の解析に失敗しました").c_str(),
                                    path.c_str());
    }
    // The debug file lies beside the script under the same name: Game.vxb leads to Game.DebugA.
    const std::string debugPath = common::RemoveExtension(path) + ".DebugA";
    if (!m_debugFile.Load(debugPath)) {
        return usernotice::ErrorBox("%s", common::SJ("デバッグファイルの解析に失敗しました").c_str());
    }
    auto* version = static_cast<IGameVersion*>(mainSystem->QueryInterface(mainsystem::kIID_IGameVersion));
    if (!version)
        return false;
    version->SetVersion(m_script.GetGameVersion());
    // The code is attached only after both files have loaded and the version has been passed on,
    // so a failure before this leaves the previous code pointers in place.
    AttachCode();
    return true;
}

bool CJaffaVM::Init(IMainSystem* mainSystem, IInitMainSystem* initialiser) {
    const char* interfaceError = "MainSystemからインターフェイスの取得に失敗しました";
    if (!initialiser || !mainSystem)
        return ReportError("%s", common::SJ(interfaceError).c_str());
    m_mainSystem = mainSystem;
    // Each interface is asked for only if the one before it was found, so the single test of
    // m_openWeb at the end covers the whole chain. A new interface must be linked in the same way,
    // or its absence goes unnoticed.
    m_winMsg = static_cast<IWinMsg*>(mainSystem->QueryInterface(mainsystem::kIID_IWinMsg));
    if (m_winMsg)
        m_window = static_cast<IWindow*>(mainSystem->QueryInterface(mainsystem::kIID_IWindow));
    if (m_window)
        m_shutdown = static_cast<IShutdown*>(mainSystem->QueryInterface(mainsystem::kIID_IShutdown));
    if (m_shutdown)
        m_reset = static_cast<IReset*>(mainSystem->QueryInterface(mainsystem::kIID_IReset));
    if (m_reset)
        m_ideWnd = static_cast<IIDEWnd*>(mainSystem->QueryInterface(mainsystem::kIID_IIDEWnd));
    if (m_ideWnd)
        m_path = static_cast<IKolmxPath*>(mainSystem->QueryInterface(mainsystem::kIID_IKolmxPath));
    if (m_path)
        m_ini = static_cast<IKolm0Ini2*>(mainSystem->QueryInterface(mainsystem::kIID_IKolm0Ini2));
    if (m_ini)
        m_timer = static_cast<ITimer*>(mainSystem->QueryInterface(mainsystem::kIID_ITimer));
    if (m_timer)
        m_openWeb = static_cast<IOpenWeb*>(mainSystem->QueryInterface(mainsystem::kIID_IOpenWeb));
    if (!m_openWeb)
        return ReportError("%s", common::SJ(interfaceError).c_str());
    if (!m_compress.Init()) {
        return usernotice::ErrorBox("%s", common::SJ("メモリ圧縮ライブラリの初期化に失敗しました").c_str());
    }
    // The error dialogs use this window as their owner, so it is set before the script is loaded
    // and run.
    m_ownerWindow = m_window->GetHWND();
    if (!LoadScript(mainSystem)) {
        return usernotice::ErrorBox("%s", common::SJ("VMの初期化に失敗しました").c_str());
    }
    // The game systems are started with the script already loaded but before any of its code runs,
    // as the global constructor below is the first script code to execute.
    if (!initialiser->InitGameSystems())
        return false;
    DeleteSuspendFile();
    if (!CreateGlobalObjects())
        return false;
    if (!RunGlobalConstructor())
        return false;
    // This only sets up main's frame and instruction pointer; the script's main starts executing
    // when Run is called.
    if (!CreateMainFunc())
        return ReportError("%s", common::SJ("メイン関数のページ作成に失敗しました").c_str());
    if (FindsFile("Break.Inf")) {
        // With the debugger not running, RunDebugLoop pumps messages before the first instruction
        // until something sets the flag. Without a matching debug file the state stays running and
        // the script starts at once.
        m_debuggerRunning = false;
        if (IsDebugMode() && m_runState == RUN_STATE_RUNNING)
            m_runState = RUN_STATE_HALTED;
    }
    return true;
}

void CJaffaVM::DeleteSuspendFile() {
    const char* saveRoot = m_path->GetSavePath();
    const char* saveFolder = m_ini->GetSaveFolder();
    // A null root or folder counts as empty text. The two are joined directly, so a separator
    // between them has to come from the settings; only the end gets a backslash.
    const std::string folder =
        common::AppendBackslash(std::string(saveRoot ? saveRoot : "") + (saveFolder ? saveFolder : ""));
    const std::string path = folder + "SystemSuspend.asd";
    if (!FindsFile(path))
        return;
    // The script-side path has to be turned into a host path for std::remove; an empty result
    // means there is nothing to delete. A failed removal does not stop the start-up.
    const std::string host = platform::file::ResolvePath(path);
    if (!host.empty())
        std::remove(host.c_str());
}

void CJaffaVM::SelectGlobalPage() {
    const std::int32_t number = m_pages.GetGlobalPageNumber();
    // Any negative number becomes -1, so the member has a single value for having no global page.
    m_globalPageNumber = number >= 0 ? number : -1;
    m_current.m_global = m_pages.GetPage(m_globalPageNumber);
}

bool CJaffaVM::CreateGlobalObjects() {
    const std::int32_t number = m_pages.NewNumber();
    std::unique_ptr<CPage> page = number >= 0 ? std::make_unique<CPage>(&m_pages, PAGE_GLOBAL) : nullptr;
    if (!page) {
        return ReportError(
            "%s", common::SJ("グローバルページの作成に失敗：命令コード【 CreateGlobalObjects 】").c_str());
    }
    // The raw pointer is taken before ownership moves into m_pages; after the move the unique_ptr
    // is empty. The page is stored and selected before its members are built, so lookups by number
    // find it by then.
    CPage* global = page.get();
    m_pages.Store(number, std::move(page));
    m_pages.SetGlobalPageNumber(number);
    SelectGlobalPage();
    std::vector<CVariable> records;
    records.reserve(m_script.GetGlobals().size());
    for (const CGlobalVariable& variable : m_script.GetGlobals()) {
        records.push_back({variable.m_name, variable.m_type, variable.m_structNumber, variable.m_rank});
    }
    if (!global->InitMembers(records, m_script.GetGlobalOwnerIndex(), true))
        return false;
    // The starting values come after InitMembers because a string value is written into the page
    // that its slot already names, and a reference may name a variable initialised there.
    for (const CGlobalInit& init : m_script.GetGlobalInits()) {
        if (!ApplyGlobalInit(init))
            return false;
    }
    // This entry stays at the bottom of the call kinds. Return answers RETURN_AT_BOTTOM on meeting
    // it and pops nothing.
    if (!m_callKindStack.Push(CALL_KIND_BOTTOM))
        return false;
    return true;
}

bool CJaffaVM::ApplyGlobalInit(const CGlobalInit& init) {
    CPage* global = m_pages.GetPage(m_globalPageNumber);
    if (!global)
        return false;
    switch (init.m_type) {
        case TYPE_INT:
        case TYPE_FUNCTYPE:
        case TYPE_BOOL:
            return global->SetInt(init.m_slot, init.m_int);
        case TYPE_FLOAT: {
            // Slots hold 32-bit integers, so a float is stored by its bits: 1.0f goes in as
            // 1065353216, not as 1.
            std::int32_t bits;
            std::memcpy(&bits, &init.m_float, 4);
            return global->SetInt(init.m_slot, bits);
        }
        case TYPE_STRING: {
            std::int32_t number = -1;
            // The string page made by InitMembers is kept and only its text replaced, so the
            // number in the slot stays valid.
            CPage* text = global->GetInt(init.m_slot, number) ? m_pages.GetPage(number) : nullptr;
            return text && text->m_kind == PAGE_STRING &&
                   text->SetString(init.m_text.c_str(), init.m_text.size());
        }
        // These references take two neighbouring slots, a page number and a variable index: slot 5
        // with value 12 stores 0 in slot 5 and 12 in slot 6. The INT32_MAX test keeps the slot
        // number from overflowing when 1 is added.
        case TYPE_REF_INT:
        case TYPE_REF_FLOAT:
        case TYPE_REF_BOOL:
            // The reference names variable `value` of page 0, the global page.
            if (!global->SetInt(init.m_slot, 0) || init.m_slot == INT32_MAX ||
                !global->SetInt(init.m_slot + 1, init.m_int)) {
                return false;
            }
            // The stored reference counts as a holder of the page it names.
            if (m_pages.GetPage(0))
                m_pages.AddRef(0);
            return true;
        case TYPE_REF_STRING:
        case TYPE_REF_STRUCT:
        case TYPE_REF_ARRAY_INT:
        case TYPE_REF_ARRAY_FLOAT:
        case TYPE_REF_ARRAY_STRING:
        case TYPE_REF_ARRAY_STRUCT:
        case TYPE_REF_ARRAY_FUNCTYPE:
        case TYPE_REF_ARRAY_BOOL: {
            // These references share the page named by another global, so they need one slot and
            // one more reference on that page. A value of -1 means that no page is named and is
            // copied as it is; other negative numbers fail.
            std::int32_t named = -1;
            if (!global->GetInt(init.m_int, named))
                return false;
            if (named != -1 && (named < 0 || !m_pages.AddRef(named)))
                return false;
            return global->SetInt(init.m_slot, named);
        }
        default:
            return false;
    }
}

bool CJaffaVM::RunGlobalConstructor() {
    std::int32_t number = -1;
    // The global constructor is the function named "0". A script without one has nothing to run,
    // and that is a success.
    if (!m_script.FindFunction("0", number))
        return true;
    const CFunction* function = m_script.GetFunction(number);
    if (!function) {
        return ReportError(common::SJ("存在しない関数番号【 %d 】を取得しようとしました").c_str(), number);
    }
    std::int32_t page = -1;
    if (!m_pages.NewLocalPage(*function, page)) {
        return ReportInstructionError("CreateGlobalConstructor", "%s",
                                      common::SJ("関数ページの作成に失敗しました").c_str());
    }
    if (!PushLocalPage(page))
        return false;
    NoteCallEnter(number);
    // The special return address makes Return clear the run flag, which ends the nested run below
    // and hands control back to Init.
    if (!EnterFunction(CALL_KIND_START, kReturnEndsRun, function->m_entry))
        return false;
    RunNested();
    return true;
}

bool CJaffaVM::CreateMainFunc() {
    const std::int32_t mainNumber = m_script.GetMainFunction();
    const CFunction* function = m_script.GetFunction(mainNumber);
    if (!function) {
        return ReportError(common::SJ("存在しない関数番号%d：命令コード【 CreateMainFunc 】").c_str(),
                           mainNumber);
    }
    // Nothing has pushed arguments for main: its parameters keep the initial
    // values of their locals (0, or a new empty string or array).
    std::int32_t page = -1;
    if (!m_pages.NewLocalPage(*function, page)) {
        return ReportError("%s",
                           common::SJ("関数ページの作成に失敗：命令コード【 CreateMainFunc 】").c_str());
    }
    if (!PushLocalPage(page))
        return false;
    // The return address marks the end of main: on meeting it Return releases the globals and
    // halts the machine instead of jumping.
    return EnterFunction(CALL_KIND_START, kReturnEndsMain, function->m_entry);
}

bool CJaffaVM::FinalizeGlobals() {
    if (m_pages.GetGlobalPageNumber() == -1)
        return true;
    const bool released = m_pages.ReleaseGlobalMembers();
    // The global page may be gone after the release, so the cached number and pointer are looked
    // up again even if the release failed.
    SelectGlobalPage();
    return released;
}

// ---------------------------------------------------------------- run loops

bool CJaffaVM::Run() {
    // Each inner loop comes back when the run state changes, so pausing and resuming only switch
    // between the two. Any state other than running or halted ends the run.
    for (;;) {
        if (m_runState == RUN_STATE_RUNNING) {
            RunLoop();
        } else if (m_runState == RUN_STATE_HALTED) {
            RunDebugLoop();
        } else {
            break;
        }
    }
    m_runFlag = false;
    // Setting the stopped state also silences ReportError from here on.
    m_runState = RUN_STATE_STOPPED;
    return true;
}

void CJaffaVM::RunDebugLoop() {
    m_traceCounter = 0;
    while (m_runState == RUN_STATE_HALTED) {
        // While the debugger holds the script, only messages are handled, and one of them must set
        // m_debuggerRunning to go on. A failed pump stops the machine, so closing the program also
        // ends a paused script.
        while (!m_debuggerRunning) {
            if (!m_winMsg || !m_winMsg->PumpMessages()) {
                m_runState = RUN_STATE_STOPPED;
                return;
            }
        }
        // The counter spreads out the pumping: messages are handled once per kTracePumpInterval
        // steps, so the window still responds during a long traced run.
        if (m_traceCounter >= kTracePumpInterval) {
            m_traceCounter = 0;
            if (!m_winMsg || !m_winMsg->PumpMessages()) {
                m_runState = RUN_STATE_STOPPED;
                return;
            }
            // A pause asked for during the pump holds before the next instruction.
            if (!m_debuggerRunning)
                continue;
        }
        if (m_runFlag) {
            // Instructions and their callbacks until the pump's turn or a stop.
            RunTraced();
            continue;
        }
        // The script is over: the debugger is still called, nothing runs.
        ++m_traceCounter;
        if (IVMTraceCallback* callback = m_traceHolder.GetCallback())
            callback->Trace(GetCodeOffset());
        // In single-step mode each pass ends by holding again, so the next one waits for the
        // debugger.
        if (m_singleStep)
            m_debuggerRunning = false;
    }
}

bool CJaffaVM::JumpTo(std::int32_t address) {
    // The unsigned comparison rejects negative addresses with the same test: -1 becomes
    // 4294967295. The code size itself is rejected too, since no instruction starts there.
    if (static_cast<std::uint32_t>(address) >= m_codeSize) [[unlikely]] {
        return ReportError(common::SJ("コード領域外のアドレス【 %d 】へ移動しようとしました").c_str(),
                           address);
    }
    m_ip = m_codeBase + address;
    return true;
}

bool CJaffaVM::ReportUndefinedOpcode(unsigned opcode) {
    // The instruction pointer has already passed the two-byte opcode, so the instruction began two
    // bytes earlier: at 102 the offset is 100. If those two bytes do not both lie inside the code,
    // the address is reported, as the opcode then means nothing.
    const std::int64_t offset = (m_ip - 2) - m_codeBase;
    if (offset < 0 || static_cast<std::uint64_t>(offset) + 2 > m_codeSize) {
        return ReportError(common::SJ("コード領域外【 %lld 】の命令を実行しようとしました").c_str(),
                           static_cast<long long>(offset));
    }
    return ReportError(
        common::SJ("未定義命令コード【 %d 】が現れました\nVeltoRun.exeが最新かどうか確認してください")
            .c_str(),
        static_cast<int>(opcode));
}

bool CJaffaVM::ReportNotBuiltYet(unsigned opcode) {
    const char* name = GetOpcodeInfo(opcode).name;
    return ReportInstructionError(name ? name : "?", "%s",
                                  common::SJ("この命令はまだ組み込まれていません").c_str());
}

bool CJaffaVM::SlotError(const char* name, std::int32_t slot) {
    return ReportInstructionError(
        name, common::SJ("ページ範囲外の変数【 %d 】にアクセスしようとしました").c_str(), slot);
}

bool CJaffaVM::PopStringText(std::string& text, const char* name) {
    std::int32_t number = -1;
    if (!Pop(number, name))
        return false;
    const CPage* page = m_pages.GetPage(number);
    if (!page)
        return ReportInstructionError(name, common::SJ("関数ページの取得に失敗%d").c_str(), number);
    // The text is copied before its page is deleted, and by length, so zero bytes inside it
    // survive. The popped number was the operand's hold on the page, so the page has to be
    // released here.
    text.assign(page->GetText(), page->GetTextLength());
    if (!m_pages.DeletePage(number)) {
        return ReportInstructionError(name, "%s",
                                      common::SJ("存在しない文字列ページを削除しようとしている").c_str());
    }
    return true;
}

bool CJaffaVM::SetSlot(std::int32_t page, std::int32_t slot, std::int32_t value) {
    CPage* target = m_pages.GetPage(page);
    if (!target) {
        return ReportInstructionError("system.ResumeSave",
                                      common::SJ("ページが存在しません (Page : %d, Index : %d)").c_str(),
                                      page, slot);
    }
    // SetInt refuses a slot outside the page; the message then gives the page's slot count beside
    // the rejected index.
    if (!target->SetInt(slot, value)) {
        return ReportInstructionError(
            "system.ResumeSave",
            common::SJ("変数設定エラー\nData(Page : %d, Index : %d) = %d\nPageの最大インデックス = %d")
                .c_str(),
            page, slot, value, static_cast<std::int32_t>(target->GetSlotCount()));
    }
    return true;
}

// ---------------------------------------------------------------- operand stack

bool CJaffaVM::StackOverflow(const char* name) {
    return ReportInstructionError(name, "%s", common::SJ("オペランドスタックが溢れました").c_str());
}

bool CJaffaVM::StackUnderflow(const char* name) {
    return ReportInstructionError(name, "%s", common::SJ("オペランドスタックに値がありません").c_str());
}

// ---------------------------------------------------------------- call frames

bool CJaffaVM::SelectLocalPage() {
    std::int32_t number = -1;
    // The result of Top is ignored on purpose: on an empty stack the number keeps its -1, which
    // means the same as the bottom entry.
    m_localPageStack.Top(number);
    if (number == -1) {
        m_current.m_local = nullptr;
        return true;
    }
    m_current.m_local = m_pages.GetPage(number);
    if (!m_current.m_local)
        return ReportError(common::SJ("ローカルページ【 %d 】の取得に失敗しました").c_str(), number);
    return true;
}

bool CJaffaVM::SelectStructPage() {
    std::int32_t number = -1;
    // This stack has no bottom entry; being empty is what says that no method is running.
    if (!m_structPageStack.Top(number)) {
        m_current.m_struct = nullptr;
        return true;
    }
    m_current.m_struct = m_pages.GetPage(number);
    if (!m_current.m_struct)
        return ReportError(common::SJ("構造体ページ【 %d 】の取得に失敗しました").c_str(), number);
    return true;
}

bool CJaffaVM::PushLocalPage(std::int32_t number) {
    // With 256 entries, one of them the -1 at the bottom, at most 255 local pages fit, so runaway
    // recursion ends in this error.
    if (!m_localPageStack.Push(number)) {
        return ReportError("%s", common::SJ("関数呼び出しの深さ制限に到達しました").c_str());
    }
    return SelectLocalPage();
}

bool CJaffaVM::PopLocalPage() {
    std::int32_t number = -1;
    if (!m_localPageStack.Pop(number))
        return false;
    // The caller's page is selected first, so m_current no longer points at the finished page
    // while that is being taken down.
    if (!SelectLocalPage())
        return false;
    // The page's owner has to be read for the profiler before the page is deleted.
    const CPage* page = m_pages.GetPage(number);
    NoteCallLeave(page ? page->m_owner : -1);
    // A page with only plain slots holds nothing to release, so that step is left out for it. A
    // missing page goes to DeleteMembers, which takes its number.
    if ((!page || !page->HasOnlyPlainSlots()) && !m_pages.DeleteMembers(number))
        return false;
    return m_pages.DeletePage(number);
}

bool CJaffaVM::PushStructPage(std::int32_t number) {
    if (!m_structPageStack.Push(number)) {
        return ReportError("%s", common::SJ("関数呼び出しの深さ制限に到達しました").c_str());
    }
    // The running method holds a reference of its own, so the struct stays alive even if the
    // script drops its last variable for it meanwhile. PopStructPage gives the reference back.
    if (!m_pages.AddRef(number))
        return false;
    return SelectStructPage();
}

bool CJaffaVM::PopStructPage() {
    std::int32_t number = -1;
    if (!m_structPageStack.Top(number))
        return false;
    CPage* page = m_pages.GetPage(number);
    if (!page)
        return false;
    // The method's reference may be the last one: a count of 1 deletes the page, while a count of
    // 2 goes down to 1 and the page stays.
    if (page->m_refCount == 1) {
        if (!m_pages.DeletePage(number))
            return false;
    } else {
        --page->m_refCount;
    }
    // The number is popped only after the deletion, so the struct is still the current one while
    // its page is being deleted.
    m_structPageStack.Pop();
    return SelectStructPage();
}

bool CJaffaVM::EnterFunction(std::int32_t callKind, std::int32_t returnAddress, std::int32_t entry) {
    // Kind and return address are pushed as a pair, and Return takes both off again. Pushing only
    // one would give later returns the wrong address.
    if (!m_callKindStack.Push(callKind) || !m_returnStack.Push(returnAddress)) {
        return ReportError("%s", common::SJ("関数呼び出しの深さ制限に到達しました").c_str());
    }
    return JumpTo(entry);
}

// ---------------------------------------------------------------- calls

bool CJaffaVM::CallFunction(const CFunction& function, const std::int32_t* cells, std::int32_t count) {
    std::int32_t number = -1;
    if (!m_pages.NewLocalPage(function, number))
        return false;
    if (!PushLocalPage(number))
        return false;
    NoteCallEnter(function.m_number);
    if (function.m_paramCells > 0 && !m_current.m_local->SetArgumentCells(cells, count))
        return false;
    // The return address is the current offset, just past the call instruction. The callee is not
    // run here: the loop that executed the call goes on at its entry.
    return EnterFunction(CALL_KIND_FUNCTION, GetCodeOffset(), function.m_entry);
}

bool CJaffaVM::CallMethod(const CFunction& function, std::int32_t structPage, const std::int32_t* cells,
                          std::int32_t count) {
    std::int32_t number = -1;
    if (!m_pages.NewMethodPage(function, structPage, number))
        return false;
    if (!PushLocalPage(number))
        return false;
    NoteCallEnter(function.m_number);
    // The struct page goes on after the local page, and Return takes it off before the local page
    // because the kind is CALL_KIND_METHOD.
    if (!PushStructPage(structPage))
        return false;
    if (function.m_paramCells > 0) {
        CPage* local = m_pages.GetPage(number);
        if (!local || !local->SetArgumentCells(cells, count))
            return false;
    }
    return EnterFunction(CALL_KIND_METHOD, GetCodeOffset(), function.m_entry);
}

bool CJaffaVM::RunMethod(std::int32_t structPage, std::int32_t functionNumber, const std::int32_t* values,
                         std::int32_t count) {
    const CFunction* function = m_script.GetFunction(functionNumber);
    if (!function) {
        return ReportInstructionError(
            "RunMethod", common::SJ("関数情報の取得に失敗しました。関数番号 = %d").c_str(), functionNumber);
    }
    std::int32_t number = -1;
    if (!m_pages.NewMethodPage(*function, structPage, number)) {
        return ReportInstructionError("RunMethod", "%s",
                                      common::SJ("メソッドページの作成に失敗しました").c_str());
    }
    if (!PushLocalPage(number)) {
        return ReportInstructionError("RunMethod", "%s",
                                      common::SJ("ローカルページのプッシュに失敗しました").c_str());
    }
    NoteCallEnter(functionNumber);
    // This kind makes Return clear the run flag, so the nested run below ends with this method and
    // not with its caller. The saved offset puts the instruction pointer back where it was.
    if (!EnterFunction(CALL_KIND_RUN_METHOD, GetCodeOffset(), function->m_entry))
        return false;
    if (!PushStructPage(structPage)) {
        return ReportInstructionError("RunMethod", "%s",
                                      common::SJ("構造体ページ番号のプッシュに失敗しました").c_str());
    }
    // Without values (constructors, destructors) the parameters keep their initial values.
    if (function->m_paramCells > 0 && values && count == function->m_paramCells) {
        CPage* local = m_pages.GetPage(number);
        if (!local || !local->SetArguments(values, count)) {
            return ReportInstructionError("RunMethod", "%s", common::SJ("引数の設定に失敗しました").c_str());
        }
    }
    RunNested();
    return true;
}

// Runs a function to its end and takes its return value from the operand stack. The function may
// have fewer than two parameters; values it has no room for are left out.
bool CJaffaVM::CallFunctionForResult(std::int32_t functionNumber, std::int32_t first, std::int32_t second,
                                     std::int32_t& result) {
    const CFunction* function = m_script.GetFunction(functionNumber);
    if (!function)
        return false;
    std::int32_t number = -1;
    // The common case (sort and find compare functions): plain locals, room
    // on every call stack, a pooled page at hand. The same steps as below,
    // none of which can fail then.
    if (function->m_plainLocals && U32(function->m_entry) < m_codeSize && !m_localPageStack.IsFull() &&
        !m_callKindStack.IsFull() && !m_returnStack.IsFull()) {
        // No pooled page at hand means null, and the general path below then does the work.
        if (CPage* local = m_pages.TakePlainLocalPage(*function, number)) {
            std::int32_t* slots = local->Slots();
            if (function->m_paramCells >= 1)
                slots[0] = first;
            if (function->m_paramCells >= 2)
                slots[1] = second;
            m_localPageStack.Push(number);
            m_current.m_local = local;
            NoteCallEnter(functionNumber);
            m_callKindStack.Push(CALL_KIND_FOR_RESULT);
            m_returnStack.Push(GetCodeOffset());
            m_ip = m_codeBase + function->m_entry;
            RunNested();
            // After a halt the top of the operand stack need not be a result, so nothing is
            // popped.
            if (m_halted)
                return false;
            return Pop(result, "CallFunctionForResult");
        }
    }
    if (!m_pages.NewLocalPage(*function, number))
        return false;
    // SetArguments gets the values in reverse parameter order, and the offset drops the unused
    // front. With first 10 and second 20 the array is {20, 10}: two parameters take both, one
    // parameter takes only the 10, as in the fast path above.
    const std::int32_t values[2] = {second, first};
    const std::int32_t count = std::min<std::int32_t>(function->m_paramCells, 2);
    CPage* local = m_pages.GetPage(number);
    if (count > 0 && (!local || !local->SetArguments(values + (2 - count), count)))
        return false;
    if (!PushLocalPage(number))
        return false;
    NoteCallEnter(functionNumber);
    if (!EnterFunction(CALL_KIND_FOR_RESULT, GetCodeOffset(), function->m_entry))
        return false;
    RunNested();
    // A callee that halted leaves no result; its own error has been shown.
    if (m_halted)
        return false;
    return Pop(result, "CallFunctionForResult");
}

// Undoes one call in the reverse order of its making: the struct page if the kind has one, the
// kind, the local page and last the return address. The kind is only read at first, so the bottom
// entry stays in place.
int CJaffaVM::Return(bool stopAtBottom) {
    std::int32_t kind = 0;
    if (!m_callKindStack.Top(kind)) {
        ReportError("%s", common::SJ("状態が枯渇：命令コード【 RETURN 】").c_str());
        return RETURN_FAILED;
    }
    switch (kind) {
        case CALL_KIND_BOTTOM:
            return RETURN_AT_BOTTOM;
        case CALL_KIND_METHOD:
            PopStructPage();
            break;
        case CALL_KIND_RUN_METHOD:
            PopStructPage();
            // Clearing the flag ends the nested loop that RunMethod started; the outer loop
            // carries on from the restored address.
            m_runFlag = false;
            break;
        case CALL_KIND_FOR_RESULT:
            m_runFlag = false;
            break;
        default:
            break;
    }
    m_callKindStack.Pop();
    if (!PopLocalPage()) {
        ReportInstructionError("RETURN", "%s",
                               common::SJ("ローカルページのポップと解放に失敗しました").c_str());
        return RETURN_FAILED;
    }
    std::int32_t top = -1;
    if (!m_localPageStack.Top(top)) {
        ReportError("%s", common::SJ("ローカルページの取得に失敗：命令コード【 RETURN 】").c_str());
        return RETURN_FAILED;
    }
    // No caller is left once the top is -1. A caller that asked to stop here gets its answer
    // before the return address is taken off, so that address stays on its stack.
    if (top < 0 && stopAtBottom)
        return RETURN_AT_BOTTOM;
    std::int32_t address = 0;
    if (!m_returnStack.Pop(address)) {
        ReportError("%s", common::SJ("命令コード【 RETURN 】でIP_Popを実行できません").c_str());
        return RETURN_FAILED;
    }
    if (address == kReturnEndsRun) {
        m_runFlag = false;
        return RETURN_DONE;
    }
    if (address == kReturnEndsMain) {
        std::int32_t dropped = 0;
        m_stack.Pop(dropped);  // main's return value, when it left one
        // The globals are released before the closing message, because that message halts the
        // machine.
        FinalizeGlobals();
        ReportError("%s", common::SJ("main関数の処理が終わりました").c_str());
        return RETURN_DONE;
    }
    // A call made by the last instruction of the code returns to the code's end.
    if (static_cast<std::uint32_t>(address) > m_codeSize) {
        JumpTo(address);
        return RETURN_FAILED;
    }
    m_ip = m_codeBase + address;
    return RETURN_DONE;
}

// ---------------------------------------------------------------- the single machine

bool CreateVM(platform::InstanceHandle instance) {
    // The old machine is given up before the new one is made, so the two do not hold their pages
    // at the same time.
    if (g_vm)
        g_vm->Release();
    g_vm = new CJaffaVM(instance);
    SetLibraryMachine(&g_singleMachine);
    return true;
}

CJaffaVM* GetVM() {
    return g_vm;
}

void DestroyVM() {
    // Release gives up only this pointer's reference: a machine with other holders lives on, but
    // GetVM no longer finds it.
    if (g_vm)
        g_vm->Release();
    g_vm = nullptr;
    // The library then has no machine, so it does not reach g_vm while that is null.
    SetLibraryMachine(nullptr);
}

}  // namespace kolm3vm
