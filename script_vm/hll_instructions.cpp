/*
 * Runs the CALLHLL instruction, which calls a script-library function with arguments taken from
 * the machine's stack. ExecCallHLL reads the library and function numbers, has MarshalHLLArguments
 * pop the arguments into a CHLLCall, calls through the library's dispatcher or the function's
 * bound address, and pushes the result. The CHLLCall also lists the pages passed by value, which
 * this call must delete whether it succeeds or fails; pages passed by reference stay with the
 * script. On success the deletion comes last, because the argument views and a returned string may
 * point into those pages.
 */
#include "script_vm/hll_instructions.h"

#include "foundation/text/sjis_literal.h"
#include "script_vm/call_dll.h"
#include "script_vm/jaffa_vm.h"
#include "script_vm/page_views.h"
#include "script_vm/script_types.h"

namespace kolm3vm {

namespace {

constexpr const char* kName = "CALLHLL";

// The page of a page-valued argument, when it is one of the kind expected.
CPage* ArgumentPage(CJaffaVM& vm, std::int32_t number, std::int32_t kind) {
    // The number comes straight from the script's stack, so both a missing page and one of another
    // kind end as null, and the caller turns that into its own message.
    CPage* page = vm.GetPageManager().GetPage(number);
    return page && page->m_kind == kind ? page : nullptr;
}

// Releases the by-value pages of a call that failed: they are the call's to
// release whether or not the library ran.
void ReleaseAfterFailure(CJaffaVM& vm, const CHLLCall& call) {
    // Results of DeletePage are ignored here, since an error is already on its way. The counts
    // cover just the pages recorded so far, so this works at any point of marshalling, even with
    // none taken.
    CPageManager& pages = vm.GetPageManager();
    for (std::int32_t i = 0; i < call.m_stringCount; ++i)
        pages.DeletePage(call.m_strings[i]);
    for (std::int32_t i = 0; i < call.m_structCount; ++i)
        pages.DeletePage(call.m_structs[i]);
    for (std::int32_t i = 0; i < call.m_arrayCount; ++i)
        pages.DeletePage(call.m_arrays[i]);
}

// A failed marshalling: the pages taken so far go back before the error halts
// the machine, so that no destructor meets a halted machine.
bool MarshalFailure(CJaffaVM& vm, const CHLLCall& call, const char* format, std::int32_t code = 0) {
    // The page that failed its test is not among those released, because a page is recorded after
    // it has passed. Of the messages sent here, the one for an unsupported type is the one that
    // prints code.
    ReleaseAfterFailure(vm, call);
    vm.ReportError(format, code);
    vm.Halt();
    return false;
}

// The release after a successful call, where a page that cannot be deleted is an error and ends
// the release at once. Pages go by kind, then in the order they were popped: for arguments (string
// a, struct b, string c) that is c, a, b.
bool ReleaseAfterCall(CJaffaVM& vm, const CHLLCall& call) {
    CPageManager& pages = vm.GetPageManager();
    for (std::int32_t i = 0; i < call.m_stringCount; ++i) {
        if (!pages.DeletePage(call.m_strings[i])) {
            return vm.ReportError(
                "%s",
                common::SJ("存在しない文字列ページを削除しようとしている：命令コード【 CALLHLL 】").c_str());
        }
    }
    for (std::int32_t i = 0; i < call.m_structCount; ++i) {
        if (!pages.DeletePage(call.m_structs[i])) {
            return vm.ReportError(
                "%s",
                common::SJ("存在しない構造体ページを削除しようとしている：命令コード【 CALLHLL 】").c_str());
        }
    }
    for (std::int32_t i = 0; i < call.m_arrayCount; ++i) {
        if (!pages.DeletePage(call.m_arrays[i])) {
            return vm.ReportError(
                "%s",
                common::SJ("存在しない配列ページを削除しようとしている：命令コード【 CALLHLL 】").c_str());
        }
    }
    return true;
}

}  // namespace

bool CJaffaVM::MarshalHLLArguments(const CHLLFunction& function, CHLLCall& call) {
    const auto count = static_cast<std::int32_t>(function.m_argumentTypes.size());
    // Tested before the first pop, so this exit has no pages to release.
    if (count > static_cast<std::int32_t>(kMaxHLLArguments))
        return false;
    // The last argument lies on top of the stack, so the loop runs backwards while each value
    // still lands in the cell of its own position. For (int a, ref int b) the pops are b's slot,
    // b's page, then a, filling cell 1 before cell 0.
    for (std::int32_t i = count - 1; i >= 0; --i) {
        const std::int32_t type = function.m_argumentTypes[static_cast<std::size_t>(i)];
        HLLCell& cell = call.m_arguments[i];
        std::int32_t value = 0;
        switch (type) {
            case TYPE_INT:
            case TYPE_FLOAT:
            case TYPE_FUNCTYPE:
            case TYPE_BOOL:
                if (!Pop(value, kName)) {
                    ReleaseAfterFailure(*this, call);
                    return false;
                }
                // Going through uint32_t keeps the upper half of a 64-bit cell zero: -1 is stored
                // as 0xFFFFFFFF, not sign-extended. A float travels as its bit pattern.
                cell = static_cast<std::uint32_t>(value);
                break;
            case TYPE_STRING:
            case TYPE_REF_STRING: {
                if (!Pop(value, kName)) {
                    ReleaseAfterFailure(*this, call);
                    return false;
                }
                CPage* page = ArgumentPage(*this, value, PAGE_STRING);
                if (!page)
                    return MarshalFailure(
                        *this, call,
                        common::SJ("ページが見つからない：命令コード【 CALLHLL_STRING 】").c_str());
                cell = reinterpret_cast<HLLCell>(GetStringView(page));
                // Only a by-value string is recorded for deletion. Recording a reference as well
                // would delete a page the script still uses.
                if (type == TYPE_STRING)
                    call.m_strings[call.m_stringCount++] = value;
                break;
            }
            case TYPE_STRUCT:
            case TYPE_REF_STRUCT: {
                if (!Pop(value, kName)) {
                    ReleaseAfterFailure(*this, call);
                    return false;
                }
                CPage* page = ArgumentPage(*this, value, PAGE_STRUCT);
                if (!page)
                    return MarshalFailure(
                        *this, call,
                        common::SJ("構造体ページの取得に失敗：命令コード【 CALLHLL_STRUCT 】").c_str());
                cell = reinterpret_cast<HLLCell>(GetStructView(page));
                if (type == TYPE_STRUCT)
                    call.m_structs[call.m_structCount++] = value;
                break;
            }
            case TYPE_ARRAY_INT:
            case TYPE_ARRAY_FLOAT:
            case TYPE_ARRAY_STRING:
            case TYPE_ARRAY_STRUCT:
            case TYPE_ARRAY_FUNCTYPE:
            case TYPE_ARRAY_BOOL:
            case TYPE_REF_ARRAY_INT:
            case TYPE_REF_ARRAY_FLOAT:
            case TYPE_REF_ARRAY_STRING:
            case TYPE_REF_ARRAY_STRUCT:
            case TYPE_REF_ARRAY_FUNCTYPE:
            case TYPE_REF_ARRAY_BOOL: {
                if (!Pop(value, kName)) {
                    ReleaseAfterFailure(*this, call);
                    return false;
                }
                CPage* page = ArgumentPage(*this, value, PAGE_ARRAY);
                if (!page)
                    return MarshalFailure(
                        *this, call,
                        common::SJ("配列ページの取得に失敗：命令コード【 CALLHLL_ARRAY 】").c_str());
                cell = reinterpret_cast<HLLCell>(GetArrayView(page));
                // True for the by-value array types of this group, so the reference types pass
                // their view on without being recorded.
                if (IsArrayType(type))
                    call.m_arrays[call.m_arrayCount++] = value;
                break;
            }
            case TYPE_REF_INT:
            case TYPE_REF_FLOAT:
            case TYPE_REF_FUNCTYPE:
            case TYPE_REF_BOOL: {
                std::int32_t slot = 0;
                // A reference to a simple value takes two stack entries, page below and slot on
                // top, so the slot has to be popped first.
                if (!Pop(slot, kName) || !Pop(value, kName)) {
                    ReleaseAfterFailure(*this, call);
                    return false;
                }
                CPage* page = GetPageManager().GetPage(value);
                if (!page)
                    return MarshalFailure(
                        *this, call, common::SJ("ページが見つからない：命令コード【 CALLHLL 】").c_str());
                // The library gets the address of the slot itself and writes through it directly.
                // The page's kind is not tested, since here it is enough that the slot exists.
                std::int32_t* address = page->GetSlotAddress(slot);
                if (!address)
                    return MarshalFailure(
                        *this, call,
                        common::SJ("Int参照変数が見つからない：命令コード【 CALLHLL 】").c_str());
                cell = reinterpret_cast<HLLCell>(address);
                break;
            }
            default:
                return MarshalFailure(
                    *this, call,
                    common::SJ("対応してない形式のＨＬＬ引数 %d：命令コード【 CALLHLL 】").c_str(), type);
        }
    }
    return true;
}

bool ExecCallHLL(CJaffaVM& vm) {
    const std::int32_t libraryNumber = vm.ReadOperand();
    const std::int32_t functionNumber = vm.ReadOperand();
    const CJabFile& script = vm.GetScript();
    const CHLLLibrary* library = script.GetLibrary(libraryNumber);
    if (!library)
        return vm.ReportInstructionError(kName, "%s", common::SJ("HLL情報の取得に失敗しました").c_str());
    const CHLLFunction* function = script.GetLibraryFunction(libraryNumber, functionNumber);
    if (!function) {
        return vm.ReportError("%s", common::SJ("HLL関数情報の取得に失敗：命令コード【 CALLHLL 】").c_str());
    }

    CHLLCall call;
    if (!vm.MarshalHLLArguments(*function, call))
        return false;

    HLLCell result = 0;
    // The profiler times the library call alone; its flag is tested on each
    // side, as the call may start or stop it.
    if (vm.IsProfilerActive()) [[unlikely]]
        vm.GetProfiler().EnterLibrary(libraryNumber, functionNumber);
    // A dispatcher takes precedence over a bound address. It returns false for a function number
    // outside its table, and its result goes through the cell passed by address.
    if (library->m_dispatcher) {
        if (!library->m_dispatcher(functionNumber, call.m_arguments, &result)) {
            ReleaseAfterFailure(vm, call);
            return vm.ReportInstructionError(
                kName, common::SJ("HLL関数【 %s 】呼び出しに失敗しました").c_str(), function->m_name.c_str());
        }
    } else if (!function->m_boundAddress) {
        // The arguments are already off the stack by now, so their by-value pages must be released
        // here too.
        ReleaseAfterFailure(vm, call);
        return vm.ReportInstructionError(kName, "%s",
                                         common::SJ("HLL関数ポインタの取得に失敗しました").c_str());
    } else {
        result = CCallDLL::DynaCall(call.m_arguments, *function, function->m_boundAddress);
    }
    if (vm.IsProfilerActive()) [[unlikely]]
        vm.GetProfiler().LeaveLibrary(libraryNumber, functionNumber);

    switch (function->m_returnType) {
        case TYPE_VOID:
            break;
        case TYPE_INT:
        case TYPE_FLOAT:
        case TYPE_FUNCTYPE:
            // Takes the low 32 bits back as a signed value, the reverse of the argument cells:
            // 0xFFFFFFFF is pushed as -1.
            if (!vm.Push(static_cast<std::int32_t>(static_cast<std::uint32_t>(result)), kName)) {
                ReleaseAfterFailure(vm, call);
                return false;
            }
            break;
        case TYPE_BOOL:
            // Only the low byte of a bool result counts, so whatever lies above it is masked off:
            // 0x1201 is pushed as 1 and 0x1200 as 0.
            if (!vm.Push(static_cast<std::int32_t>(result & 0xFF), kName)) {
                ReleaseAfterFailure(vm, call);
                return false;
            }
            break;
        case TYPE_STRING: {
            // Copied before the argument pages go: the text may be one of theirs.
            IString* returned = reinterpret_cast<IString*>(result);
            // A null string object and a null text both become an empty string, so the script
            // still receives a valid page number.
            const char* text = returned ? returned->Get() : nullptr;
            std::int32_t number = -1;
            if (!vm.GetPageManager().NewStringPageFrom(text ? text : "", number)) {
                ReleaseAfterFailure(vm, call);
                return vm.ReportError(
                    "%s", common::SJ("文字列ページの生成に失敗：命令コード【 CALLHLL 】").c_str());
            }
            if (!vm.Push(number, kName)) {
                // The new page never reached the stack, so nothing else knows its number and it
                // has to be deleted here, apart from the argument pages.
                vm.GetPageManager().DeletePage(number);
                ReleaseAfterFailure(vm, call);
                return false;
            }
            break;
        }
        default:
            // The return type is examined after the call, so an unsupported one is reported when
            // the library has already run.
            ReleaseAfterFailure(vm, call);
            return vm.ReportError(common::SJ("Hll関数戻り値の判定に失敗%d：命令コード【 CALLHLL 】").c_str(),
                                  static_cast<int>(function->m_returnType));
    }
    // The result is on the stack by now, and a string result has its own page, so deleting the
    // arguments cannot affect it.
    return ReleaseAfterCall(vm, call);
}

}  // namespace kolm3vm
