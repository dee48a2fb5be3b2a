/*
 * Converts infix tokens to postfix with an operator stack, then computes the postfix list with a
 * value stack. Build has to run before Evaluate, which only reads the output list. AddToken uses
 * the kind of the preceding token to tell unary from two-operand signs and to join two angle
 * brackets into a shift, and PushOperator orders two-operand operators by priority.
 */
#include "data_files/ex/reverse_polish_notation.h"

namespace exfile {

// The larger number binds tighter. TOKEN_OR has no case of its own and gets the default 0, below
// TOKEN_XOR.
int CReversePolishNotation::GetPriority(int kind) {
    switch (kind) {
        case TOKEN_MONADIC:
            return 6;
        case TOKEN_ASTERISK:
        case TOKEN_SLASH:
        case TOKEN_PERCENT:
            return 5;
        case TOKEN_PLUS:
        case TOKEN_MINUS:
            return 4;
        case TOKEN_LSHIFT:
        case TOKEN_RSHIFT:
            return 3;
        case TOKEN_AND:
            return 2;
        case TOKEN_XOR:
            return 1;
        default:
            return 0;
    }
}

bool CReversePolishNotation::Build(const std::vector<CToken>& tokens) {
    m_output.clear();
    m_stack.clear();
    m_previousKind = TOKEN_NONE;
    for (const CToken& token : tokens) {
        if (!AddToken(token))
            return false;
    }
    // Operators still waiting come out top first, so the one that binds tightest is applied first.
    while (!m_stack.empty()) {
        m_output.push_back(std::move(m_stack.back()));
        m_stack.pop_back();
    }
    return true;
}

bool CReversePolishNotation::AddToken(CToken token) {
    // The kind is remembered as the lexer gave it, before any change to TOKEN_MONADIC or a shift;
    // the test for a second "<" or ">" relies on that.
    const int previous = m_previousKind;
    m_previousKind = token.Kind();

    switch (token.Kind()) {
        case TOKEN_NONE:
            return false;
        case TOKEN_LT:
        case TOKEN_GT: {
            // "<<" and ">>" arrive as two tokens; a single "<" or ">" adds nothing.
            if (previous != token.Kind())
                return true;
            const bool left = token.Is(TOKEN_LT);
            token.SetKind(left ? TOKEN_LSHIFT : TOKEN_RSHIFT);
            token.SetText(left ? "<<" : ">>");
            PushOperator(std::move(token));
            return true;
        }
        default:
            break;
    }

    // A sign is a two-operand operator only after a numeral or ")". In "1 - -2" the first minus
    // follows a numeral and subtracts, while the second follows a minus and negates. At the start
    // the previous kind is TOKEN_NONE, so a leading sign is unary.
    const bool unaryPosition = previous != TOKEN_NUMERAL && previous != TOKEN_BLOCK_DEFINE_E;
    if (unaryPosition && (token.Is(TOKEN_PLUS) || token.Is(TOKEN_MINUS) || token.Is(TOKEN_TILDE) ||
                          token.Is(TOKEN_DATATYPE))) {
        if (token.Text() == "+")
            return true;
        // The text stays as it was, and Evaluate tells the monadic operators apart by it.
        token.SetKind(TOKEN_MONADIC);
        // Nothing is popped here, because a prefix operator must wait for its operand. "- ~ 5"
        // becomes 5 ~ -, so the inner operator is applied first.
        m_stack.push_back(std::move(token));
        return true;
    }

    switch (token.Kind()) {
        case TOKEN_NUMERAL:
            m_output.push_back(std::move(token));
            break;
        case TOKEN_BLOCK_DEFINE_S:
            m_stack.push_back(std::move(token));
            break;
        case TOKEN_BLOCK_DEFINE_E:
            // An unmatched ")" simply empties the stack.
            while (!m_stack.empty()) {
                // Operators move out down to the nearest "(", which is dropped.
                CToken top = std::move(m_stack.back());
                m_stack.pop_back();
                if (top.Is(TOKEN_BLOCK_DEFINE_S))
                    break;
                m_output.push_back(std::move(top));
            }
            break;
        default:
            PushOperator(std::move(token));
            break;
    }
    return true;
}

void CReversePolishNotation::PushOperator(CToken token) {
    const int priority = GetPriority(token.Kind());
    // Popping on equal priority makes operators group from the left: "8 - 3 - 2" becomes 8 3 - 2 -
    // and gives 3. In "2 + 3 * 4" the "+" has the lower priority and stays, giving 2 3 4 * +. An
    // open "(" shields the operators below it.
    while (!m_stack.empty() && !m_stack.back().Is(TOKEN_BLOCK_DEFINE_S) &&
           GetPriority(m_stack.back().Kind()) >= priority) {
        m_output.push_back(std::move(m_stack.back()));
        m_stack.pop_back();
    }
    m_stack.push_back(std::move(token));
}

bool CReversePolishNotation::Evaluate(CNumeral& result) const {
    std::vector<CNumeral> values;
    for (const CToken& token : m_output) {
        if (token.Is(TOKEN_NUMERAL)) {
            values.push_back(CNumeral::FromText(token.Text()));
            continue;
        }
        if (token.Is(TOKEN_MONADIC)) {
            if (values.empty())
                continue;
            CNumeral& top = values.back();
            if (token.Text() == "-") {
                top.Negate();
            } else if (token.Text() == "~") {
                top.Complement();
            } else if (token.Text() == "int") {
                top.ToIntKind();
            } else if (token.Text() == "float") {
                top.ToFloatKind();
            }
            continue;
        }
        if (values.size() < 2)
            return false;
        // The right operand was pushed last and so comes off first; swapping the two would break
        // subtraction, division, remainder and shifts.
        const CNumeral r = values.back();
        values.pop_back();
        const CNumeral l = values.back();
        values.pop_back();
        CNumeral value;
        switch (token.Kind()) {
            case TOKEN_PLUS:
                value = CNumeral::Add(l, r);
                break;
            case TOKEN_MINUS:
                value = CNumeral::Sub(l, r);
                break;
            case TOKEN_ASTERISK:
                value = CNumeral::Mul(l, r);
                break;
            case TOKEN_SLASH:
                if (!CNumeral::Div(l, r, value))
                    return false;
                break;
            case TOKEN_PERCENT:
                if (!CNumeral::Mod(l, r, value))
                    return false;
                break;
            case TOKEN_AND:
                value = CNumeral::And(l, r);
                break;
            case TOKEN_OR:
                value = CNumeral::Or(l, r);
                break;
            case TOKEN_XOR:
                value = CNumeral::Xor(l, r);
                break;
            case TOKEN_LSHIFT:
                value = CNumeral::ShiftLeft(l, r);
                break;
            case TOKEN_RSHIFT:
                value = CNumeral::ShiftRight(l, r);
                break;
            default:
                continue;  // an operator the table does not know consumes both operands
        }
        values.push_back(value);
    }
    // An empty expression leaves no value and "1 2" leaves two; both fail, and the caller's result
    // stays untouched, as on the other failures.
    if (values.size() != 1)
        return false;
    result = values.front();
    return true;
}

}  // namespace exfile
