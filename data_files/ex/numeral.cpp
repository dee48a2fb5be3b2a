/*
 * Does the arithmetic on the int or float values of EX expressions. Results are built through
 * MakeInt or MakeFloat, which fill both number fields, so the next operation can read either one
 * without a conversion. Add, Sub, Mul and Div compute in float when either operand is a float;
 * remainder, bit and shift operations use the int fields alone and give an int.
 */
#include "data_files/ex/numeral.h"

#include <climits>
#include <cstdint>

#include "data_files/ex/numeral_text.h"

namespace exfile {

namespace {

std::uint32_t Bits(int value) {
    return static_cast<std::uint32_t>(value);
}

bool EitherFloat(const CNumeral& l, const CNumeral& r) {
    return l.IsFloat() || r.IsFloat();
}

}  // namespace

CNumeral CNumeral::MakeInt(int value) {
    CNumeral n;
    n.m_kind = kInt;
    n.m_int = value;
    n.m_float = static_cast<float>(value);
    return n;
}

CNumeral CNumeral::MakeFloat(float value) {
    CNumeral n;
    n.m_kind = kFloat;
    n.m_float = value;
    n.m_int = TruncateToInt(value);
    return n;
}

CNumeral CNumeral::FromText(const std::string& text) {
    int i = 0;
    // The int form goes first; "1.5" fails it because of the period and becomes a float.
    if (ToInt(text, i))
        return MakeInt(i);
    float f = 0.0f;
    if (ToFloat(text, f))
        return MakeFloat(f);
    return CNumeral();
}

void CNumeral::Negate() {
    if (m_kind == kFloat) {
        *this = MakeFloat(m_float * -1.0f);
    } else if (m_kind == kInt) {
        *this = MakeInt(NegateInt(m_int));
    }
}

// A float is complemented through its truncation and turns into an int: 2.5 gives ~2, which is -3.
void CNumeral::Complement() {
    *this = MakeInt(~m_int);
}

void CNumeral::ToIntKind() {
    *this = MakeInt(m_int);
}

// The int field is derived again from the float, so a large int can change: 16777217 becomes
// 16777216.
void CNumeral::ToFloatKind() {
    *this = MakeFloat(m_float);
}

CNumeral CNumeral::Add(const CNumeral& l, const CNumeral& r) {
    if (EitherFloat(l, r))
        return MakeFloat(l.m_float + r.m_float);
    // Unsigned sums wrap by definition, whereas signed overflow would be undefined.
    return MakeInt(WrapInt(Bits(l.m_int) + Bits(r.m_int)));
}

CNumeral CNumeral::Sub(const CNumeral& l, const CNumeral& r) {
    if (EitherFloat(l, r))
        return MakeFloat(l.m_float - r.m_float);
    return MakeInt(WrapInt(Bits(l.m_int) - Bits(r.m_int)));
}

CNumeral CNumeral::Mul(const CNumeral& l, const CNumeral& r) {
    if (EitherFloat(l, r))
        return MakeFloat(l.m_float * r.m_float);
    return MakeInt(WrapInt(Bits(l.m_int) * Bits(r.m_int)));
}

bool CNumeral::Div(const CNumeral& l, const CNumeral& r, CNumeral& result) {
    // Both fields must be zero: 0.5 truncates to 0 but is still a valid divisor here.
    if (r.m_int == 0 && r.m_float == 0.0f)
        return false;
    if (EitherFloat(l, r)) {
        result = MakeFloat(l.m_float / r.m_float);
    } else if (l.m_int == INT_MIN && r.m_int == -1) {
        result = MakeInt(INT_MIN);  // the one quotient beyond 32 bits wraps
    } else {
        result = MakeInt(l.m_int / r.m_int);
    }
    return true;
}

bool CNumeral::Mod(const CNumeral& l, const CNumeral& r, CNumeral& result) {
    if (r.m_int == 0)
        return false;
    // INT_MIN % -1 overflows in C++, so the remainder 0 is given directly.
    result = MakeInt(r.m_int == -1 ? 0 : l.m_int % r.m_int);
    return true;
}

CNumeral CNumeral::And(const CNumeral& l, const CNumeral& r) {
    return MakeInt(l.m_int & r.m_int);
}

CNumeral CNumeral::Or(const CNumeral& l, const CNumeral& r) {
    return MakeInt(l.m_int | r.m_int);
}

CNumeral CNumeral::Xor(const CNumeral& l, const CNumeral& r) {
    return MakeInt(l.m_int ^ r.m_int);
}

CNumeral CNumeral::ShiftLeft(const CNumeral& l, const CNumeral& r) {
    // The mask keeps the count in 0 to 31, as larger counts are undefined; 33 shifts by 1.
    return MakeInt(WrapInt(Bits(l.m_int) << (r.m_int & 31)));
}

CNumeral CNumeral::ShiftRight(const CNumeral& l, const CNumeral& r) {
    return MakeInt(l.m_int >> (r.m_int & 31));  // arithmetic: sign bits come in
}

}  // namespace exfile
