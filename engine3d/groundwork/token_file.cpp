/*
 * Cuts Shift-JIS text into words, numbers, strings and punctuation, one token per call, moving a
 * single read position towards the end of the caller's bytes. GetToken does the scanning;
 * MatchToken, GetFloat and GetInt each read one token through it and then test it. Only MatchToken
 * puts the position back, using the mark that GetToken left, so alternatives can be tried in turn
 * with it but not with the number readers.
 */
#include "engine3d/groundwork/token_file.h"

#include <cstring>

#include "foundation/text/string_functions.h"

namespace sealengine {

namespace {

bool IsLeadByte(std::uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF);
}

bool IsLetter(std::uint8_t byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

bool IsDigit(std::uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

// strchr also finds the closing zero of its list, so a zero byte has to be ruled out first.
bool IsPunctuation(std::uint8_t byte) {
    return byte != 0 && std::strchr("()*+,/=[]{}", byte) != nullptr;
}

}  // namespace

CTokenFile::CTokenFile(const char* text, std::size_t size)
    : m_position(reinterpret_cast<const std::uint8_t*>(text)),
      m_mark(m_position),
      m_end(m_position + (text ? size : 0)) {}

// Reads the byte it is given, so the caller must have checked that it lies before m_end.
std::size_t CTokenFile::CharacterLength(const std::uint8_t* at) const {
    return IsLeadByte(*at) && at + 1 < m_end ? 2 : 1;
}

bool CTokenFile::SkipLine() {
    while (m_position < m_end) {
        const std::uint8_t byte = *m_position;
        m_position += CharacterLength(m_position);
        if (byte == '\n')
            return true;
    }
    return false;
}

bool CTokenFile::GetToken(std::string& text, int& kind) {
    text.clear();
    for (;;) {
        // The mark is set again after each ';' comment, so a failed MatchToken returns to the text
        // behind the last such comment, but in front of any blanks and '//' comments that follow
        // it.
        m_mark = m_position;
        while (m_position < m_end) {
            const std::uint8_t byte = *m_position;
            if (byte < 0x21 || byte == 0x7F) {
                ++m_position;
            } else if (byte == '/' && m_position + 1 < m_end && m_position[1] == '/') {
                m_position += 2;
                // The result is ignored: a '//' comment may end the text and then gives kEnd,
                // while a ';' comment without a line feed gives kError.
                SkipLine();
            } else {
                break;
            }
        }
        if (m_position >= m_end) {
            kind = kEnd;
            return false;
        }
        // A ';' comment runs through its line; reading starts again after it.
        if (*m_position != ';')
            break;
        ++m_position;
        if (!SkipLine()) {
            kind = kError;
            return false;
        }
    }

    const std::uint8_t* const start = m_position;
    const std::uint8_t first = *m_position;
    if (IsLetter(first) || IsLeadByte(first)) {
        while (m_position < m_end) {
            const std::uint8_t byte = *m_position;
            if (IsLeadByte(byte))
                m_position += CharacterLength(m_position);
            else if (IsLetter(byte) || IsDigit(byte))
                ++m_position;
            else
                break;
        }
        kind = kWord;
    } else if (IsDigit(first) || first == '-') {
        // A second point ends the number: "1.2.3" gives the real "1.2" and leaves ".3", whose
        // point starts no token.
        ++m_position;
        bool point = false;
        while (m_position < m_end) {
            if (IsDigit(*m_position)) {
                ++m_position;
            } else if (*m_position == '.' && !point) {
                point = true;
                ++m_position;
            } else {
                break;
            }
        }
        kind = point ? kReal : kInteger;
    } else if (first == '"') {
        ++m_position;
        const std::uint8_t* const body = m_position;
        while (m_position < m_end && *m_position != '"')
            m_position += CharacterLength(m_position);
        if (m_position >= m_end) {
            kind = kError;
            return false;
        }
        // The quotes are dropped, so MatchToken cannot tell a quoted { from the bare punctuation.
        text.assign(reinterpret_cast<const char*>(body), m_position - body);
        ++m_position;
        kind = kString;
        return true;
    } else if (IsPunctuation(first)) {
        ++m_position;
        kind = kPunctuation;
    } else {
        kind = kError;
        return false;
    }
    text.assign(reinterpret_cast<const char*>(start), m_position - start);
    return true;
}

bool CTokenFile::MatchToken(std::string_view text) {
    std::string token;
    int kind = kError;
    if (GetToken(token, kind) && token == text)
        return true;
    m_position = m_mark;
    return false;
}

bool CTokenFile::GetFloat(float& value) {
    std::string token;
    int kind = kError;
    if (!GetToken(token, kind))
        return false;
    // The text goes through int first, so a large whole number may be rounded: 16777217 is stored
    // as 16777216.
    if (kind == kInteger) {
        int integer = 0;
        if (!common::StringToInt(token, integer))
            return false;
        value = static_cast<float>(integer);
        return true;
    }
    return kind == kReal && common::StringToFloat(token, value);
}

bool CTokenFile::GetInt(int& value) {
    std::string token;
    int kind = kError;
    // A real is refused even when it is whole: "2.0" fails here, and its token is already used up.
    return GetToken(token, kind) && kind == kInteger && common::StringToInt(token, value);
}

}  // namespace sealengine
