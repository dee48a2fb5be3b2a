#include "main_system/debug/log_wnd.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "foundation/text/path_functions.h"

namespace dplogviewer {

void CLogLines::MoveLastLine(std::size_t more) {
    Line& last = m_lines.back();
    const std::size_t needed = last.size + more;
    // A line longer than a block gets a block of its own, with room to grow
    // as long again.
    constexpr std::size_t kBlockSize = 64 * 1024;
    if (m_blocksUsed == m_blocks.size() || m_blocks[m_blocksUsed].size < needed) {
        const std::size_t size = needed <= kBlockSize ? kBlockSize : 2 * needed;
        m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(m_blocksUsed),
                        Block{std::unique_ptr<char[]>(new char[size]), size});
    }
    Block& block = m_blocks[m_blocksUsed++];
    if (last.size != 0)
        std::memcpy(block.bytes.get(), last.data, last.size);
    last.data = block.bytes.get();
    m_next = block.bytes.get() + last.size;
    m_room = block.size - last.size;
}

void CLogLines::clear() {
    m_lines.clear();
    m_blocksUsed = 0;
    m_next = nullptr;
    m_room = 0;
    m_textSize = 0;
}

CLogWnd::CLogWnd(std::string name, std::string logFolder)
    : m_name(std::move(name)), m_logFolder(std::move(logFolder)) {}

void CLogWnd::AppendToLastLine(const char* piece, std::size_t length) {
    m_longestLine = std::max(m_longestLine, m_lines.AppendToLast(piece, length));
}

namespace {

// Flags (in the high bit of its byte) each line feed and byte of 0x80 and
// above in a word of text. A line feed becomes a zero byte after the xor; the
// lowest flag is always right, a byte above a line feed may be flagged too
// (the caller looks at the byte it is given).
std::uint64_t LineFeedOrHighBytes(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    const std::uint64_t x = word ^ (kOnes * '\n');
    return ((x - kOnes) & ~x & kHigh) | (word & kHigh);
}

// The first line feed or byte of 0x80 and above (where a double-byte
// character may start) in [p, end) of the text [begin, end), else end; it may
// stop early at another byte. Plain text is read a word at a time: debug
// output comes in long runs of it.
const char* NextLineFeedOrHighByte(const char* p, const char* begin, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t word;
        while (end - p >= 8) {
            std::memcpy(&word, p, sizeof word);
            if (const std::uint64_t found = LineFeedOrHighBytes(word))
                return p + (std::countr_zero(found) >> 3);
            p += 8;
        }
        if (p != end && end - begin >= 8) {
            // The text's last word, without the bytes before p.
            std::memcpy(&word, end - 8, sizeof word);
            const int before = static_cast<int>(8 - (end - p));
            const std::uint64_t found = LineFeedOrHighBytes(word) & (~std::uint64_t{0} << (8 * before));
            return found ? end - 8 + (std::countr_zero(found) >> 3) : end;
        }
    }
    while (p != end && *p != '\n' && (static_cast<unsigned char>(*p) & 0x80) == 0)
        ++p;
    return p;
}

}  // namespace

void CLogWnd::AddText(const char* text) {
    if (!text)
        return;
    // Each piece between line feeds is appended straight from the text.
    const char* const end = text + std::strlen(text);
    const char* piece = text;
    const char* p = text;
    while ((p = NextLineFeedOrHighByte(p, text, end)) != end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            AppendToLastLine(piece, static_cast<std::size_t>(p - piece));
            m_lines.StartLine();
            piece = ++p;
        } else if (common::IsLeadByte(c) && p + 1 != end) {
            // The second byte is never a line feed of its own.
            p += 2;
        } else {
            ++p;
        }
    }
    if (p != piece)
        AppendToLastLine(piece, static_cast<std::size_t>(p - piece));
    if (m_view)
        m_view->OnTextAdded();
}

void CLogWnd::Clear() {
    m_lines.clear();
    m_longestLine = 0;
    if (m_view)
        m_view->OnLinesCleared();
}

std::vector<std::uint8_t> CLogWnd::MakeFileImage() const {
    std::vector<std::uint8_t> image;
    image.reserve(m_lines.TextSize() + 2 * m_lines.size());
    for (const std::string_view line : m_lines) {
        image.insert(image.end(), line.begin(), line.end());
        image.push_back('\r');
        image.push_back('\n');
    }
    return image;
}

}  // namespace dplogviewer
