#pragma once

#include <cstdint>
#include <cstring>

#include "script_vm/instructions/handler_table.h"
#include "script_vm/instructions/variable_instructions.h"

// Arithmetic, comparison and conversion instructions. The stack-only ones are
// defined here, inline, so that the dispatcher carries them out without a
// call; the table holds the same functions for every other caller.
namespace kolm3vm {

namespace arith {

inline float AsFloat(std::int32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

inline std::int32_t AsBits(float value) {
    std::int32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Truncated toward zero; a divisor of 0 gives 0, and the one quotient that
// does not fit (the minimum by -1) wraps to the minimum.
inline std::int32_t Divide(std::int32_t a, std::int32_t b) {
    if (b == 0)
        return 0;
    if (b == -1)
        return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a));
    return a / b;
}

// The remainder takes the sign of a; a divisor of 0 or -1 gives 0.
inline std::int32_t Modulo(std::int32_t a, std::int32_t b) {
    if (b == 0 || b == -1)
        return 0;
    return a % b;
}

// A divisor equal to zero (either sign) gives 0.0; any other, NaN included, divides.
inline float DivideFloat(float a, float b) {
    return b == 0.0f ? 0.0f : a / b;
}

// a, b -> op(a, b), b on top.
template <typename Op>
inline bool Binary(CJaffaVM& vm, const char* name, Op op) {
    std::int32_t* cells = vm.GetStack().Reduce2();
    if (!cells) [[unlikely]]
        return vm.StackUnderflow(name);
    cells[0] = op(cells[0], cells[1]);
    return true;
}

}  // namespace arith

inline bool ExecDiv(CJaffaVM& vm) {
    return arith::Binary(vm, "DIV", [](std::int32_t a, std::int32_t b) { return arith::Divide(a, b); });
}
inline bool ExecMod(CJaffaVM& vm) {
    return arith::Binary(vm, "MOD", [](std::int32_t a, std::int32_t b) { return arith::Modulo(a, b); });
}
inline bool ExecFloatDiv(CJaffaVM& vm) {
    return arith::Binary(vm, "F_DIV", [](std::int32_t a, std::int32_t b) {
        return arith::AsBits(arith::DivideFloat(arith::AsFloat(a), arith::AsFloat(b)));
    });
}
// IEEE-754 comparisons: with a NaN every one gives 0 but F_NE, which gives 1.
inline bool ExecFloatLt(CJaffaVM& vm) {
    return arith::Binary(vm, "F_LT", [](std::int32_t a, std::int32_t b) -> std::int32_t {
        return arith::AsFloat(a) < arith::AsFloat(b);
    });
}
inline bool ExecFloatGt(CJaffaVM& vm) {
    return arith::Binary(vm, "F_GT", [](std::int32_t a, std::int32_t b) -> std::int32_t {
        return arith::AsFloat(a) > arith::AsFloat(b);
    });
}
inline bool ExecFloatLte(CJaffaVM& vm) {
    return arith::Binary(vm, "F_LTE", [](std::int32_t a, std::int32_t b) -> std::int32_t {
        return arith::AsFloat(a) <= arith::AsFloat(b);
    });
}
inline bool ExecFloatGte(CJaffaVM& vm) {
    return arith::Binary(vm, "F_GTE", [](std::int32_t a, std::int32_t b) -> std::int32_t {
        return arith::AsFloat(a) >= arith::AsFloat(b);
    });
}
inline bool ExecFloatNe(CJaffaVM& vm) {
    return arith::Binary(vm, "F_NE", [](std::int32_t a, std::int32_t b) -> std::int32_t {
        return arith::AsFloat(a) != arith::AsFloat(b);
    });
}
inline bool ExecFloatEq(CJaffaVM& vm) {
    return arith::Binary(vm, "F_EQ", [](std::int32_t a, std::int32_t b) -> std::int32_t {
        return arith::AsFloat(a) == arith::AsFloat(b);
    });
}

// Compound assignments through (page, slot).
bool ExecPlusA(CJaffaVM& vm);
bool ExecMinusA(CJaffaVM& vm);
bool ExecMulA(CJaffaVM& vm);
bool ExecDivA(CJaffaVM& vm);
bool ExecModA(CJaffaVM& vm);
bool ExecAndA(CJaffaVM& vm);
bool ExecOrA(CJaffaVM& vm);
bool ExecXorA(CJaffaVM& vm);
bool ExecLShiftA(CJaffaVM& vm);
bool ExecRShiftA(CJaffaVM& vm);
bool ExecInc(CJaffaVM& vm);
bool ExecDec(CJaffaVM& vm);
bool ExecFloatAssign(CJaffaVM& vm);
bool ExecFloatPlusA(CJaffaVM& vm);
bool ExecFloatMinusA(CJaffaVM& vm);
bool ExecFloatMulA(CJaffaVM& vm);
bool ExecFloatDivA(CJaffaVM& vm);

// Conversions between numbers and texts.
bool ExecIntToString(CJaffaVM& vm);
bool ExecStringToInt(CJaffaVM& vm);
bool ExecFloatToString(CJaffaVM& vm);

// The whole group: variables, references, arithmetic and conversions.
constexpr void AddArithmeticHandlers(HandlerTable& table) {
    AddVariableHandlers(table);
    table[OP_DIV] = &ExecDiv;
    table[OP_MOD] = &ExecMod;
    table[OP_F_DIV] = &ExecFloatDiv;
    table[OP_F_LT] = &ExecFloatLt;
    table[OP_F_GT] = &ExecFloatGt;
    table[OP_F_LTE] = &ExecFloatLte;
    table[OP_F_GTE] = &ExecFloatGte;
    table[OP_F_NE] = &ExecFloatNe;
    table[OP_F_EQ] = &ExecFloatEq;
    table[OP_PLUSA] = &ExecPlusA;
    table[OP_MINUSA] = &ExecMinusA;
    table[OP_MULA] = &ExecMulA;
    table[OP_DIVA] = &ExecDivA;
    table[OP_MODA] = &ExecModA;
    table[OP_ANDA] = &ExecAndA;
    table[OP_ORA] = &ExecOrA;
    table[OP_XORA] = &ExecXorA;
    table[OP_LSHIFTA] = &ExecLShiftA;
    table[OP_RSHIFTA] = &ExecRShiftA;
    table[OP_INC] = &ExecInc;
    table[OP_DEC] = &ExecDec;
    table[OP_F_ASSIGN] = &ExecFloatAssign;
    table[OP_F_PLUSA] = &ExecFloatPlusA;
    table[OP_F_MINUSA] = &ExecFloatMinusA;
    table[OP_F_MULA] = &ExecFloatMulA;
    table[OP_F_DIVA] = &ExecFloatDivA;
    table[OP_I_STRING] = &ExecIntToString;
    table[OP_STOI] = &ExecStringToInt;
    table[OP_FTOS] = &ExecFloatToString;
}

}  // namespace kolm3vm
