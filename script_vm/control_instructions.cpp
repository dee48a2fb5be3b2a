/*
 * Carries out the script's switches, scenario jumps, message calls and character access, and the
 * markers that report execution running into places it must not reach. A handler takes its
 * operands from the code and its values from the operand stack, then moves execution with JumpTo
 * or enters a function with CallFunction. A scenario jump has two halves: ExecScenarioJump reads
 * the target's name and unwinds the active calls, then CallScenarioFunction starts the target with
 * the arguments still waiting on the operand stack.
 */
#include "script_vm/control_instructions.h"

#include <cstring>
#include <string>

#include "foundation/text/sjis_literal.h"
#include "script_vm/jaffa_vm.h"
#include "script_vm/page.h"
#include "script_vm/page_manager.h"

namespace kolm3vm {

namespace {

const char* Text(const char* utf8) {
    return common::SJ(utf8).c_str();
}

bool Error(CJaffaVM& vm, const char* utf8) {
    return vm.ReportError("%s", Text(utf8));
}

}  // namespace

// The scenario function becomes what main was: its return address is the
// single -1 left on the return-address stack, so its RETURN ends the script
// as main's does.
bool CJaffaVM::CallScenarioFunction(const std::string& name) {
    m_returnStack.Clear();
    m_returnStack.Push(kReturnEndsMain);
    std::int32_t number = -1;
    if (!m_script.FindFunction(name, number))
        return ReportError(Text("関数【 %s 】は存在しません"), name.c_str());
    const CFunction* function = m_script.GetFunction(number);
    if (!function)
        return ReportError(Text("関数【 %s 】の情報取得に失敗しました"), name.c_str());
    // An ordinary function may not be the target of a jump; m_scenario must be exactly 1.
    if (function->m_scenario != 1)
        return ReportError(Text("関数【 %s 】はシナリオ関数ではないのでジャンプできません"), name.c_str());
    const auto count = static_cast<std::size_t>(function->m_paramCells);
    const std::int32_t* popped = PopCells(count, "CallScenarioFunction");
    if (!popped)
        return false;
    // The arguments are copied out of the operand stack before the new local page is set up, so
    // later use of the stack cannot change them.
    std::int32_t cells[CJabFile::kMaxParamCells];
    if (count > 0)
        std::memcpy(cells, popped, count * sizeof(std::int32_t));
    std::int32_t page = -1;
    // Each step runs only if the ones before it succeeded. The new page has to be pushed before
    // the arguments are stored, because they are written through m_localPage.
    bool called = m_pages.NewLocalPage(*function, page) && PushLocalPage(page);
    if (called)
        NoteCallEnter(number);
    // With no parameters the cells buffer was never filled, so SetArgumentCells is skipped. JumpTo
    // comes last, when the local page and the call kind are already in place.
    called = called && (count == 0 || m_localPage->SetArgumentCells(cells, function->m_paramCells)) &&
             m_callKindStack.Push(CALL_KIND_FUNCTION) && JumpTo(function->m_entry);
    if (!called)
        return ReportInstructionError("CallScenarioFunction", "%s", Text("関数呼び出しに失敗しました"));
    return true;
}

bool ExecSwitch(CJaffaVM& vm) {
    const std::int32_t number = vm.ReadOperand();
    std::int32_t value = 0;
    if (!vm.Pop(value, "CMD_SWITCH"))
        return false;
    const CSwitchTable* table = vm.GetScript().GetSwitch(number);
    if (!table)
        return Error(vm, "無効なswitchテーブルです。命令コード【 CMD_SWITCH 】");
    // For a table of another kind the value has been popped and execution goes on with the next
    // instruction.
    if (table->m_kind != SWITCH_INT)
        return true;
    auto it = table->m_intCases.find(value);
    if (it != table->m_intCases.end())
        return vm.JumpTo(it->second);
    // A default of -1 means there is none. With cases 1 and 2 and no default, the value 3 makes no
    // jump and execution goes on after the switch.
    return table->m_default == -1 || vm.JumpTo(table->m_default);
}

bool ExecStringSwitch(CJaffaVM& vm) {
    const std::int32_t number = vm.ReadOperand();
    std::int32_t text = -1;
    if (!vm.Pop(text, "CMD_STRSWITCH"))
        return false;
    const CJabFile& script = vm.GetScript();
    const CSwitchTable* table = script.GetSwitch(number);
    if (!table)
        return Error(vm, "無効なswitchテーブルです。命令コード【 CMD_STRSWITCH 】");
    CPageManager& pages = vm.GetPageManager();
    const CPage* page = pages.GetPage(text);
    if (!page)
        return Error(vm, "ページの取得に失敗：命令コード【 CMD_STRSWITCH】");
    std::int32_t address = -1;
    // The text is built from its stored length, so it does not end at an embedded zero byte. When
    // the lookup finds no address, execution simply goes on with the next instruction.
    if (script.FindStringCase(*table, std::string(page->GetText(), page->GetTextLength()), address) &&
        !vm.JumpTo(address)) {
        return false;
    }
    // The instruction consumes its string, so the page is deleted whether or not a case matched.
    if (!pages.DeletePage(text))
        return Error(vm, "存在しない文字列ページを削除しようとしている：命令コード【 STRSWITCH 】");
    return true;
}

bool ExecScenarioJump(CJaffaVM& vm) {
    std::int32_t text = -1;
    if (!vm.Pop(text, "CMD_SJUMP"))
        return false;
    CPageManager& pages = vm.GetPageManager();
    const CPage* page = pages.GetPage(text);
    if (!page)
        return Error(vm, "ページの取得に失敗１：命令コード【 CMD_SJUMP 】");
    // The name is copied because its page is deleted next, while the name is needed until after
    // the unwinding.
    const std::string name(page->GetText(), page->GetTextLength());
    if (!pages.DeletePage(text))
        return Error(vm, "存在しない文字列ページを削除しようとしている：命令コード【 CMD_SJUMP 】");
    // Unwind every active call; the arguments stay on the operand stack.
    for (;;) {
        // Each pass leaves one call. RETURN_AT_BOTTOM is the normal way out of the loop, and only
        // then may the scenario function be started.
        const int result = vm.Return(true);
        if (result == RETURN_AT_BOTTOM)
            break;
        if (result == RETURN_FAILED)
            return false;
    }
    return vm.CallScenarioFunction(name);
}

bool ExecCallJump(CJaffaVM& vm) {
    const std::int32_t number = vm.GetScript().GetScenarioJumpFunction();
    if (number < 0)
        return true;
    std::int32_t value = 0;
    if (!vm.Pop(value, "CALLJUMP"))
        return false;
    const CFunction* function = vm.GetScript().GetFunction(number);
    if (!function)
        return vm.ReportError(Text("存在しない関数番号%d：命令コード【 ONJUMP 】"), number);
    // Exactly one cell is passed to the function, so one with another parameter count is not
    // called. The value has been popped by then.
    if (function->m_paramCells != 1)
        return true;
    if (!vm.CallFunction(*function, &value, 1))
        return vm.ReportInstructionError("CALLJUMP", "%s", Text("関数の呼び出しに失敗しました"));
    return true;
}

bool ExecMessage(CJaffaVM& vm) {
    const std::int32_t message = vm.ReadOperand();
    const CJabFile& script = vm.GetScript();
    const std::int32_t number = script.GetMessageFunction();
    if (number < 0)
        return true;
    const CFunction* function = script.GetFunction(number);
    if (!function)
        return vm.ReportError(Text("存在しない関数番号%d：命令コード【 CallMessage 】"), number);
    // Only a function of the three parameters is called; for any other the text
    // page would have no owner, so it is not made.
    if (function->m_paramCells != 3)
        return true;
    std::int32_t text = -1;
    if (!vm.GetPageManager().NewStringPageFrom(script.GetMessage(message).c_str(), text))
        return Error(vm, "文字列ページの生成に失敗：命令コード【 CallMessage 】");
    // The function receives the message number, the total message count and the page with the
    // text, in that order.
    const std::int32_t cells[3] = {message, script.GetMessageCount(), text};
    if (!vm.CallFunction(*function, cells, 3))
        return vm.ReportInstructionError("MSG", "%s", Text("関数の呼び出しに失敗しました"));
    return true;
}

// Execution that arrives at a function's marker has run into its body without a call, which is
// reported by the function's name. A number that names no function is passed over silently.
bool ExecFunctionMarker(CJaffaVM& vm) {
    const CFunction* function = vm.GetScript().GetFunction(vm.ReadOperand());
    if (!function)
        return true;
    return vm.ReportError(Text("%s関数の中に処理が突入しました。"), function->m_name.c_str());
}

// Reports that execution ran to the end of a function instead of leaving it earlier.
bool ExecEndFunctionMarker(CJaffaVM& vm) {
    const CFunction* function = vm.GetScript().GetFunction(vm.ReadOperand());
    if (!function)
        return true;
    return vm.ReportError(Text("【 %s 】関数の終端に到達しました"), function->m_name.c_str());
}

bool ExecEndOfFileMarker(CJaffaVM& vm) {
    // As with the function markers, an unknown file number is ignored and only a known file is
    // reported.
    std::string name;
    if (!vm.GetScript().GetFileName(vm.ReadOperand(), name))
        return true;
    return vm.ReportError(Text("%sファイルの終端に処理が到達しました"), name.c_str());
}

namespace {

// The string page a character instruction works on; a page of another kind
// holds no text to index.
CPage* CharPage(CJaffaVM& vm, std::int32_t number, const char* error) {
    CPage* page = vm.GetPageManager().GetPage(number);
    if (!page || page->m_kind != PAGE_STRING) {
        Error(vm, error);
        return nullptr;
    }
    return page;
}

}  // namespace

bool ExecCharRef(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(2, "C_REF");
    if (!cells)
        return false;
    // The popped cells are the page number and then the index.
    const std::int32_t index = cells[1];
    const CPage* page = CharPage(vm, cells[0], "ページエラー：命令コード【 C_REF 】");
    return page && vm.Push(page->GetChar(index), "C_REF");
}

bool ExecCharAssign(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(3, "C_ASSIGN");
    if (!cells)
        return false;
    const std::int32_t index = cells[1];
    const std::int32_t code = cells[2];
    CPage* page = CharPage(vm, cells[0], "ページエラー：命令コード【 C_ASSIGN 】");
    if (!page)
        return false;
    if (!page->SetChar(index, code))
        return vm.ReportInstructionError("C_ASSIGN", "%s", Text("copyStringに失敗しました"));
    // The character code goes back on the stack as the value of the assignment, so the script can
    // go on using it.
    return vm.Push(code, "C_ASSIGN");
}

}  // namespace kolm3vm
