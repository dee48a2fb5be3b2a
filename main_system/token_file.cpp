/*
 * Splits a text held in memory into words, numbers, quoted strings and single punctuation marks.
 * Open or SetText supplies the bytes and resets the cursor; GetToken then skips space and comments
 * and reads one token, and Expect and GetInt build on it. When a read fails, m_error tells the end
 * of the data from a byte sequence that forms no token.
 */
#include "main_system/token_file.h"

#include "foundation/files/file_functions.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/string_functions.h"

namespace startup {

namespace {

bool IsWhiteSpace(std::uint8_t c) {
    return c <= 0x20 || c == 0x7F;
}
bool IsLetter(std::uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}
bool IsPunctuation(std::uint8_t c) {
    return c == ',' || c == '=' || c == '[' || c == ']' || c == '{' || c == '}';
}

}  // namespace

// The file is loaded into a local buffer first, so a failed load leaves the previous text, cursor
// and error as they were.
bool CTokenFile::Open(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!filesystem::LoadFile(path, bytes)) {
        return false;
    }
    m_data = std::move(bytes);
    m_pos = 0;
    m_error = kEndOfData;
    return true;
}

void CTokenFile::SetText(std::string_view text) {
    m_data.assign(text.begin(), text.end());
    m_pos = 0;
    m_error = kEndOfData;
}

// On true the cursor stands on a byte that is neither space nor the start of a comment. A single
// '/' also ends up there and is then rejected by GetToken.
bool CTokenFile::SkipSpace() {
    const std::size_t end = m_data.size();
    while (m_pos < end) {
        const std::uint8_t c = m_data[m_pos];
        if (IsWhiteSpace(c)) {
            ++m_pos;
        } else if (c == ';' || (c == '/' && m_pos + 1 < end && m_data[m_pos + 1] == '/')) {
            SkipLine();
        } else {
            return true;
        }
    }
    m_error = kEndOfData;
    return false;
}

void CTokenFile::SkipLine() {
    const std::size_t end = m_data.size();
    while (m_pos < end) {
        const std::uint8_t c = m_data[m_pos];
        if (common::IsLeadByte(c)) {
            // The trail byte may be 0x0A; it must not end the comment.
            m_pos += 2;
        } else {
            ++m_pos;
            if (c == 0x0A) {
                return;
            }
        }
    }
    // A lead byte at the very end makes the step of two overshoot, so the cursor is brought back
    // to the end.
    m_pos = end;
}

// The cursor moves past a token only on success; after a lexical error it stays at the token's
// first byte.
bool CTokenFile::GetToken(std::string& token) {
    token.clear();
    if (!SkipSpace()) {
        return false;
    }
    const std::size_t end = m_data.size();
    const std::size_t start = m_pos;
    const std::uint8_t first = m_data[start];
    std::size_t pos = start;
    std::size_t textStart = start;
    std::size_t textEnd = start;

    if (IsLetter(first)) {
        while (pos < end && (IsLetter(m_data[pos]) || IsDigit(m_data[pos]))) {
            ++pos;
        }
        textEnd = pos;
    } else if (IsDigit(first) || first == '-') {
        // The first character is taken unchecked, so a lone '-' is a token and "1-2" gives "1" and
        // "-2".
        ++pos;
        bool seenPoint = false;
        while (pos < end && (IsDigit(m_data[pos]) || (m_data[pos] == '.' && !seenPoint))) {
            if (m_data[pos] == '.') {
                seenPoint = true;
            }
            ++pos;
        }
        textEnd = pos;
    } else if (first == '"') {
        ++pos;
        textStart = pos;
        while (pos < end && m_data[pos] != '"') {
            // A trail byte may equal the quote character and must not close the string. The step
            // of two can pass the end, hence the >= test below.
            pos += common::IsLeadByte(m_data[pos]) ? 2 : 1;
        }
        if (pos >= end) {
            m_error = kLexicalError;
            return false;
        }
        textEnd = pos;
        ++pos;
    } else if (IsPunctuation(first)) {
        pos = start + 1;
        textEnd = pos;
    } else {
        m_error = kLexicalError;
        return false;
    }

    if (textEnd - textStart > kMaxTokenSize) {
        m_error = kLexicalError;
        return false;
    }
    token.assign(reinterpret_cast<const char*>(m_data.data()) + textStart, textEnd - textStart);
    m_pos = pos;
    return true;
}

// Quotes are not part of a token, so a quoted "=" matches "=" as well. A mismatch restores the
// cursor but not m_error.
bool CTokenFile::Expect(std::string_view text) {
    const std::size_t saved = m_pos;
    std::string token;
    if (GetToken(token) && token == text) {
        return true;
    }
    m_pos = saved;
    return false;
}

// A token that does not convert has still been consumed.
bool CTokenFile::GetInt(int& value) {
    std::string token;
    if (!GetToken(token)) {
        return false;
    }
    return common::StringToInt(token, value);
}

}  // namespace startup
