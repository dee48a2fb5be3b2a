/*
 * Parses a text table statement by statement and fills the rows and keys that the base class
 * answers from. Load decodes the bytes and hands each leading token to RunStatement, which picks
 * the parser for that keyword; the parsers pull the rest from the same token reader. Statements
 * act at once on the rows that exist, so order matters: NumofLink makes rows, NumofDWORD and
 * NumofString give them cells, and DefaultDWORD and DWORD write into these. The first error ends
 * the load, and what was stored until then stays.
 */
#include "data_files/xxi/app.h"

#include <algorithm>

#include "foundation/debug_printf.h"
#include "foundation/text/sjis_literal.h"

namespace xxi {

// The message is itself the format string, so it needs one %d for the line and no other
// conversion. Returning false lets a parser report and fail in one statement.
bool CApp::Report(const char* message) {
    common::DebugPrintf(common::SJ(message).c_str(), m_text.GetLine());
    return false;
}

bool CApp::ReportTooLarge(const char* keyword, int value) {
    common::DebugPrintf(common::SJ("XXI解析エラー(%d)\n【 %s = %d 】は表の大きさの上限を超えました").c_str(),
                        m_text.GetLine(), keyword, value);
    return false;
}

bool CApp::Load(const char* path) {
    m_text.Close();
    Clear();
    m_path = path ? path : "";
    if (!m_text.Load(m_path)) {
        common::DebugPrintf(common::SJ("XXIファイル【 %s 】読み込みに失敗しました\n").c_str(),
                            m_path.c_str());
        return false;
    }
    // Has to come before the first token: it turns the stored bytes into readable text and sets
    // the line count to 1.
    m_text.Decode();
    std::string keyword;
    CTokenFile::Kind kind;
    while (m_text.GetToken(keyword, kind)) {
        if (!RunStatement(keyword))
            return false;
    }
    // GetToken returns false both at the end of the text and on a bad token; only the error state
    // tells the two apart.
    if (m_text.HasError())
        return Report("XXI解析エラー(%d)\nトークン解析エラーです");
    m_text.Close();
    return true;
}

bool CApp::RunStatement(const std::string& keyword) {
    if (keyword == "Version")
        return ParseVersion();
    if (keyword == "NumofLink")
        return ParseNumofLink();
    if (keyword == "NumofDWORD")
        return ParseNumofDWORD();
    if (keyword == "NumofString")
        return ParseNumofString();
    if (keyword == "DefaultDWORD")
        return ParseDefaultDWORD();
    if (keyword == "DWORD")
        return ParseDWORD();
    if (keyword == "data")
        return ParseData();
    common::DebugPrintf(common::SJ("%s (%d)\n【 %s 】解析不能なキーワードです").c_str(), m_path.c_str(),
                        m_text.GetLine(), keyword.c_str());
    return false;
}

bool CApp::ParseVersion() {
    if (!m_text.TakePunctuation('='))
        return Report("XXI解析エラー(%d)\n【 Version 】の後に【 = 】がありません");
    int value = 0;
    if (!m_text.GetNumber(value))
        return Report("XXI解析エラー(%d)\n【 Version = 】の後に数値がありません");
    m_version = value;
    return true;
}

bool CApp::ParseCount(const char* missingEqual, const char* missingNumber, int& value) {
    if (!m_text.TakePunctuation('='))
        return Report(missingEqual);
    if (!m_text.GetNumber(value))
        return Report(missingNumber);
    return true;
}

bool CApp::ParseNumofLink() {
    int value = 0;
    if (!ParseCount("XXI解析エラー(%d)\n【 NumofLink 】の後に【 = 】がありません",
                    "XXI解析エラー(%d)\n【 NumofLink = 】の後に数値がありません", value)) {
        return false;
    }
    // New rows start empty: a row without columns counts as one cell.
    if (value > kMaxCells)
        return ReportTooLarge("NumofLink", value);
    // A repeated NumofLink above 0 replaces the rows together with their cells, so NumofDWORD and
    // NumofString must come after it to give the new rows columns.
    m_numofLink = value;
    if (value > 0)
        m_links.assign(static_cast<std::size_t>(value), CLink{});
    return true;
}

bool CApp::ParseNumofDWORD() {
    int value = 0;
    if (!ParseCount("XXI解析エラー(%d)\n【 NumofDWORD 】の後に【 = 】がありません",
                    "XXI解析エラー(%d)\n【 NumofDWORD = 】の後に数値がありません", value)) {
        return false;
    }
    if (value > 0) {
        // All rows have the same number of cells, so the first one stands for the rest.
        const long long strings =
            m_links.empty() ? 0 : static_cast<long long>(m_links.front().m_strings.size());
        // 4096 rows with 4096 DWORDs would be 16777216 cells against 4194304 allowed. Without rows
        // the product is 0, so the value is also checked by itself. The arithmetic is 64-bit
        // because the product can exceed an int.
        if (static_cast<long long>(m_links.size()) * std::max(1LL, value + strings) > kMaxCells ||
            value > kMaxCells) {
            return ReportTooLarge("NumofDWORD", value);
        }
    }
    m_numofDWORD = value;
    if (value > 0) {
        // Repeating the statement sets the cells back to 0, defaults included.
        for (CLink& link : m_links)
            link.m_dwords.assign(static_cast<std::size_t>(value), 0);
    }
    return true;
}

bool CApp::ParseNumofString() {
    int value = 0;
    if (!ParseCount("XXI解析エラー(%d)\n【 NumofString 】の後に【 = 】がありません",
                    "XXI解析エラー(%d)\n【 NumofString = 】の後に数値がありません", value)) {
        return false;
    }
    if (value > 0) {
        const long long dwords =
            m_links.empty() ? 0 : static_cast<long long>(m_links.front().m_dwords.size());
        // DWORD cells already declared count against the same limit: 4096 rows with 512 of them
        // and 1024 strings would make 6291456 cells.
        if (static_cast<long long>(m_links.size()) * std::max(1LL, value + dwords) > kMaxCells ||
            value > kMaxCells) {
            return ReportTooLarge("NumofString", value);
        }
    }
    m_numofString = value;
    if (value > 0) {
        for (CLink& link : m_links)
            link.m_strings.resize(static_cast<std::size_t>(value));
    }
    return true;
}

// The default is not remembered: it is written into the rows that exist now, so DWORD lines after
// it override it, and a default given after them overwrites their values.
bool CApp::ParseDefaultDWORD() {
    if (!m_text.TakePunctuation('['))
        return Report("XXI解析エラー(%d)\n【 DefaultDWORD 】の後に【 [ 】がありません");
    int column = 0;
    if (!m_text.GetNumber(column))
        return Report("XXI解析エラー(%d)\n【 DefaultDWORD[ 】の後に数値がありません");
    if (!m_text.TakePunctuation(']')) {
        return Report("XXI解析エラー(%d)\n【 DefaultDWORD[nNum 】の後に【 ] 】がありません");
    }
    if (!m_text.TakePunctuation('=')) {
        return Report("XXI解析エラー(%d)\n【 DefaultDWORD[nNum] 】の後に【 = 】がありません");
    }
    int value = 0;
    if (!m_text.GetNumber(value)) {
        return Report("XXI解析エラー(%d)\n【 DefaultDWORD[nNum] = 】の後に数値がありません");
    }
    if (column < 0 || column >= m_numofDWORD) {
        common::DebugPrintf(
            common::SJ("XXI解析エラー(%d)\n【 DefaultDWORD[%d] 】の列番号がNumofDWORDを超えました").c_str(),
            m_text.GetLine(), column);
        return false;
    }
    // Rows made after the columns were declared hold none; they are left alone.
    for (CLink& link : m_links) {
        if (static_cast<std::size_t>(column) < link.m_dwords.size()) {
            link.m_dwords[static_cast<std::size_t>(column)] = static_cast<std::uint32_t>(value);
        }
    }
    return true;
}

bool CApp::ParseDWORD() {
    if (!m_text.TakePunctuation('{'))
        return Report("XXI解析エラー(%d)\n【 unsigned int 】の後に【 { 】がありません");
    // A later NumofLink of 0 lowers the count but keeps the rows, so the smaller of the two bounds
    // the row numbers.
    const long long rows = std::min<long long>(m_numofLink, static_cast<long long>(m_links.size()));
    for (;;) {
        if (m_text.TakePunctuation('}'))
            return true;
        int first = 0;
        int last = 0;
        if (m_text.TakePunctuation('[')) {
            if (!m_text.GetNumber(first)) {
                return Report("XXI解析エラー(%d)\n【 unsigned int { ... [ 】の後に数値がありません");
            }
            // In [2-5] the minus must be taken here as punctuation; otherwise the next number
            // would be read as -5.
            if (!m_text.TakePunctuation('-')) {
                return Report("XXI解析エラー(%d)\n【 unsigned int { ... [nNum1 】の後に【 - 】がありません");
            }
            if (!m_text.GetNumber(last)) {
                return Report("XXI解析エラー(%d)\n【 unsigned int { ... [nNum1- 】の後に数値がありません");
            }
            if (!m_text.TakePunctuation(']')) {
                return Report(
                    "XXI解析エラー(%d)\n【 unsigned int { ... [nNum1-nNum2 】の後に【 ] 】がありません");
            }
            // Only the bounds are checked, not their order: [5-2] passes, and its values are read
            // but written to no row.
            if (first < 0 || first >= rows || last < 0 || last >= rows) {
                common::DebugPrintf(
                    common::SJ("XXI解析エラー(%d)\n[%d - %d]の範囲がNumofLinkを超えました").c_str(),
                    m_text.GetLine(), first, last);
                return false;
            }
        } else {
            if (!m_text.GetNumber(first)) {
                return Report("XXI解析エラー(%d)\n【 unsigned int { ... 】の後に数値がありません");
            }
            if (first < 0 || first >= rows) {
                common::DebugPrintf(
                    common::SJ("XXI解析エラー(%d)\n[%d]の行番号がNumofLinkを超えました").c_str(),
                    m_text.GetLine(), first);
                return false;
            }
            last = first;
        }
        // A row part without a comma after it writes nothing.
        if (!m_text.TakePunctuation(','))
            continue;
        if (!ParseValues(first, last))
            return false;
    }
}

// A comma promises another value, so a trailing one is an error. Each value goes to all rows of
// the range before the next is read, so when a line has too many values, the ones that fit are
// already stored.
bool CApp::ParseValues(int first, int last) {
    for (std::size_t column = 0;; ++column) {
        int value = 0;
        if (!m_text.GetNumber(value)) {
            return Report("XXI解析エラー(%d)\n【 unsigned int { ..., 】の後に数値がありません");
        }
        for (int row = first; row <= last; ++row) {
            // The index is in bounds because ParseDWORD has checked first and last against the
            // rows.
            auto& dwords = m_links[static_cast<std::size_t>(row)].m_dwords;
            if (column >= dwords.size())
                return Report("XXI解析エラー(%d)\nデータの個数がNumofDWORDを超えました");
            dwords[column] = static_cast<std::uint32_t>(value);
        }
        if (!m_text.TakePunctuation(','))
            return true;
    }
}

bool CApp::ParseData() {
    std::string word;
    CTokenFile::Kind kind;
    // Checking the kind as well keeps a quoted "DWORD" from passing as the keyword.
    if (!m_text.GetToken(word, kind) || kind != CTokenFile::Kind::kIdentifier || word != "DWORD") {
        return Report("XXI解析エラー(%d)\n【 data 】の後に【 unsigned int 】がありません");
    }
    if (!m_text.TakePunctuation('{')) {
        return Report("XXI解析エラー(%d)\n【 data unsigned int 】の後に【 { 】がありません");
    }
    for (;;) {
        if (m_text.TakePunctuation('}'))
            return true;
        std::string key;
        if (!m_text.GetKey(key)) {
            // The error state belongs to the last token read, so it is examined before another one
            // is taken.
            if (m_text.GetError() == CTokenFile::Error::kUnclosedKey) {
                return Report(
                    "XXI解析エラー(%d)\n【 data unsigned int 】のキーが【 \" 】で閉じられていません");
            }
            return Report("XXI解析エラー(%d)\n【 data unsigned int 】のキーが文字列ではありません");
        }
        if (!m_text.TakePunctuation('=')) {
            return Report("XXI解析エラー(%d)\n【 data unsigned int 】キーの後に【 = 】がありません");
        }
        int value = 0;
        if (!m_text.GetNumber(value)) {
            return Report("XXI解析エラー(%d)\n【 data unsigned int { ... キー = 】の後に数値がありません");
        }
        // A repeated key overwrites its earlier value.
        m_keys[key] = static_cast<std::uint32_t>(value);
    }
}

}  // namespace xxi
