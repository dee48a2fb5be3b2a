/*
 * Turns an EX source into classified tokens and runs the passes that rewrite or check them. Load
 * reads the bytes and has Tokenize split them into words and count lines. ExpandIncludes splices
 * in the tokens of included files, ApplyDefines swaps defined names for numerals, and
 * CheckNumerals reports malformed numbers. The includes must be expanded before the defines are
 * applied if definitions from an included file are to count in the including one. These passes
 * share the token list and m_cursor, which each sets back to the start.
 */
#include "data_files/ex/token_list.h"

#include <algorithm>
#include <map>

#include "data_files/ex/error_report.h"
#include "data_files/ex/numeral_text.h"
#include "foundation/files/file_functions.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"

namespace exfile {

namespace {

bool IsLead(char c) {
    return common::IsLeadByte(static_cast<unsigned char>(c));
}

// The line feed is listed too, so that it becomes a word of its own for the line count.
bool IsSeparator(char c) {
    return std::string_view("()[]<>{},;*+-/%&|~^=\n").find(c) != std::string_view::npos;
}

// Pass 1: comments dropped, separators spaced out, strings copied untouched.
std::string SpaceOutSeparators(std::string_view in) {
    std::string out;
    out.reserve(in.size() * 2);
    const std::size_t n = in.size();
    std::size_t p = 0;
    while (p < n) {
        const char c = in[p];
        // Inside a string no spaces are added and "//" starts no comment.
        if (c == '"') {
            out += c;
            ++p;
            while (p < n) {
                const char s = in[p++];
                out += s;
                // The byte after a backslash or lead byte is copied without a look at it, so \"
                // does not close the string and a trail byte equal to the backslash is not taken
                // for an escape.
                if (IsLead(s) || s == '\\') {
                    if (p < n)
                        out += in[p++];
                } else if (s == '"') {
                    break;
                }
            }
            continue;
        }
        // Two-byte characters are handled whole, because a Shift-JIS trail byte can equal a
        // separator such as '|' or '['.
        if (IsLead(c)) {
            if (p + 1 >= n)
                break;  // a lead byte cut off at the end is dropped
            if (static_cast<unsigned char>(c) == 0x81 && in[p + 1] == 0x40) {
                out += ' ';  // the ideographic space separates like a space
            } else {
                out += c;
                out += in[p + 1];
            }
            p += 2;
            continue;
        }
        if (c == '/') {
            if (p + 1 >= n)
                break;
            if (in[p + 1] == '/') {
                const std::size_t lineFeed = in.find('\n', p);
                if (lineFeed == std::string_view::npos)
                    break;
                // The line feed that ends the comment is written back, or the line numbers after
                // it would be too low.
                out += " \n ";
                p = lineFeed + 1;
                continue;
            }
        }
        if (c == '\r' || c == '\t') {
            out += ' ';
        } else if (IsSeparator(c)) {
            out += ' ';
            out += c;
            out += ' ';
        } else {
            out += c;
        }
        ++p;
    }
    return out;
}

}  // namespace

// Outside strings a word ends only at a space, which is enough because the first pass put spaces
// around every separator: "a=1;" gives a, =, 1 and ;. Strings keep their quotes so that
// ClassifyWord can recognise them.
std::vector<std::string> CTokenList::SplitWords(std::string_view bytes) {
    const std::string work = SpaceOutSeparators(bytes);
    std::vector<std::string> words;
    const std::size_t n = work.size();
    std::size_t q = 0;
    while (q < n) {
        const char c = work[q];
        if (c == ' ') {
            ++q;
        } else if (c == '\n') {
            words.emplace_back(1, '\n');
            ++q;
        } else if (c == '"') {
            std::string word(1, '"');
            ++q;
            while (q < n) {
                const char s = work[q++];
                if (IsLead(s)) {
                    word += s;
                    if (q < n)
                        word += work[q++];
                    continue;
                }
                word += s;
                if (s == '"' || s == '\n')
                    break;
                if (s == '\\') {
                    if (q >= n)
                        break;
                    const char escaped = work[q++];
                    if (escaped == 'n') {
                        // The backslash is already in the word, so the line feed overwrites it.
                        // Other escapes keep both characters: \" stays as backslash and quote and
                        // does not end the word.
                        word.back() = '\n';  // \n is the one escape that changes the text
                    } else {
                        word += escaped;
                    }
                }
            }
            words.push_back(std::move(word));
        } else {
            // The last word may have no space after it; min then turns npos into the end of the
            // text.
            const std::size_t end = std::min(work.find(' ', q), n);
            words.emplace_back(work.substr(q, end - q));
            q = end;
        }
    }
    return words;
}

// The fixed words are tried first, then the first character, the quotes and the absence of a
// period. A leading digit alone makes a numeral, so "12ab" counts as one until CheckNumerals
// reports it. A word such as "a.b" fits no rule and gets TOKEN_NONE.
int CTokenList::ClassifyWord(const std::string& word) {
    static const std::map<std::string, int> kWords = {
        {"int", TOKEN_DATATYPE},
        {"string", TOKEN_DATATYPE},
        {"float", TOKEN_DATATYPE},
        {"key", TOKEN_DATATYPE},
        {"#EX", TOKEN_SYSTEM},
        {"#define", TOKEN_SYSTEM},
        {"#include", TOKEN_SYSTEM},
        {"#gamename", TOKEN_SYSTEM},
        {"#EOF", TOKEN_SYSTEM},
        {";", TOKEN_SEMICOLON},
        {",", TOKEN_COMMA},
        {"(", TOKEN_BLOCK_DEFINE_S},
        {")", TOKEN_BLOCK_DEFINE_E},
        {"{", TOKEN_BLOCK_DATA_S},
        {"}", TOKEN_BLOCK_DATA_E},
        {"[", TOKEN_BLOCK_ARRAY_S},
        {"]", TOKEN_BLOCK_ARRAY_E},
        {"=", TOKEN_EQUAL},
        {"*", TOKEN_ASTERISK},
        {"/", TOKEN_SLASH},
        {"+", TOKEN_PLUS},
        {"-", TOKEN_MINUS},
        {"<", TOKEN_LT},
        {">", TOKEN_GT},
        {"%", TOKEN_PERCENT},
        {"&", TOKEN_AND},
        {"|", TOKEN_OR},
        {"^", TOKEN_XOR},
        {"~", TOKEN_TILDE},
    };
    if (auto it = kWords.find(word); it != kWords.end())
        return it->second;
    if (!word.empty() && word[0] >= '0' && word[0] <= '9')
        return TOKEN_NUMERAL;
    if (!word.empty() && word.front() == '"' && word.back() == '"')
        return TOKEN_STRING;
    if (word.find('.') == std::string::npos)
        return TOKEN_DATANAME;
    return TOKEN_NONE;
}

void CTokenList::Tokenize(std::string_view bytes) {
    std::vector<std::string> words = SplitWords(bytes);
    // The end marker also gives an empty source one token, so only a list with nothing loaded is
    // empty.
    words.emplace_back("#EOF");
    int line = 1;
    for (std::string& word : words) {
        if (word == "\n") {
            ++line;
            continue;
        }
        if (word.empty())
            continue;
        const int kind = ClassifyWord(word);
        // The quotes are cut off after classification. A lone quote passes as a string as well,
        // and for it size() - 2 would wrap, hence the size test.
        if (kind == TOKEN_STRING)
            word = word.size() <= 2 ? std::string() : word.substr(1, word.size() - 2);
        m_tokens.emplace_back(std::move(word), kind, line);
    }
}

bool CTokenList::Load(const std::string& path) {
    // The path is kept because ExpandIncludes finds included files relative to it and records it
    // among the files seen.
    m_name = path;
    m_cursor = 0;
    m_tokens.clear();
    std::vector<std::uint8_t> bytes;
    if (!filesystem::LoadFile(path, bytes)) {
        // A missing source is no error; one that is there but cannot be read
        // must not pass for an empty one.
        if (!filesystem::FileExists(path))
            return true;
        ReportError(nullptr,
                    common::FormatString(common::SJ("外部定義ファイル【%s】の読み込みに失敗しました").c_str(),
                                         path.c_str()));
        return false;
    }
    Tokenize(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return true;
}

// The cursor moves before the token is read; ExpandIncludes takes a null result as the end of the
// list.
CToken* CTokenList::Next() {
    ++m_cursor;
    return Current();
}

void CTokenList::ReportError(const CToken* token, const std::string& message) {
    WriteErrorReport(m_compileLog, token, message);
}

bool CTokenList::ExpandIncludes(std::vector<std::string>& includedFiles) {
    return ExpandIncludes(includedFiles, 0);
}

bool CTokenList::ExpandIncludes(std::vector<std::string>& includedFiles, int depth) {
    if (m_tokens.empty())
        return true;
    // Names are added but not taken out again on return, so a second include of the same path is
    // refused even when the two are not nested.
    includedFiles.push_back(m_name);
    for (m_cursor = 0; m_cursor < Size(); ++m_cursor) {
        const CToken& directive = m_tokens[m_cursor];
        if (!directive.Is(TOKEN_SYSTEM) || directive.Text() != "#include")
            continue;
        const std::string& needString = common::SJ("#includの次は 必ず文字列を記述してください");
        CToken* name = Next();
        if (!name) {
            ReportError(nullptr, needString);
            return false;
        }
        if (!name->Is(TOKEN_STRING)) {
            ReportError(name, needString);
            return false;
        }
        // The path starts from the directory of the including file, not the working directory, and
        // ends in ".inc".
        const std::string path =
            common::GetDirectoryName(m_name) + common::RemoveExtension(name->Text()) + ".inc";
        if (!filesystem::FileExists(path)) {
            ReportError(name, common::SJ("#includに指定されたファイルが存在しません"));
            return false;
        }
        if (std::find(includedFiles.begin(), includedFiles.end(), path) != includedFiles.end()) {
            ReportError(name, common::SJ("#includの再帰宣言が検出されました"));
            return false;
        }
        CTokenList included(m_compileLog);
        // The depth is tested first, so a file beyond the limit is not even read. The included
        // list expands its own includes before it is merged, and it shares the compile log.
        if (depth + 1 >= kMaxIncludeDepth || !included.Load(path) ||
            !included.ExpandIncludes(includedFiles, depth + 1)) {
            ReportError(name, common::SJ("#includの反映に失敗しました"));
            return false;
        }
        // The tokens go in right behind the file name, while the directive and the name stay in
        // the list. The insertion may move the storage, so name and directive must not be used
        // after it.
        m_tokens.insert(m_tokens.begin() + m_cursor + 1, included.m_tokens.begin(), included.m_tokens.end());
        // The cursor lands on the last inserted token, as these are already expanded. With the
        // name at 5 and three tokens inserted at 6 to 8, it becomes 8 and the loop goes on at 9.
        m_cursor += included.Size();
    }
    return true;
}

bool CTokenList::CheckNumerals() {
    bool ok = true;
    // The loop goes on after a bad numeral, so one run reports them all; "0x10", for example, fits
    // neither form.
    for (m_cursor = 0; m_cursor < Size(); ++m_cursor) {
        const CToken& token = m_tokens[m_cursor];
        if (token.Is(TOKEN_NUMERAL) && !IsFloatText(token.Text()) && !IsIntegerText(token.Text())) {
            ReportError(&token, common::SJ("数字トークンを数値に変換できませんでした"));
            ok = false;
        }
    }
    return ok;
}

// Works in two rounds, first collecting the definitions and then replacing names, so a name is
// also replaced where it stands before its #define. The directives stay in the list.
bool CTokenList::ApplyDefines() {
    bool ok = true;
    std::map<std::string, std::string> defines;
    const std::string define = "#define";
    for (m_cursor = 0; m_cursor < Size(); ++m_cursor) {
        if (m_tokens[m_cursor].Text() != define)
            continue;
        const int at = m_cursor;
        if (at + 3 < Size()) {
            m_cursor = at + 3;
            // The value must be a single numeral token. "-1" is refused, since its '-' is a token
            // of its own.
            if (m_tokens[at + 1].Is(TOKEN_DATANAME) && m_tokens[at + 2].Is(TOKEN_EQUAL) &&
                m_tokens[at + 3].Is(TOKEN_NUMERAL)) {
                defines.emplace(m_tokens[at + 1].Text(), m_tokens[at + 3].Text());  // the first one wins
                continue;
            }
        }
        ReportError(&m_tokens[at],
                    common::SJ("#defineの記述が不正です 必ず 【#define 名前 = 数字】の形にしてください"));
        ok = false;
    }
    for (int i = 0; i < Size(); ++i) {
        if (i > 0 && m_tokens[i - 1].Text() == define)
            continue;  // the defined name itself
        CToken& token = m_tokens[i];
        if (!token.Is(TOKEN_DATANAME))
            continue;
        if (auto it = defines.find(token.Text()); it != defines.end()) {
            // Only text and kind change; the line stays that of the place of use, so later reports
            // point there.
            token.SetText(it->second);
            token.SetKind(TOKEN_NUMERAL);
        }
    }
    return ok;
}

}  // namespace exfile
