/*
 * Carries out the script's function call, method call and return instructions. Both calls read a
 * function number from the code, move that function's argument cells from the operand stack into a
 * local buffer, and hand the buffer to the vm, which enters the function. ExecReturn leaves the
 * current function through the vm's Return.
 */
#include "script_vm/call_instructions.h"

#include <cstring>

#include "foundation/text/sjis_literal.h"
#include "script_vm/jaffa_vm.h"

namespace kolm3vm {

namespace {

// Takes a function's argument cells off the operand stack into a buffer of its own,
// so that nothing pushed while the call is set up can change them.
bool TakeArguments(CJaffaVM& vm, const CFunction& function, std::int32_t* cells, const char* name) {
    const auto count = static_cast<std::size_t>(function.m_paramCells);
    const std::int32_t* popped = vm.PopCells(count, name);
    if (!popped)
        return false;
    // A function without parameters leaves the buffer untouched; callers pass the count along with
    // it.
    if (count > 0)
        std::memcpy(cells, popped, count * sizeof(std::int32_t));
    return true;
}

}  // namespace

bool ExecCallFunc(CJaffaVM& vm) {
    const std::int32_t number = vm.ReadOperand();
    const CFunction* function = vm.GetScript().GetFunction(number);
    if (!function)
        return vm.ReportError(common::SJ("存在しない関数番号%d：命令コード【 CALLFUNC 】").c_str(), number);
    std::int32_t cells[CJabFile::kMaxParamCells];
    if (!TakeArguments(vm, *function, cells, "CALLFUNC"))
        return false;
    if (!vm.CallFunction(*function, cells, function->m_paramCells)) {
        return vm.ReportInstructionError("CALLFUNC", "%s", common::SJ("関数呼び出しに失敗しました").c_str());
    }
    return true;
}

bool ExecCallMethod(CJaffaVM& vm) {
    const std::int32_t number = vm.ReadOperand();
    const CFunction* function = vm.GetScript().GetFunction(number);
    if (!function) {
        return vm.ReportInstructionError("CALLMETHOD", common::SJ("存在しない関数番号 %d").c_str(), number);
    }
    std::int32_t cells[CJabFile::kMaxParamCells];
    if (!TakeArguments(vm, *function, cells, "CALLMETHOD"))
        return false;
    // The object's page number lies below the arguments, so it can be popped only after
    // TakeArguments has removed them.
    std::int32_t structPage = -1;
    if (!vm.Pop(structPage, "CALLMETHOD"))
        return false;
    // -1 is the null object. It is refused before the method is entered, as the method would have
    // no structure page to work on.
    if (structPage == -1) {
        return vm.ReportInstructionError(
            "CALLMETHOD", "%s", common::SJ("NULLオブジェクトからメソッドが呼び出されました").c_str());
    }
    if (!vm.CallMethod(*function, structPage, cells, function->m_paramCells)) {
        return vm.ReportInstructionError("CALLMETHOD", "%s",
                                         common::SJ("メソッド呼び出しに失敗しました").c_str());
    }
    return true;
}

bool ExecReturn(CJaffaVM& vm) {
    // Reaching the bottom of the call stack is not a failure here; only RETURN_FAILED makes the
    // instruction fail.
    return vm.Return(false) != RETURN_FAILED;
}

}  // namespace kolm3vm
