/*
 * Turns the loaded bytes into identifiers, numbers, punctuation and quoted keys, counting lines on
 * the way. Decode must run once after a load, since it changes the bytes in place and a second run
 * would undo it. GetNumber and GetKey build on GetToken, while TakePunctuation looks at one byte
 * and leaves the cursor there when it does not match.
 */
#include "data_files/xxi/token_file.h"

#include "foundation/text/path_functions.h"
#include "foundation/text/string_functions.h"

namespace xxi {

namespace {

bool IsBlank(std::uint8_t c) {
    return c <= 0x20 || c == 0x7F;
}
bool IsDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(std::uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsPunctuation(std::uint8_t c) {
    return c == ',' || c == '-' || c == '=' || c == '[' || c == ']' || c == '{' || c == '}';
}

}  // namespace

void CTokenFile::Decode() {
    // 0x14 in the file becomes 0x41, the letter A; the mask drops the bits that the int shift
    // leaves above the byte.
    for (std::uint8_t& b : m_bytes)
        b = static_cast<std::uint8_t>((b << 4 | b >> 4) & 0xFF);
    Rewind();
    m_error = Error::kNone;
    m_line = 1;
}

void CTokenFile::SkipBlank() {
    while (!AtEnd()) {
        const std::uint8_t c = Peek();
        if (IsBlank(c)) {
            if (c == '\n')
                ++m_line;
            Advance();
        } else if (c == '/' && Peek(1) == '/') {
            Advance(2);
            while (!AtEnd() && Peek() != '\n') {
                // A double-byte character is stepped over whole, so its second byte is not
                // examined as a line end.
                Advance(common::IsLeadByte(Peek()) ? 2 : 1);
            }
        } else {
            return;
        }
    }
}

bool CTokenFile::ReadNumber(std::string& text) {
    // The sign counts towards the length limit.
    std::size_t length = Peek() == '-' ? 1 : 0;
    while (IsDigit(Peek(length)))
        ++length;
    if (length > kMaxTokenLength)
        return false;
    text.assign(reinterpret_cast<const char*>(m_bytes.data() + m_cursor), length);
    Advance(length);
    return true;
}

bool CTokenFile::GetToken(std::string& text, Kind& kind) {
    text.clear();
    m_error = Error::kNone;
    SkipBlank();
    if (AtEnd())
        return false;
    const std::uint8_t c = Peek();
    if (IsLetter(c)) {
        std::size_t length = 1;
        // Peek gives 0 past the end, which is neither letter nor digit, so the scan stops there.
        while (IsLetter(Peek(length)) || IsDigit(Peek(length)))
            ++length;
        if (length > kMaxTokenLength) {
            m_error = Error::kLexical;
            return false;
        }
        text.assign(reinterpret_cast<const char*>(m_bytes.data() + m_cursor), length);
        Advance(length);
        kind = Kind::kIdentifier;
        return true;
    }
    // A minus belongs to a number only when a digit follows directly; otherwise it is punctuation.
    if (IsDigit(c) || (c == '-' && IsDigit(Peek(1)))) {
        if (!ReadNumber(text)) {
            m_error = Error::kLexical;
            return false;
        }
        kind = Kind::kNumber;
        return true;
    }
    if (IsPunctuation(c)) {
        text.assign(1, static_cast<char>(c));
        Advance();
        kind = Kind::kPunctuation;
        return true;
    }
    if (c == '"') {
        std::size_t length = 1;
        std::string key;
        // Line ends inside the key are added only once it is closed, so an unclosed key is
        // reported at the line of its opening quote.
        int lines = 0;
        for (;;) {
            const std::size_t at = m_cursor + length;
            if (at >= m_end) {
                m_error = Error::kUnclosedKey;
                return false;
            }
            const std::uint8_t b = m_bytes[at];
            if (b == '"')
                break;
            // A double-byte character is copied whole, even when its second
            // byte is a quote.
            const std::size_t width = common::IsLeadByte(b) && at + 1 < m_end ? 2 : 1;
            if (b == '\n')
                ++lines;
            key.append(reinterpret_cast<const char*>(m_bytes.data() + at), width);
            length += width;
            if (key.size() > kMaxTokenLength) {
                m_error = Error::kLexical;
                return false;
            }
        }
        // For "ab" the length is 3, the opening quote and two bytes; one more steps over the
        // closing quote.
        Advance(length + 1);
        m_line += lines;
        text = std::move(key);
        kind = Kind::kKey;
        return true;
    }
    m_error = Error::kLexical;
    return false;
}

bool CTokenFile::TakePunctuation(char punctuation) {
    SkipBlank();
    if (AtEnd() || Peek() != static_cast<std::uint8_t>(punctuation))
        return false;
    Advance();
    return true;
}

bool CTokenFile::GetNumber(int& value) {
    std::string text;
    Kind kind;
    // A token of another kind is consumed even though the call fails, so the caller cannot try it
    // again as something else.
    if (!GetToken(text, kind) || kind != Kind::kNumber)
        return false;
    return common::StringToInt(text, value);
}

bool CTokenFile::GetKey(std::string& key) {
    Kind kind;
    return GetToken(key, kind) && kind == Kind::kKey;
}

}  // namespace xxi
