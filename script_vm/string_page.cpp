// The text operations of string pages. A text is the block's bytes up to the
// first NUL, in Shift-JIS; positions count characters. A lead byte takes the
// byte after it, except at the very end of the text, where it stands alone so
// that no walk ever steps over the NUL.

#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/text/path_functions.h"
#include "script_vm/page.h"

namespace kolm3vm {

namespace {

// Bytes of the character at pos of a text of length bytes.
inline std::size_t CharWidth(const std::uint8_t* text, std::size_t pos, std::size_t length) {
    return common::IsLeadByte(text[pos]) && pos + 1 < length ? 2 : 1;
}

// Whether the eight bytes at text are all below 0x80 (no lead byte among them).
inline bool IsPlainRun(const std::uint8_t* text) {
    std::uint64_t bytes;
    std::memcpy(&bytes, text, 8);
    return (bytes & 0x8080808080808080u) == 0;
}

// Byte position of character number index, or length when the text ends first.
std::size_t FindChar(const std::uint8_t* text, std::size_t length, std::uint64_t index) {
    std::size_t pos = 0;
    for (std::uint64_t n = 0; n < index && pos < length; ++n)
        pos += CharWidth(text, pos, length);
    return pos;
}

}  // namespace

bool CPage::SetString(const char* text, std::size_t length) {
    return AssignText(text, length, true);
}

bool CPage::AssignText(const char* text, std::size_t length, bool mayHoldNul) {
    if (length >= 0xFFFFFFFFu)
        return false;
    const auto needed = static_cast<std::uint32_t>(length + 1);
    const std::uint8_t* data = m_block.GetData();
    const auto at = reinterpret_cast<std::uintptr_t>(text);
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const bool own = data && at >= begin && at < begin + m_block.GetCapacity();
    if (m_block.GetSize() < needed) {
        if (own) {
            // The text is this page's own; keep it while the block moves.
            std::string copy(text, length);
            if (!SetSize(needed))
                return false;
            std::memcpy(m_block.GetData(), copy.data(), length);
        } else {
            if (!SetSize(needed))
                return false;
            if (length > 0)
                std::memcpy(m_block.GetData(), text, length);
        }
    } else if (length > 0) {
        std::memmove(m_block.GetData(), text, length);
    }
    std::uint8_t* stored = m_block.GetData();
    stored[length] = 0;
    // A text given with a NUL inside ends at that NUL.
    const void* nul = mayHoldNul && length > 0 ? std::memchr(stored, 0, length) : nullptr;
    m_block.SetTextLength(
        static_cast<std::uint32_t>(nul ? static_cast<const std::uint8_t*>(nul) - stored : length));
    return true;
}

bool CPage::CopyString(const CPage& source) {
    if (&source == this)
        return true;
    return AssignText(source.GetText(), source.GetTextLength(), false);
}

bool CPage::AppendText(const char* text, std::size_t added) {
    const std::size_t length = GetTextLength();
    const std::size_t total = length + added;
    if (total >= 0xFFFFFFFFu || !m_block.Resize(static_cast<std::uint32_t>(total + 1)))
        return false;
    std::uint8_t* data = m_block.GetData();
    if (added > 0)
        std::memcpy(data + length, text, added);
    data[total] = 0;
    m_block.SetTextLength(static_cast<std::uint32_t>(total));
    return true;
}

bool CPage::AppendString(const CPage& source) {
    const std::size_t length = GetTextLength();
    const std::size_t added = source.GetTextLength();
    const std::size_t total = length + added;
    if (total >= 0xFFFFFFFFu || !m_block.Resize(static_cast<std::uint32_t>(total + 1)))
        return false;
    // Read after the resize: the source may be this page, whose block may have moved.
    if (added > 0)
        std::memcpy(m_block.GetData() + length, source.GetText(), added);
    m_block.GetData()[total] = 0;
    m_block.SetTextLength(static_cast<std::uint32_t>(total));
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
    for (std::size_t pos = 0; pos < length;) {
        // Bytes below 0x80 are one character each: eight at a time.
        if (pos + 8 <= length && IsPlainRun(text + pos)) {
            pos += 8;
            count += 8;
            continue;
        }
        pos += CharWidth(text, pos, length);
        ++count;
    }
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
    // The length first: taking the bytes for writing forgets it.
    const std::size_t length = GetTextLength();
    std::uint8_t* text = GetBuffer();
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
    // The length first: taking the bytes for writing forgets it.
    const std::size_t length = GetTextLength();
    std::uint8_t* text = GetBuffer();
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
