// The text operations of string pages. A text is the block's bytes up to the
// first NUL, in Shift-JIS; positions count characters. A lead byte takes the
// byte after it, except at the very end of the text, where it stands alone so
// that no walk ever steps over the NUL.

#include <string>

#include "foundation/path_functions.h"
#include "script_vm/page.h"

namespace kolm3vm {

namespace {

// Bytes of the character at pos of a text of length bytes.
inline std::size_t CharWidth(const std::uint8_t* text, std::size_t pos, std::size_t length) {
    return common::IsLeadByte(text[pos]) && pos + 1 < length ? 2 : 1;
}

// Byte position of character number index, or length when the text ends first.
std::size_t FindChar(const std::uint8_t* text, std::size_t length, std::uint64_t index) {
    std::size_t pos = 0;
    for (std::uint64_t n = 0; n < index && pos < length; ++n)
        pos += CharWidth(text, pos, length);
    return pos;
}

}  // namespace

const char* CPage::GetText() const {
    const std::uint8_t* data = GetBuffer();
    return data ? reinterpret_cast<const char*>(data) : "";
}

std::size_t CPage::GetTextLength() const {
    const std::uint8_t* data = GetBuffer();
    if (!data)
        return 0;
    const void* nul = std::memchr(data, 0, m_block.GetSize());
    return nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data) : m_block.GetSize();
}

bool CPage::SetString(const char* text, std::size_t length) {
    if (length >= 0xFFFFFFFFu)
        return false;
    const auto needed = static_cast<std::uint32_t>(length + 1);
    if (m_block.GetSize() < needed) {
        // The text may be this page's own; keep it while the block moves.
        std::string copy(text, length);
        if (!SetSize(needed))
            return false;
        std::memcpy(m_block.GetData(), copy.data(), length);
    } else {
        std::memmove(m_block.GetData(), text, length);
    }
    m_block.GetData()[length] = 0;
    return true;
}

bool CPage::CopyString(const CPage& source) {
    if (&source == this)
        return true;
    return SetString(source.GetText(), source.GetTextLength());
}

bool CPage::AppendString(const CPage& source) {
    const std::size_t length = GetTextLength();
    const std::string tail(source.GetText(), source.GetTextLength());
    const std::size_t total = length + tail.size();
    if (total >= 0xFFFFFFFFu || !m_block.Resize(static_cast<std::uint32_t>(total + 1)))
        return false;
    std::memcpy(m_block.GetData() + length, tail.data(), tail.size());
    m_block.GetData()[total] = 0;
    return true;
}

bool CPage::EqualsText(const char* text) const {
    const std::size_t length = GetTextLength();
    return std::strlen(text) == length && std::memcmp(GetText(), text, length) == 0;
}

bool CPage::DiffersFrom(const CPage& other) const {
    const std::size_t length = GetTextLength();
    return other.GetTextLength() != length || std::memcmp(GetText(), other.GetText(), length) != 0;
}

std::int32_t CPage::GetLength() const {
    const auto* text = reinterpret_cast<const std::uint8_t*>(GetText());
    const std::size_t length = GetTextLength();
    std::int32_t count = 0;
    for (std::size_t pos = 0; pos < length; pos += CharWidth(text, pos, length))
        ++count;
    return count;
}

std::string CPage::GetPart(std::int32_t start, std::int32_t length) const {
    const auto* text = reinterpret_cast<const std::uint8_t*>(GetText());
    const std::size_t size = GetTextLength();
    const std::int64_t end = static_cast<std::int64_t>(start) + length;
    bool begun = false;
    std::size_t from = 0;
    std::size_t pos = 0;
    for (std::int64_t n = 0;; ++n) {
        if (n == start) {
            begun = true;
            from = pos;
        }
        // The end is tested after the start, so a length of 0 gives nothing.
        if (n == end || pos >= size)
            break;
        pos += CharWidth(text, pos, size);
    }
    if (!begun)
        return {};
    return std::string(reinterpret_cast<const char*>(text) + from, pos - from);
}

void CPage::EraseChar(std::int32_t index) {
    if (index < 0)
        return;
    std::uint8_t* text = GetBuffer();
    const std::size_t length = GetTextLength();
    if (!text)
        return;
    const std::size_t pos = FindChar(text, length, static_cast<std::uint64_t>(index));
    if (pos >= length)
        return;
    const std::size_t width = CharWidth(text, pos, length);
    // The rest of the text moves down with its NUL.
    std::memmove(text + pos, text + pos + width, length - pos - width + 1);
}

std::int32_t CPage::GetChar(std::int32_t index) const {
    const auto* text = reinterpret_cast<const std::uint8_t*>(GetText());
    const std::size_t length = GetTextLength();
    const std::size_t pos = FindChar(text, length, index > 0 ? static_cast<std::uint64_t>(index) : 0);
    if (pos >= length)
        return 0;
    if (CharWidth(text, pos, length) == 2)
        return text[pos] | (text[pos + 1] << 8);
    return text[pos];
}

bool CPage::SetChar(std::int32_t index, std::int32_t code) {
    std::uint8_t* text = GetBuffer();
    const std::size_t length = GetTextLength();
    if (!text)
        return true;
    // The index is taken as unsigned: a negative one lies past every text.
    const std::size_t pos = FindChar(text, length, static_cast<std::uint32_t>(index));
    if (pos >= length)
        return true;
    const bool wide = code > 255;
    const auto low = static_cast<std::uint8_t>(code & 0xFF);
    const auto high = static_cast<std::uint8_t>((code >> 8) & 0xFF);
    if (CharWidth(text, pos, length) == 2) {
        text[pos] = low;
        if (wide) {
            text[pos + 1] = high;
        } else {
            std::memmove(text + pos + 1, text + pos + 2, length - pos - 2 + 1);
        }
        return true;
    }
    if (!wide) {
        text[pos] = low;
        return true;
    }
    if (m_block.GetSize() == 0xFFFFFFFFu || !m_block.Resize(m_block.GetSize() + 1))
        return false;
    text = m_block.GetData();
    std::memmove(text + pos + 2, text + pos + 1, length - pos - 1 + 1);
    text[pos] = low;
    text[pos + 1] = high;
    return true;
}

}  // namespace kolm3vm
