/*
 * Turns a token list into CDefineData entries obtained from a factory, one top-level entry for
 * each definition: a name followed by "=" for a value or array, "(" for a table or "*" for a tree.
 * All the parsers share the list's cursor: a helper starts with it on or just before its first
 * token and leaves it on the last token it used, and the loop in Parse then steps to the next
 * name. Signs and int/float prefixes are collected first and applied once the number is known. The
 * first error is reported and ends the parse with false, and entries already made are not taken
 * back here.
 */
#include "data_files/ex/analyse_file.h"

#include "data_files/ex/define_data_factory.h"
#include "data_files/ex/error_report.h"
#include "data_files/ex/numeral_text.h"
#include "data_files/ex/reverse_polish_notation.h"
#include "data_files/ex/token_list.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"

namespace exfile {

namespace {

using common::SJ;

// A period outside double-byte characters.
bool HasPeriod(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips the trail byte, so only whole single-byte characters are compared. A lead byte at
        // the very end moves i past size(), which simply ends the loop.
        if (common::IsLeadByte(static_cast<unsigned char>(text[i]))) {
            ++i;
        } else if (text[i] == '.') {
            return true;
        }
    }
    return false;
}

// Keeps the entry's type in step with the kind the number has after its prefix was applied, not
// the kind it was written in.
void StoreNumber(const CNumeral& value, CDefineData& data) {
    if (value.IsFloat()) {
        data.SetType(CDefineData::kFloat);
        data.SetFloat(value.FloatValue());
    } else {
        data.SetType(CDefineData::kInt);
        data.SetInt(value.IntValue());
    }
}

}  // namespace

void CAnalyseFile::ReportError(const std::string& message) {
    WriteErrorReport(m_compileLog, nullptr, message);
}

// The token may be null, as when ReadExpression is given no opening location; the message then
// goes out just as from ReportError.
void CAnalyseFile::ReportErrorAt(const CToken* token, const std::string& message) {
    WriteErrorReport(m_compileLog, token, message);
}

// An empty list succeeds and makes nothing. Failures are often reported twice, first by the helper
// with the exact cause, then here at the token after the name.
bool CAnalyseFile::Parse(CTokenList& list, CDefineDataFactory& factory) {
    for (list.SetCursor(0); CToken* token = list.Current(); list.Next()) {
        if (token->Is(TOKEN_SYSTEM)) {
            // Directives have done their work in the preprocessor.
            if (token->Text() == "#define") {
                // The loop's own Next follows the continue, so a #define takes four tokens in all
                // and #include or #gamename two. Other directives take just their own token.
                list.SetCursor(list.Cursor() + 3);
            } else if (token->Text() == "#include" || token->Text() == "#gamename") {
                list.SetCursor(list.Cursor() + 1);
            }
            continue;
        }
        // A name may be written bare or as a string; both forms go through the same period check.
        if (!token->Is(TOKEN_DATANAME) && !token->Is(TOKEN_STRING)) {
            ReportErrorAt(token, SJ("定義データは 必ず定義名から記述してください"));
            return false;
        }
        const std::string name = token->Text();
        if (HasPeriod(name)) {
            ReportErrorAt(token, SJ("定義名にはドット【.】を含めないでください"));
            return false;
        }
        // From here the cursor is on the token after the name, which is where the three kinds of
        // parser expect it.
        CToken* next = list.Next();
        if (!next) {
            ReportError(SJ("定義名の後は【=】【(】【*】のみ有効です"));
            return false;
        }
        if (next->Is(TOKEN_EQUAL)) {
            CDefineData* data = factory.Create();
            // A factory that yields nothing stops the parse without any report.
            if (!data)
                return false;
            data->SetTopLevel(true);
            if (!ParseValue(factory, list, *data)) {
                ReportErrorAt(next, SJ("定義の解析に失敗しました"));
                return false;
            }
            // The name is given only after the value parsed, so a failed definition leaves an
            // unnamed entry behind. Tables do the same, while a tree is named before its parsing
            // starts.
            data->SetName(name);
        } else if (next->Is(TOKEN_BLOCK_DEFINE_S)) {
            CDefineData* data = factory.Create();
            if (!data)
                return false;
            data->SetTopLevel(true);
            if (!ParseTable(list, *data, factory)) {
                ReportErrorAt(next, SJ("２次元配列定義の解析に失敗しました"));
                return false;
            }
            // The two checks have opposite senses: this one returns true when a key is repeated,
            // the next returns false when a format is bad.
            if (CheckTableKeys(data->Formats(), data->Rows())) {
                ReportErrorAt(next, SJ("２次元配列定義のキーに重複がありました"));
                return false;
            }
            if (!CheckNestedFormats(data->Rows(), data->Formats())) {
                ReportErrorAt(next, SJ("２次元配列定義のフォーマットに不正がありました"));
                return false;
            }
            data->SetName(name);
        } else if (next->Is(TOKEN_ASTERISK)) {
            CDefineData* data = factory.Create();
            if (!data)
                return false;
            data->SetName(name);
            data->SetTopLevel(true);
            if (!ParseTree(*data, factory, list)) {
                ReportErrorAt(next, SJ("ツリー定義の解析に失敗しました"));
                return false;
            }
        } else {
            ReportErrorAt(next, SJ("定義名の後は【=】【(】【*】のみ有効です"));
            return false;
        }
    }
    return true;
}

// Reads an optional sign, then an optional int or float, in that order only: "- int 3" passes,
// while in "int - 3" the minus is left as the current token and the caller rejects it. The token
// must not be null on entry; on success it is the first token after the prefix, with the cursor on
// it.
bool CAnalyseFile::ReadPrefix(CTokenList& list, CToken*& token, Prefix& prefix, const char* signOnlyMessage) {
    if (token->Is(TOKEN_PLUS) || token->Is(TOKEN_MINUS)) {
        prefix.hasSign = true;
        prefix.negate = token->Is(TOKEN_MINUS);
        token = list.Next();
        if (!token) {
            ReportError(SJ(signOnlyMessage));
            return false;
        }
    }
    if (token->Is(TOKEN_DATATYPE)) {
        if (token->Text() != "int" && token->Text() != "float") {
            ReportErrorAt(token, SJ("【string】【key】への明示的型変換は行えません"));
            return false;
        }
        // Points into the token list rather than copying, so the list must stay unchanged until
        // ApplyPrefix has read the type's name.
        prefix.conversion = token;
        token = list.Next();
        if (!token) {
            ReportErrorAt(prefix.conversion, SJ("型のみは定義できません"));
            return false;
        }
    }
    return true;
}

// The sign comes before the conversion, so "- int 2.7" converts -2.7. The converted flag is
// optional and is set only when the kind really changes; it is never cleared, so a caller that
// passes one must start it at false.
void CAnalyseFile::ApplyPrefix(const Prefix& prefix, CNumeral& value, bool* converted) {
    if (prefix.negate)
        value.Negate();
    if (!prefix.conversion)
        return;
    const bool toFloat = prefix.conversion->Text() == "float";
    if (toFloat == value.IsFloat())
        return;  // the prefix names the type it already has
    if (toFloat) {
        value.ToFloatKind();
    } else {
        value.ToIntKind();
    }
    if (converted)
        *converted = true;
}

// Copies the tokens from the opening bracket through its matching close, both included, and
// evaluates them in reverse Polish form. The cursor must be on the opening bracket at the call.
bool CAnalyseFile::ReadExpression(CTokenList& list, const CToken* openLocation, CNumeral& value) {
    std::vector<CToken> tokens;
    int opened = 1;
    int closed = 0;
    tokens.push_back(*list.Current());
    // The first bracket is already counted. For "( 1 + ( 2 ) )" the inner pair makes it 2 opened
    // and 1 closed, and the last bracket evens the counts and ends the loop.
    while (opened != closed) {
        CToken* token = list.Next();
        if (!token) {
            ReportErrorAt(openLocation, SJ("式の構文が正しくありません"));
            return false;
        }
        tokens.push_back(*token);
        if (token->Is(TOKEN_BLOCK_DEFINE_S))
            ++opened;
        if (token->Is(TOKEN_BLOCK_DEFINE_E))
            ++closed;
    }
    // The cursor stays on this closing bracket, which also serves as the position for build and
    // evaluation errors.
    const CToken* close = list.Current();
    CReversePolishNotation expression;
    if (!expression.Build(tokens)) {
        ReportErrorAt(close, SJ("式の作成に失敗しました"));
        return false;
    }
    if (!expression.Evaluate(value)) {
        ReportErrorAt(close, SJ("式の計算に失敗しました"));
        return false;
    }
    return true;
}

bool CAnalyseFile::ParseNumeral(const CToken& numeral, const Prefix& prefix, CDefineData& data) {
    int i = 0;
    float f = 0.0f;
    CNumeral value;
    // The integer reading is tried first, so a float results only from text that ToInt refuses.
    // For "- float 3" the value is int 3, then -3, then stored as a float.
    if (ToInt(numeral.Text(), i)) {
        value = CNumeral::MakeInt(i);
    } else if (ToFloat(numeral.Text(), f)) {
        value = CNumeral::MakeFloat(f);
    } else {
        ReportErrorAt(&numeral, SJ("【int】【float】への型変換が行えませんでした"));
        return false;
    }
    ApplyPrefix(prefix, value, nullptr);
    StoreNumber(value, data);
    return true;
}

bool CAnalyseFile::ParseValue(CDefineDataFactory& factory, CTokenList& list, CDefineData& data) {
    CToken* token = list.Next();
    if (!token) {
        ReportError(SJ("右辺が存在しません"));
        return false;
    }
    Prefix prefix;
    if (!ReadPrefix(list, token, prefix, "符号のみは定義できません"))
        return false;
    if (token->Is(TOKEN_NUMERAL))
        return ParseNumeral(*token, prefix, data);
    // A string or an array takes no prefix; with one, it falls through to the error at the end.
    if (token->Is(TOKEN_STRING) && !prefix.Any()) {
        data.SetType(CDefineData::kString);
        data.SetString(token->Text());
        return true;
    }
    if (token->Is(TOKEN_BLOCK_ARRAY_S) && !prefix.Any())
        return ParseArray(factory, list, data);
    // A bracketed expression does take a prefix, applied to its result: "-(1 + 2)" gives -3.
    if (token->Is(TOKEN_BLOCK_DEFINE_S)) {
        CNumeral value;
        if (!ReadExpression(list, token, value))
            return false;
        ApplyPrefix(prefix, value, nullptr);
        StoreNumber(value, data);
        return true;
    }
    ReportErrorAt(token, SJ("定義の右辺が不正です"));
    return false;
}

// The cursor must be on the opening bracket. Elements may be numbers, strings or expressions; a
// nested array matches no branch and is an error.
bool CAnalyseFile::ParseArray(CDefineDataFactory& factory, CTokenList& list, CDefineData& data) {
    const CToken* bracket = list.Current();
    data.SetType(CDefineData::kArray);
    CToken* token = list.Next();
    if (!token) {
        ReportErrorAt(bracket, SJ("配列定義が不正です"));
        return false;
    }
    std::vector<CDefineData*> elements;
    for (;;) {
        // Made before the token is examined, so "[1, 2, ]" draws three entries from the factory
        // but lists two. Elements are not marked top-level.
        CDefineData* element = factory.Create();
        if (!element)
            return false;
        Prefix prefix;
        if (!ReadPrefix(list, token, prefix, "型のみは定義できません"))
            return false;
        if (token->Is(TOKEN_NUMERAL)) {
            if (!ParseNumeral(*token, prefix, *element))
                return false;
        } else if (token->Is(TOKEN_STRING) && !prefix.Any()) {
            element->SetType(CDefineData::kString);
            element->SetString(token->Text());
        } else if (token->Is(TOKEN_BLOCK_DEFINE_S)) {
            CNumeral value;
            if (!ReadExpression(list, nullptr, value))
                return false;
            ApplyPrefix(prefix, value, nullptr);
            StoreNumber(value, *element);
        } else if (token->Is(TOKEN_BLOCK_ARRAY_E) && !prefix.Any()) {
            break;  // "]" after ",": the element made for this position stays untyped
        } else {
            ReportErrorAt(bracket, SJ("配列にデータが記入されていません"));
            return false;
        }
        elements.push_back(element);
        token = list.Next();
        if (!token) {
            ReportErrorAt(bracket, SJ("配列定義が不正です"));
            return false;
        }
        if (token->Is(TOKEN_BLOCK_ARRAY_E))
            break;
        if (!token->Is(TOKEN_COMMA)) {
            ReportErrorAt(bracket, SJ("配列定義の最後は]で終わらせてください"));
            return false;
        }
        token = list.Next();
        if (!token) {
            ReportErrorAt(bracket, SJ("配列定義が不正です"));
            return false;
        }
    }
    // Reached with nothing listed for "[]", where the closing bracket comes before any element.
    if (elements.empty()) {
        ReportErrorAt(bracket, SJ("配列にデータが記入されていません"));
        return false;
    }
    // The list is handed over only when the whole array has been read; after an error the entry
    // has the array type but none of these elements.
    data.Elements() = std::move(elements);
    return true;
}

}  // namespace exfile
