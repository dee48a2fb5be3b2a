/*
 * Carries out the string formatting instruction: it pops the operands, lets COutputConversion
 * format them and pushes the number of a new string page with the result. From the top of the
 * stack down lie the type code, the value and the page of the format string, and the pops must
 * keep that order. Operands popped before a failure are not put back.
 */
#include "script_vm/format_instructions.h"

#include <cstring>
#include <string>

#include "foundation/text/sjis_literal.h"
#include "script_vm/jaffa_vm.h"
#include "script_vm/output_conversion.h"

namespace kolm3vm {

namespace {

// The value's type code on the stack: a code of this instruction's own.
enum ModType : std::int32_t { MOD_INT = 2, MOD_FLOAT = 3, MOD_STRING = 4, MOD_BOOL = 48 };

// Pops a string page, takes its text and releases the page.
bool PopStringArgument(CJaffaVM& vm, std::string& text) {
    std::int32_t number = -1;
    if (!vm.Pop(number, "S_MOD"))
        return false;
    CPageManager& pages = vm.GetPageManager();
    const CPage* page = pages.GetPage(number);
    if (!page) {
        return vm.ReportInstructionError("S_MOD", common::SJ("関数ページの取得に失敗%d").c_str(), number);
    }
    // The text is copied out before DeletePage, because the page's own buffer cannot be relied on
    // once the page is released.
    text.assign(page->GetText(), page->GetTextLength());
    if (!pages.DeletePage(number)) {
        return vm.ReportInstructionError("S_MOD", "%s",
                                         common::SJ("存在しない文字列ページを削除しようとしている").c_str());
    }
    return true;
}

}  // namespace

bool ExecStringMod(CJaffaVM& vm) {
    std::int32_t type = 0;
    if (!vm.Pop(type, "S_MOD"))
        return false;
    const COutputConversion conversion;
    std::string format;
    std::string result;
    switch (type) {
        case MOD_INT:
        case MOD_BOOL: {
            std::int32_t value = 0;
            if (!vm.Pop(value, "S_MOD") || !PopStringArgument(vm, format))
                return false;
            conversion.FormatInt(format, value, result);
            break;
        }
        case MOD_FLOAT: {
            std::int32_t bits = 0;
            if (!vm.Pop(bits, "S_MOD") || !PopStringArgument(vm, format))
                return false;
            float value;
            // A stack cell carries the bit pattern of a float, so the bits are copied, not
            // converted: 0x3F800000 becomes 1.0, where a cast would give 1065353216.0.
            std::memcpy(&value, &bits, 4);
            conversion.FormatFloat(format, value, result);
            break;
        }
        case MOD_STRING: {
            std::string value;
            // Both operands are string pages here, so nothing but the order tells them apart: the
            // value is on top, the format below it.
            if (!PopStringArgument(vm, value) || !PopStringArgument(vm, format))
                return false;
            conversion.FormatString(format, value, result);
            break;
        }
        default:
            return vm.ReportInstructionError("S_MOD", "%s", common::SJ("未対応の型が現れました").c_str());
    }
    std::int32_t number = -1;
    if (!vm.GetPageManager().NewStringPageFrom(result.c_str(), number))
        return vm.ReportInstructionError("S_MOD", "%s", common::SJ("文字列ページの作成に失敗").c_str());
    return vm.Push(number, "S_MOD");
}

}  // namespace kolm3vm
