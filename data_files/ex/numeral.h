#pragma once

#include <string>

namespace exfile {

// A value of an EX expression. Both numbers are always set together: an int
// also holds its value as float, a float also holds its truncation as int.
class CNumeral {
public:
    enum Kind : int { kNone = 0, kInt = 1, kFloat = 2 };

    CNumeral() = default;
    CNumeral(const CNumeral&) = default;
    CNumeral& operator=(const CNumeral&) = default;
    virtual ~CNumeral() = default;

    static CNumeral MakeInt(int value);
    static CNumeral MakeFloat(float value);
    // An integer text as int, else a decimal-fraction text as float, else kind 0.
    static CNumeral FromText(const std::string& text);

    int Kind() const { return m_kind; }
    int IntValue() const { return m_int; }
    float FloatValue() const { return m_float; }
    bool IsFloat() const { return m_kind == kFloat; }

    // Unary operators of the expression builder, applied in place.
    void Negate();
    void Complement();
    void ToIntKind();
    void ToFloatKind();

    // Two-operand operations. Div and Mod fail on a zero divisor.
    static CNumeral Add(const CNumeral& l, const CNumeral& r);
    static CNumeral Sub(const CNumeral& l, const CNumeral& r);
    static CNumeral Mul(const CNumeral& l, const CNumeral& r);
    static bool Div(const CNumeral& l, const CNumeral& r, CNumeral& result);
    static bool Mod(const CNumeral& l, const CNumeral& r, CNumeral& result);
    static CNumeral And(const CNumeral& l, const CNumeral& r);
    static CNumeral Or(const CNumeral& l, const CNumeral& r);
    static CNumeral Xor(const CNumeral& l, const CNumeral& r);
    static CNumeral ShiftLeft(const CNumeral& l, const CNumeral& r);
    static CNumeral ShiftRight(const CNumeral& l, const CNumeral& r);

private:
    int m_kind = kNone;
    int m_int = 0;
    float m_float = 0.0f;
};

}  // namespace exfile
