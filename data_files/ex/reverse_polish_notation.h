#pragma once

#include <vector>

#include "data_files/ex/numeral.h"
#include "data_files/ex/token.h"

namespace exfile {

// Turns the tokens of one parenthesised EX expression into postfix order and
// evaluates them.
class CReversePolishNotation {
public:
    CReversePolishNotation() = default;
    virtual ~CReversePolishNotation() = default;

    // False as soon as one token is refused (only TOKEN_NONE is).
    bool Build(const std::vector<CToken>& tokens);
    // False on a two-operand operator with fewer than two values, a zero
    // divisor, or when not exactly one value remains.
    bool Evaluate(CNumeral& result) const;

    const std::vector<CToken>& Output() const { return m_output; }

    static int GetPriority(int kind);

private:
    bool AddToken(CToken token);
    void PushOperator(CToken token);

    std::vector<CToken> m_output;
    std::vector<CToken> m_stack;
    int m_previousKind = TOKEN_NONE;
};

}  // namespace exfile
