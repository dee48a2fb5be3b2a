#pragma once

#include <string>

namespace exfile {

// Kinds of the tokens of an EX source. TOKEN_MONADIC, TOKEN_LSHIFT and
// TOKEN_RSHIFT are never made by the lexer: the expression builder gives them.
enum TokenKind : int {
    TOKEN_NONE = 0,
    TOKEN_DATATYPE = 1,
    TOKEN_SYSTEM = 2,
    TOKEN_SEMICOLON = 3,
    TOKEN_COMMA = 4,
    TOKEN_BLOCK_DEFINE_S = 5,
    TOKEN_BLOCK_DEFINE_E = 6,
    TOKEN_BLOCK_DATA_S = 7,
    TOKEN_BLOCK_DATA_E = 8,
    TOKEN_BLOCK_ARRAY_S = 9,
    TOKEN_BLOCK_ARRAY_E = 10,
    TOKEN_EQUAL = 11,
    TOKEN_ASTERISK = 12,
    TOKEN_SLASH = 13,
    TOKEN_PLUS = 14,
    TOKEN_MINUS = 15,
    TOKEN_NUMERAL = 16,
    TOKEN_STRING = 17,
    TOKEN_DATANAME = 18,
    TOKEN_LT = 19,
    TOKEN_GT = 20,
    TOKEN_MONADIC = 21,
    TOKEN_LSHIFT = 22,
    TOKEN_RSHIFT = 23,
    TOKEN_PERCENT = 24,
    TOKEN_AND = 25,
    TOKEN_OR = 26,
    TOKEN_XOR = 27,
    TOKEN_TILDE = 28,
    COMMENT = 29,
};

// The enumerator's own name ("TOKEN_NONE" ...), as location lines show it;
// empty for a kind outside the table.
const char* TokenKindName(int kind);

// One word of an EX source (Shift-JIS) with its kind and 1-based line.
class CToken {
public:
    CToken() = default;
    CToken(std::string text, int kind, int line) : m_text(std::move(text)), m_kind(kind), m_line(line) {}
    CToken(const CToken&) = default;
    CToken(CToken&&) = default;
    CToken& operator=(const CToken&) = default;
    CToken& operator=(CToken&&) = default;
    virtual ~CToken() = default;

    const std::string& Text() const { return m_text; }
    int Kind() const { return m_kind; }
    int Line() const { return m_line; }
    void SetText(std::string text) { m_text = std::move(text); }
    void SetKind(int kind) { m_kind = kind; }

    bool Is(int kind) const { return m_kind == kind; }

    // The location line of error reports: line, text and kind name.
    std::string Describe() const;

private:
    std::string m_text;
    int m_kind = TOKEN_NONE;
    int m_line = 0;
};

}  // namespace exfile
