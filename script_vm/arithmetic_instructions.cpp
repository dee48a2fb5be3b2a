/*
 * Runs script instructions that update a variable in place or convert between numbers and text. An
 * in-place instruction names its operation and hands it to one shared template, which pops the
 * operands, finds the variable through its page and slot, stores the result and may push it.
 * Conversions pop their input from the same VM stack and push a number; for text, that number is
 * the string page just created. A handler returns false when its pop fails, and otherwise passes
 * on the result of its push or error report.
 */
#include "script_vm/arithmetic_instructions.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"
#include "script_vm/jaffa_vm.h"

namespace kolm3vm {

namespace {

// Arithmetic goes through unsigned values because signed overflow is undefined in C++, while
// unsigned wraps modulo 2^32. With U and Wrap, 2147483647 + 1 becomes -2147483648.
inline std::uint32_t U(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}
inline std::int32_t Wrap(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

// page, slot[, operand] -> result: variable := op(variable, operand). The
// errors carry the instruction's name inside their text.
template <bool kHasOperand, bool kPushes, typename Op>
bool CompoundAssign(CJaffaVM& vm, const char* name, Op op) {
    // The number of cells popped must match what the instruction takes: without an operand only
    // page and slot come off the stack, and the operation is given 0 as its second argument.
    const std::int32_t* cells = vm.PopCells(kHasOperand ? 3 : 2, name);
    if (!cells)
        return false;
    const std::int32_t number = cells[0];
    const std::int32_t slot = cells[1];
    const std::int32_t operand = kHasOperand ? cells[2] : 0;
    CPage* page = vm.GetPageManager().GetPage(number);
    if (!page)
        return vm.ReportError(common::SJ("ページエラー：命令コード【 %s 】").c_str(), name);
    // The slot comes from the script and indexes the page's cells directly below, so it has to be
    // checked before the reference is taken.
    if (!page->HasSlot(slot))
        return vm.ReportError(common::SJ("変数エラー：命令コード【 %s 】").c_str(), name);
    std::int32_t& cell = page->Slots()[slot];
    // The variable is written before the push, so a failing push leaves the new value in place.
    cell = op(cell, operand);
    if constexpr (kPushes)
        return vm.Push(cell, name);
    return true;
}

// Variables and operands travel as 32-bit integer cells; the operation sees them as floats, and
// its result is turned back into cell form before it is stored and pushed.
template <typename Op>
bool FloatAssign(CJaffaVM& vm, const char* name, Op op) {
    return CompoundAssign<true, true>(vm, name, [op](std::int32_t variable, std::int32_t operand) {
        return arith::AsBits(op(arith::AsFloat(variable), arith::AsFloat(operand)));
    });
}

// Shift-JIS full-width digits (0x82 0x4F to 0x82 0x58) become ASCII digits;
// every other character is copied as it is.
std::string ToHalfWidthDigits(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // A lead byte that ends the text has no partner; it is copied alone, which keeps the read
        // of the next byte inside the string.
        if (!common::IsLeadByte(lead) || i + 1 >= text.size()) {
            result += text[i];
            continue;
        }
        const auto trail = static_cast<unsigned char>(text[i + 1]);
        if (lead == 0x82 && trail >= 0x4F && trail <= 0x58) {
            // For example, 0x82 0x53 gives '0' + 4, the single byte '4'.
            result += static_cast<char>('0' + (trail - 0x4F));
        } else {
            result += text[i];
            result += text[i + 1];
        }
        // Steps over the trail byte as well, so that it is never taken for the start of another
        // character.
        ++i;
    }
    return result;
}

}  // namespace

bool ExecPlusA(CJaffaVM& vm) {
    return CompoundAssign<true, true>(vm, "PLUSA",
                                      [](std::int32_t v, std::int32_t n) { return Wrap(U(v) + U(n)); });
}
bool ExecMinusA(CJaffaVM& vm) {
    return CompoundAssign<true, true>(vm, "MINUSA",
                                      [](std::int32_t v, std::int32_t n) { return Wrap(U(v) - U(n)); });
}
bool ExecMulA(CJaffaVM& vm) {
    return CompoundAssign<true, true>(vm, "MULA",
                                      [](std::int32_t v, std::int32_t n) { return Wrap(U(v) * U(n)); });
}
bool ExecDivA(CJaffaVM& vm) {
    return CompoundAssign<true, true>(vm, "DIVA", arith::Divide);
}
bool ExecModA(CJaffaVM& vm) {
    return CompoundAssign<true, true>(vm, "MODA", arith::Modulo);
}
bool ExecAndA(CJaffaVM& vm) {
    return CompoundAssign<true, true>(vm, "ANDA", [](std::int32_t v, std::int32_t n) { return v & n; });
}
bool ExecOrA(CJaffaVM& vm) {
    return CompoundAssign<true, true>(vm, "ORA", [](std::int32_t v, std::int32_t n) { return v | n; });
}
bool ExecXorA(CJaffaVM& vm) {
    return CompoundAssign<true, true>(vm, "XORA", [](std::int32_t v, std::int32_t n) { return v ^ n; });
}
// The count is reduced to 0..31, since shifting by 32 or more is undefined: 33 shifts by 1, and -1
// shifts by 31.
bool ExecLShiftA(CJaffaVM& vm) {
    return CompoundAssign<true, true>(
        vm, "LSHIFTA", [](std::int32_t v, std::int32_t n) { return Wrap(U(v) << (U(n) & 31)); });
}
// Shifts the signed value, so the sign is kept: -8 shifted by 1 gives -4. The count is reduced as
// in LSHIFTA.
bool ExecRShiftA(CJaffaVM& vm) {
    return CompoundAssign<true, true>(vm, "RSHIFTA",
                                      [](std::int32_t v, std::int32_t n) { return v >> (U(n) & 31); });
}
// Unlike the assignments above, this leaves nothing on the stack.
bool ExecInc(CJaffaVM& vm) {
    return CompoundAssign<false, false>(vm, "INC",
                                        [](std::int32_t v, std::int32_t) { return Wrap(U(v) + 1u); });
}
bool ExecDec(CJaffaVM& vm) {
    return CompoundAssign<false, false>(vm, "DEC",
                                        [](std::int32_t v, std::int32_t) { return Wrap(U(v) - 1u); });
}

// Ignores the old value and copies the operand's cell unchanged, so no float conversion is needed.
bool ExecFloatAssign(CJaffaVM& vm) {
    return CompoundAssign<true, true>(vm, "F_ASSIGN", [](std::int32_t, std::int32_t n) { return n; });
}
bool ExecFloatPlusA(CJaffaVM& vm) {
    return FloatAssign(vm, "F_PLUSA", [](float v, float n) { return v + n; });
}
bool ExecFloatMinusA(CJaffaVM& vm) {
    return FloatAssign(vm, "F_MINUSA", [](float v, float n) { return v - n; });
}
bool ExecFloatMulA(CJaffaVM& vm) {
    return FloatAssign(vm, "F_MULA", [](float v, float n) { return v * n; });
}
bool ExecFloatDivA(CJaffaVM& vm) {
    return FloatAssign(vm, "F_DIVA", arith::DivideFloat);
}

bool ExecIntToString(CJaffaVM& vm) {
    std::int32_t value = 0;
    if (!vm.Pop(value, "I_STRING"))
        return false;
    // The longest result, -2147483648, takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    std::int32_t number = -1;
    if (!vm.GetPageManager().NewStringPageFrom(text, number)) {
        return vm.ReportError("%s", common::SJ("文字列ページの作成に失敗：命令コード【 I_STRING 】").c_str());
    }
    return vm.Push(number, "I_STRING");
}

bool ExecStringToInt(CJaffaVM& vm) {
    std::string text;
    if (!vm.PopStringText(text, "STOI"))
        return false;
    int value = 0;
    // Text that cannot be converted yields 0 and the script carries on; only a failed pop or push
    // stops the instruction.
    if (!common::StringToInt(ToHalfWidthDigits(text), value))
        value = 0;
    return vm.Push(value, "STOI");
}

bool ExecFloatToString(CJaffaVM& vm) {
    const std::int32_t* cells = vm.PopCells(2, "FTOS");
    if (!cells)
        return false;
    const float value = arith::AsFloat(cells[0]);
    std::int32_t digits = cells[1];
    // Every negative count means the default six decimals; a count beyond the
    // 255 characters of the text could not show anyway.
    char text[256];
    if (digits < 0) {
        std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    } else {
        digits = std::min<std::int32_t>(digits, 255);
        // With 2 digits, 1.5 becomes "1.50". At 255 digits the full text would exceed the buffer,
        // and snprintf cuts it to 255 characters plus the terminator.
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(digits), static_cast<double>(value));
    }
    std::int32_t number = -1;
    if (!vm.GetPageManager().NewStringPageFrom(text, number))
        return vm.ReportInstructionError("FTOS", "%s", common::SJ("文字列ページの作成に失敗").c_str());
    return vm.Push(number, "FTOS");
}

}  // namespace kolm3vm
