/*
 * Carries out the script's system calls. ExecCallSys reads the call number from the code, looks it
 * up in kSystemCalls and runs the function found there. That function pops its arguments from the
 * machine's stack, does its work through the services the machine hands out, and pushes a result
 * if the call has one. A failed pop or push makes it return false, while an ordinary refusal, such
 * as a file that does not exist, is a pushed 0. The calls that work on saves share GetSaveFolder
 * for their location.
 */
#include "script_vm/instructions/system_call_instructions.h"

#include <array>
#include <chrono>
#include <thread>
#include <vector>

#include "foundation/debug_printf.h"
#include "foundation/files/file_functions.h"
#include "foundation/files/find_file.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "script_vm/dialogs/vm_error_dialog.h"
#include "script_vm/saves/global_loader.h"
#include "script_vm/saves/global_saver.h"
#include "script_vm/machine/jaffa_vm.h"
#include "script_vm/saves/resume.h"
#include "script_vm/saves/resume_save.h"

namespace kolm3vm {

namespace {

using SystemCall = bool (*)(CJaffaVM& vm);

// The length goes along with the pointer, so a zero byte inside the text does not end the copy.
std::string TextOf(const CPage& page) {
    return std::string(page.GetText(), page.GetTextLength());
}

// The text is handed on as a C string and therefore ends at its first zero byte. If no page can be
// made, the error is reported and nothing is pushed.
bool PushNewString(CJaffaVM& vm, const std::string& text, const char* name) {
    std::int32_t number = -1;
    if (!vm.GetPageManager().NewStringPageFrom(text.c_str(), number))
        return vm.ReportError(common::SJ("文字列ページの生成に失敗：命令コード【 %s 】").c_str(), name);
    return vm.Push(number, name);
}

// A string argument that the call hands back as its result: its page is not
// released.
const CPage* PeekStringArgument(CJaffaVM& vm, std::int32_t number, const char* name) {
    const CPage* page = vm.GetPageManager().GetPage(number);
    if (!page)
        vm.ReportError(common::SJ("ページの取得に失敗１:%d：命令コード【 %s 】").c_str(), number, name);
    return page;
}

// The calls that hand their string argument back as their result: use gets
// the text (unless looked is false: the page is then not looked at) and the
// page number is pushed again.
template <typename Use>
bool PassStringArgument(CJaffaVM& vm, const char* name, bool looked, Use use) {
    // The same number leaves the stack and returns to it, so the script keeps its string page and
    // the stack depth is unchanged.
    std::int32_t number = -1;
    if (!vm.Pop(number, name))
        return false;
    if (looked) {
        const CPage* page = PeekStringArgument(vm, number, name);
        if (!page)
            return false;
        // The callback works on a copy of the text, not on the page's own buffer.
        use(TextOf(*page));
    }
    return vm.Push(number, name);
}

// The count of a group save or load goes to a script variable by reference.
bool StoreCount(CJaffaVM& vm, const char* name, std::int32_t page, std::int32_t index, std::int32_t count) {
    if (vm.GetPageManager().SetSlot(page, index, count))
        return true;
    return vm.ReportInstructionError(
        name, common::SJ("Page = %d, Index = %dへの値書き込みに失敗しました").c_str(), page, index);
}

// The index lies above the page on the stack, so it is popped first: a reference pushed as 12, 3
// gives page 12, index 3. If the first pop fails, the second is not tried.
bool PopReference(CJaffaVM& vm, std::int32_t& page, std::int32_t& index, const char* name) {
    return vm.Pop(index, name) && vm.Pop(page, name);
}

// The script's argument is popped to keep the stack balanced and then ignored. The machine is
// halted even when there is no shutdown service.
bool CallExit(CJaffaVM& vm) {
    std::int32_t unused = 0;
    if (!vm.Pop(unused, "system.Exit"))
        return false;
    if (IShutdown* shutdown = vm.GetShutdown())
        shutdown->Shutdown();
    vm.Halt();
    return true;
}

// In debug mode a running machine is halted before the reset service is called; a machine in
// another state keeps it. The call takes no argument and pushes no result.
bool CallReset(CJaffaVM& vm) {
    vm.SetDebuggerRunning(false);
    if (vm.IsDebugMode() && vm.GetRunState() == RUN_STATE_RUNNING)
        vm.SetRunState(RUN_STATE_HALTED);
    if (IReset* reset = vm.GetReset())
        reset->Reset();
    return true;
}

// Outside debug mode the text is not even read; the page number just goes off the stack and back.
// The fixed "%s" format prints percent signs in the script's text as they stand.
bool CallOutput(CJaffaVM& vm) {
    return PassStringArgument(vm, "system.Output", vm.IsDebugMode(),
                              [](const std::string& text) { common::DebugPrintf("%s", text.c_str()); });
}

bool CallMsgBox(CJaffaVM& vm) {
    return PassStringArgument(vm, "system.MsgBox", true,
                              [](const std::string& text) { usernotice::ErrorBox("%s", text.c_str()); });
}

// Gives the script two answers: the referenced variable tells whether the save worked (1 or 0),
// and the pushed value tells how this point was reached. A run that has just called it gets 1; a
// run restored from the save gets the 0 pushed by CallResumeLoad. A failed save therefore still
// pushes 1, with 0 in the variable.
bool CallResumeSave(CJaffaVM& vm) {
    const char* name = "system.ResumeSave";
    std::int32_t page = -1;
    std::int32_t index = -1;
    std::string file;
    std::string key;
    if (!PopReference(vm, page, index, name) || !vm.PopStringText(file, name) || !vm.PopStringText(key, name))
        return false;
    // The state is captured here, with the arguments taken and before the
    // result is pushed: a later load continues from this point with 0.
    const bool saved = SaveResume(vm, GetSaveFolder(vm, true), key, file);
    // Written after the capture, so the saved state still holds the variable's earlier value.
    if (!vm.SetSlot(page, index, saved ? 1 : 0))
        return false;
    return vm.Push(1, name);
}

// This call has no result of its own. On success the 0 goes onto the restored stack, as the result
// of the ResumeSave that made the file. After a checksum mismatch the script goes on behind this
// call with nothing pushed, and other failures are reported as errors.
bool CallResumeLoad(CJaffaVM& vm) {
    const char* name = "system.ResumeLoad";
    std::string file;
    std::string key;
    if (!vm.PopStringText(file, name) || !vm.PopStringText(key, name))
        return false;
    CResume result;
    if (LoadResume(vm, GetSaveFolder(vm, false), key, file, result)) {
        if (!vm.Push(0, name))
            return false;
        vm.GetPageManager().RebuildFreeNumbers();
        return true;
    }
    // A failed load has changed nothing; only a checksum mismatch may be
    // passed over.
    if (result.m_checksumFlag) {
        // The debug form of the message also names the function given in m_checksumText.
        if (vm.IsDebugMode()) {
            vm.AskToContinue(
                common::SJ("セーブファイル【 %s 】\nの【 %s 】関数CRCが一致していないのでロードできません")
                    .c_str(),
                file.c_str(), result.m_checksumText.c_str());
        } else {
            vm.AskToContinue(
                common::SJ("セーブファイル【 %s 】\nの関数CRCが一致していないのでロードできません").c_str(),
                file.c_str());
        }
        return true;
    }
    return vm.ReportError(
        common::SJ("セーブファイル【 %s 】のロードに失敗しました\nプログラムを停止します").c_str(),
        file.c_str());
}

bool CallExistFile(CJaffaVM& vm) {
    const char* name = "system.ExistFile";
    std::string file;
    if (!vm.PopStringText(file, name))
        return false;
    filesystem::CFindFile find;
    std::string found;
    // The directory test is made only after a hit, and a directory counts as no file, so its name
    // gives 0.
    const bool exists = find.FindFirst(file, found) && !find.IsDirectory();
    find.Close();
    return vm.Push(exists ? 1 : 0, name);
}

// An address that IsWebAddress refuses is dropped without an error and the script goes on. No
// result is pushed in either case.
bool CallOpenWeb(CJaffaVM& vm) {
    std::string address;
    if (!vm.PopStringText(address, "system.OpenWeb"))
        return false;
    IOpenWeb* opener = vm.GetOpenWeb();
    if (opener && IsWebAddress(address))
        opener->OpenURL(address.c_str());
    return true;
}

// Asking for the name also creates the folder if it is missing, so the script can use the path at
// once.
bool CallGetSaveFolderName(CJaffaVM& vm) {
    return PushNewString(vm, GetSaveFolder(vm, true), "system.GetSaveFolderName");
}

// The time is cut to the 32 bits of a script integer; without a timer the script gets 0.
bool CallGetTime(CJaffaVM& vm) {
    ITimer* timer = vm.GetTimer();
    return vm.Push(timer ? static_cast<std::int32_t>(timer->GetTime()) : 0, "system.GetTime");
}

bool CallGetGameName(CJaffaVM& vm) {
    const char* gameName = vm.GetIni() ? vm.GetIni()->GetGameName() : nullptr;
    return PushNewString(vm, gameName ? gameName : "", "system.GetGameName");
}

// The code offset and the message together identify an error the user chose to skip, so both go
// into the check and into the stored entry. A dialog result of 0 halts the machine; the skip flag
// is looked at only for other results. The message's page number is pushed back in all these
// cases, even after a halt.
bool CallError(CJaffaVM& vm) {
    return PassStringArgument(vm, "system.Error", true, [&](const std::string& message) {
        const std::int32_t offset = vm.GetCodeOffset();
        if (vm.IsErrorSkipped(offset, message))
            return;
        usernotice::CVMErrorDialog dialog(message, vm.CollectCallStackNames(), true);
        if (dialog.DoModal(vm.GetOwnerWindow()) == 0)
            vm.Halt();
        else if (dialog.GetSkipFlag())
            vm.AddSkippedError(offset, message);
    });
}

// Looks without creating the folder, so a mere question leaves the disk unchanged.
bool CallExistSaveFile(CJaffaVM& vm) {
    const char* name = "system.ExistSaveFile";
    std::string file;
    if (!vm.PopStringText(file, name))
        return false;
    const bool exists = vm.GetResumeManager().Exists(GetSaveFolder(vm, false), file);
    return vm.Push(exists ? 1 : 0, name);
}

bool CallIsDebugMode(CJaffaVM& vm) {
    return vm.Push(vm.IsDebugMode() ? 1 : 0, "system.IsDebugMode");
}

bool CallMsgBoxOkCancel(CJaffaVM& vm) {
    const char* name = "system.MsgBoxOkCancel";
    std::string text;
    if (!vm.PopStringText(text, name))
        return false;
    // Only the answer 1 counts as agreement; other values become 0.
    return vm.Push(usernotice::OkCancelBox("%s", text.c_str()) == 1 ? 1 : 0, name);
}

// The function of call frame `depth`, frames counted from the outermost
// active call; the bottom entry of the local-page stack is no call.
std::string FunctionOfFrame(CJaffaVM& vm, std::int32_t depth) {
    const CIntStack& locals = vm.GetLocalPageStack();
    // A negative bottom entry is passed over. With entries -1, 7, 9, first is 1: depth 0 gives
    // page 7, depth 1 gives page 9, and depth 2 gives an empty name. first is 1 only when there is
    // an entry, so the subtraction below cannot wrap around.
    const std::size_t first = locals.GetCount() > 0 && locals.At(0) < 0 ? 1 : 0;
    // The sign is tested before the cast, since a negative depth would turn into a huge unsigned
    // value.
    if (depth < 0 || static_cast<std::size_t>(depth) >= locals.GetCount() - first)
        return std::string();
    const CPage* page = vm.GetPageManager().GetPage(locals.At(first + static_cast<std::size_t>(depth)));
    // The owner field of a local page serves as the function's number. If the page or the function
    // is not found, the name is empty.
    const CFunction* function = page ? vm.GetScript().GetFunction(page->m_owner) : nullptr;
    return function ? function->m_name : std::string();
}

// A depth outside the active calls is no error: the script receives an empty string.
bool CallGetFuncStackName(CJaffaVM& vm) {
    const char* name = "system.GetFuncStackName";
    std::int32_t depth = 0;
    if (!vm.Pop(depth, name))
        return false;
    return PushNewString(vm, FunctionOfFrame(vm, depth), name);
}

bool CallPumpMessages(CJaffaVM& vm) {
    IWinMsg* messages = vm.GetWinMsg();
    // The program is closing or resetting: the run ends after this instruction.
    if (!messages || !messages->PumpMessages()) {
        // Stopping this way is not a failure, so the call still returns true. A missing message
        // service is treated like a request to close.
        vm.SetRunState(RUN_STATE_STOPPED);
        return true;
    }
    if (vm.IsDebugMode())
        vm.CheckProfilerHotKeys(AreProfilerHotKeysDown(vm.GetProfilerHotKeyInput()));
    return true;
}

bool CallSleep(CJaffaVM& vm) {
    std::int32_t milliseconds = 0;
    if (!vm.Pop(milliseconds, "system.Sleep"))
        return false;
    // Zero and negative times do not wait. A positive one blocks the calling thread, and no
    // messages are pumped here meanwhile.
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return true;
}

// The texts of an array of strings, in element order; none when unallocated.
bool CollectTexts(CJaffaVM& vm, std::int32_t array, std::vector<std::string>& texts) {
    // Stops at the first element that is not a string page; texts gathered before it stay in the
    // vector, so the caller must not use them after a false return.
    CPageManager& pages = vm.GetPageManager();
    const CPage* page = pages.GetPage(array);
    if (!page || page->m_kind != PAGE_ARRAY)
        return false;
    for (std::int32_t i = 0; i < page->GetCount(); ++i) {
        std::int32_t element = -1;
        page->GetInt(i, element);
        const CPage* text = pages.GetPage(element);
        if (!text || text->m_kind != PAGE_STRING)
            return false;
        texts.push_back(TextOf(*text));
    }
    return true;
}

// Replaces the array's content: the old elements are freed first, then a one-dimensional array of
// the new size is allocated and filled. With no texts it stays freed. A failure partway leaves the
// array changed.
bool FillTexts(CJaffaVM& vm, std::int32_t array, const std::vector<std::string>& texts) {
    CPageManager& pages = vm.GetPageManager();
    CPage* page = pages.GetPage(array);
    if (!page || page->m_kind != PAGE_ARRAY || !page->Free())
        return false;
    if (texts.empty())
        return true;
    const auto count = static_cast<std::int32_t>(texts.size());
    // The page is looked up again after Free, and again for each element, so that no page pointer
    // is kept across calls that may change the pages.
    page = pages.GetPage(array);
    if (!page || !page->Alloc(1, &count, false))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t element = -1;
        page = pages.GetPage(array);
        CPage* text = page && page->GetInt(i, element) ? pages.GetPage(element) : nullptr;
        const std::string& value = texts[static_cast<std::size_t>(i)];
        if (!text || text->m_kind != PAGE_STRING || !text->SetString(value.data(), value.size()))
            return false;
    }
    return true;
}

// The comments of a resume save: written from an array of strings, or read
// into it (emptied when there are none).
bool CommentCall(CJaffaVM& vm, bool write) {
    const char* name = write ? "system.ResumeWriteComment" : "system.ResumeReadComment";
    const char* failed =
        write ? "system.ResumeWriteCommentに失敗しました" : "system.ResumeReadCommentに失敗しました";
    // Failed pops, a wrong kind of array and a failed fill share this report. A save file that
    // cannot be read or written is not reported here; it gives a pushed 0.
    auto fail = [&] { return vm.ReportError("%s", common::SJ(failed).c_str()); };
    std::int32_t array = -1;
    std::string file;
    std::string key;
    if (!vm.Pop(array, name) || !vm.PopStringText(file, name) || !vm.PopStringText(key, name))
        return fail();
    const std::string folder = GetSaveFolder(vm, true);
    std::vector<std::string> texts;
    bool done = false;
    if (write) {
        if (!CollectTexts(vm, array, texts))
            return fail();
        done = WriteResumeComments(vm.GetResumeManager(), folder, key, file, texts);
    } else {
        // Here the file comes before the key, while the write above passes the key first. Both are
        // strings, so the compiler would not notice a swap.
        done = ReadResumeComments(vm.GetResumeManager(), folder, file, key, texts);
        // After a failed read the array is emptied as well, so the script does not mistake old
        // contents for comments.
        if (!FillTexts(vm, array, done ? texts : std::vector<std::string>()))
            return fail();
    }
    return vm.Push(done ? 1 : 0, name);
}

bool CallResumeWriteComment(CJaffaVM& vm) {
    return CommentCall(vm, true);
}

bool CallResumeReadComment(CJaffaVM& vm) {
    return CommentCall(vm, false);
}

// Saving and loading share the argument order, the path check and the two results: the count goes
// to the referenced variable, success onto the stack.
bool GroupCall(CJaffaVM& vm, bool save) {
    const char* name = save ? "system.GroupSave" : "system.GroupLoad";
    std::int32_t page = -1;
    std::int32_t index = -1;
    std::string group;
    std::string file;
    std::string key;
    if (!PopReference(vm, page, index, name) || !vm.PopStringText(group, name) ||
        !vm.PopStringText(file, name) || !vm.PopStringText(key, name)) {
        return false;
    }
    std::int32_t count = 0;
    bool done = false;
    // A save without a group name does nothing and answers 0 with a count of 0; a load goes ahead
    // even with an empty name.
    if (!save || !group.empty()) {
        std::string path;
        // The file name must lead to a place inside the save folder; otherwise nothing is read or
        // written and the answer stays 0. The folder is created only for a save.
        if (filesystem::JoinInsideFolder(GetSaveFolder(vm, save), file, path)) {
            if (save) {
                CGlobalSaver saver(&vm.GetCompressor());
                saver.SetGroupName(group);
                saver.SetGroupFilter(true);
                done = saver.Save(path, vm.GetPageManager(), key, count, vm.GetScript());
            } else {
                CGlobalLoader loader(&vm.GetCompressor());
                loader.SetGroupName(group);
                done = loader.Load(key, path, count, vm.GetScript(), vm.GetPageManager());
            }
        }
    }
    // The count is stored after failures too, so the variable does not keep a value from an
    // earlier call.
    if (!StoreCount(vm, name, page, index, count))
        return false;
    return vm.Push(done ? 1 : 0, name);
}

bool CallGroupSave(CJaffaVM& vm) {
    return GroupCall(vm, true);
}

bool CallGroupLoad(CJaffaVM& vm) {
    return GroupCall(vm, false);
}

bool CallDeleteSaveFile(CJaffaVM& vm) {
    const char* name = "system.DeleteSaveFile";
    std::string file;
    if (!vm.PopStringText(file, name))
        return false;
    const bool deleted = vm.GetResumeManager().Delete(GetSaveFolder(vm, false), file);
    return vm.Push(deleted ? 1 : 0, name);
}

bool CallExistFunc(CJaffaVM& vm) {
    const char* name = "system.ExistFunc";
    std::string function;
    if (!vm.PopStringText(function, name))
        return false;
    // An index of -1 means that the script has no function of this name.
    return vm.Push(vm.GetScript().GetFuncList().GetIndex(function.c_str()) != -1 ? 1 : 0, name);
}

bool CallCopySaveFile(CJaffaVM& vm) {
    const char* name = "system.CopySaveFile";
    std::string source;
    std::string destination;
    if (!vm.PopStringText(source, name) || !vm.PopStringText(destination, name))
        return false;
    // The source is popped first, but Copy takes the destination first; both are strings, so a
    // swap would compile.
    const bool copied = vm.GetResumeManager().Copy(GetSaveFolder(vm, false), destination, source);
    return vm.Push(copied ? 1 : 0, name);
}

// The position in this table is the call number used in script code, so entries must not be moved:
// Exit is 0, Reset is 5 and CopySaveFile is 28. The null entries hold numbers 1 to 4 in place, and
// ExecCallSys reports these as not implemented. Positions left over at the end would also be null,
// while more entries than kSystemCallCount would not compile.
constexpr std::array<SystemCall, kSystemCallCount> kSystemCalls = {
    &CallExit,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    &CallReset,
    &CallOutput,
    &CallMsgBox,
    &CallResumeSave,
    &CallResumeLoad,
    &CallExistFile,
    &CallOpenWeb,
    &CallGetSaveFolderName,
    &CallGetTime,
    &CallGetGameName,
    &CallError,
    &CallExistSaveFile,
    &CallIsDebugMode,
    &CallMsgBoxOkCancel,
    &CallGetFuncStackName,
    &CallPumpMessages,
    &CallSleep,
    &CallResumeWriteComment,
    &CallResumeReadComment,
    &CallGroupSave,
    &CallGroupLoad,
    &CallDeleteSaveFile,
    &CallExistFunc,
    &CallCopySaveFile,
};

}  // namespace

// The two parts are joined without adding a separator, so the root has to bring its own: "a/" and
// "b" give "a/b". A missing part counts as empty, and an empty path is never created.
std::string GetSaveFolder(CJaffaVM& vm, bool create) {
    const char* root = vm.GetPath() ? vm.GetPath()->GetSavePath() : nullptr;
    const char* folder = vm.GetIni() ? vm.GetIni()->GetSaveFolder() : nullptr;
    const std::string path = std::string(root ? root : "") + (folder ? folder : "");
    if (create && !path.empty() && !filesystem::FolderExists(path))
        filesystem::CreateFolder(path);
    return path;
}

bool IsWebAddress(const std::string& address) {
    auto startsWith = [&](const char* prefix) {
        const std::size_t length = std::char_traits<char>::length(prefix);
        if (address.size() < length)
            return false;
        for (std::size_t i = 0; i < length; ++i) {
            char c = address[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i])
                return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// The range is tested before the table is indexed, and a null entry is refused before it could be
// called. The called function's result becomes the result of the instruction.
bool ExecCallSys(CJaffaVM& vm) {
    const std::int32_t number = vm.ReadOperand();
    if (number < 0 || number >= kSystemCallCount || !kSystemCalls[static_cast<std::size_t>(number)])
        return vm.ReportError(common::SJ("【 CALLSYS 】\n番号%dは実装されてません").c_str(), number);
    return kSystemCalls[static_cast<std::size_t>(number)](vm);
}

}  // namespace kolm3vm
