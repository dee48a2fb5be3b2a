/*
 * Makes the readable location text for error reports from a token's line, text and kind name.
 */
#include "data_files/ex/token.h"

#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"

namespace exfile {

const char* TokenKindName(int kind) {
    // The kind is the index, so the entries must keep the order of TokenKind: 16 picks
    // "TOKEN_NUMERAL". A kind inserted in the enum needs its name at the same place here, or later
    // names shift.
    static const char* const kNames[] = {
        "TOKEN_NONE",
        "TOKEN_DATATYPE",
        "TOKEN_SYSTEM",
        "TOKEN_SEMICOLON",
        "TOKEN_COMMA",
        "TOKEN_BLOCK_DEFINE_S",
        "TOKEN_BLOCK_DEFINE_E",
        "TOKEN_BLOCK_DATA_S",
        "TOKEN_BLOCK_DATA_E",
        "TOKEN_BLOCK_ARRAY_S",
        "TOKEN_BLOCK_ARRAY_E",
        "TOKEN_EQUAL",
        "TOKEN_ASTERISK",
        "TOKEN_SLASH",
        "TOKEN_PLUS",
        "TOKEN_MINUS",
        "TOKEN_NUMERAL",
        "TOKEN_STRING",
        "TOKEN_DATANAME",
        "TOKEN_LT",
        "TOKEN_GT",
        "TOKEN_MONADIC",
        "TOKEN_LSHIFT",
        "TOKEN_RSHIFT",
        "TOKEN_PERCENT",
        "TOKEN_AND",
        "TOKEN_OR",
        "TOKEN_XOR",
        "TOKEN_TILDE",
        "COMMENT",
    };
    // Kinds are plain ints that callers can set freely, hence the check on both bounds.
    if (kind < 0 || kind >= static_cast<int>(sizeof kNames / sizeof kNames[0]))
        return "";
    return kNames[kind];
}

std::string CToken::Describe() const {
    return common::FormatString(common::SJ("【Line：%d】【Name：%s】【Type：%s】").c_str(), m_line,
                                m_text.c_str(), TokenKindName(m_kind));
}

}  // namespace exfile
