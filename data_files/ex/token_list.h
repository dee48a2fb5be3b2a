#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data_files/ex/debug_output_wrapper.h"
#include "data_files/ex/token.h"

namespace exfile {

// The tokens of one EX source with a cursor that every later pass moves.
// After tokenizing, the list always ends with the TOKEN_SYSTEM token "#EOF".
// The preprocessing steps (includes, numeral check, defines) run in place.
class CTokenList {
public:
    // Includes nested deeper than this fail: a path that names the same file
    // another way (".\a" in a.inc) escapes the recursion test and would
    // otherwise recurse without end.
    static constexpr int kMaxIncludeDepth = 32;

    // compileLog may be none; reports then go to the debug output only.
    explicit CTokenList(std::string* compileLog) : m_compileLog(compileLog) {}
    CTokenList(const CTokenList&) = delete;
    CTokenList& operator=(const CTokenList&) = delete;
    virtual ~CTokenList() = default;

    // Empties the list, keeps path as its name and tokenizes the file. A
    // missing file leaves the list empty and succeeds; a file that exists but
    // cannot be read is reported and fails.
    bool Load(const std::string& path);
    // Appends the tokens of the bytes ("#EOF" last).
    void Tokenize(std::string_view bytes);

    // Pass 1 and 2 of the lexer: the words of the bytes, line feeds as words of their own.
    static std::vector<std::string> SplitWords(std::string_view bytes);
    static int ClassifyWord(const std::string& word);

    const std::string& Name() const { return m_name; }
    int Size() const { return static_cast<int>(m_tokens.size()); }
    bool Empty() const { return m_tokens.empty(); }
    const std::vector<CToken>& Tokens() const { return m_tokens; }
    CToken* At(int index) { return (index >= 0 && index < Size()) ? &m_tokens[index] : nullptr; }

    int Cursor() const { return m_cursor; }
    void SetCursor(int cursor) { m_cursor = cursor; }
    // The token at the cursor, or none when the cursor is past the end.
    CToken* Current() { return At(m_cursor); }
    // Moves the cursor on by one and returns the token there, or none.
    CToken* Next();

    void ReportError(const CToken* token, const std::string& message);

    // Inserts the tokens of every "#include"d file after its directive.
    bool ExpandIncludes(std::vector<std::string>& includedFiles);
    // False when a numeral token is neither an integer nor a fraction text.
    bool CheckNumerals();
    // Replaces defined names by their numerals over the whole list.
    bool ApplyDefines();

private:
    bool ExpandIncludes(std::vector<std::string>& includedFiles, int depth);

    std::string m_name;
    std::vector<CToken> m_tokens;
    int m_cursor = 0;
    CDebugOutputWrapper m_debugOutput;
    std::string* m_compileLog;
};

}  // namespace exfile
