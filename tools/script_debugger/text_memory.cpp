/*
 * Measures text in half-width columns and cuts one source text into NUL-terminated lines. SetText
 * stores the bytes and runs SplitLines, which records where each line starts and the widest width
 * found. GetLine then hands out pointers into that same buffer, so they hold only until the text
 * is set again.
 */
#include "tools/script_debugger/text_memory.h"

#include <algorithm>

#include "foundation/text/path_functions.h"

namespace dpanalysis {

std::int32_t GetTextWidth(const char* line) {
    std::int32_t width = 0;
    for (const char* p = line; *p;) {
        const auto c = static_cast<unsigned char>(*p);
        if (common::IsLeadByte(c)) {
            // Stopping here keeps the two-byte step from jumping over the NUL.
            if (!p[1])
                return width + 1;
            width += 2;
            p += 2;
        } else if (c == '\t') {
            // At width 5 a tab adds 4 - 1 = 3 and reaches 8; at width 4 it adds a full 4.
            width += 4 - width % 4;
            ++p;
        } else {
            ++width;
            ++p;
        }
    }
    return width;
}

void CTextMemory::SetText(const std::string& name, const char* bytes, std::size_t size) {
    m_name = name;
    m_text.assign(bytes, bytes + size);
    m_text.push_back('\0');
    SplitLines();
}

bool CTextMemory::SplitLines() {
    // Copied before the loop, which overwrites CR and LF in m_text.
    m_raw = m_text;
    m_widest = 0;
    m_lineStarts.clear();
    if (m_text.empty())
        return true;
    const std::size_t size = m_text.size() - 1;  // the final NUL
    std::size_t pos = 0;
    for (;;) {
        const std::size_t start = pos;
        // Recorded before any byte is read, so an empty text still has one line. For "ab\r\ncd"
        // the starts are 0 and 4.
        m_lineStarts.push_back(start);
        bool more = false;
        while (pos < size) {
            const auto c = static_cast<unsigned char>(m_text[pos]);
            if (common::IsLeadByte(c)) {
                // A trail byte is never a line end; the final NUL is never a trail.
                pos += pos + 1 < size ? 2 : 1;
            } else if (c == '\r') {
                m_text[pos++] = '\0';
            } else if (c == '\n') {
                m_text[pos++] = '\0';
                more = true;
                break;
            } else {
                ++pos;
            }
        }
        m_widest = std::max(m_widest, GetTextWidth(&m_text[start]));
        if (!more)
            return true;
    }
}

const char* CTextMemory::GetLine(std::int32_t line) const {
    if (line < 0 || static_cast<std::size_t>(line) >= m_lineStarts.size())
        return nullptr;
    return &m_text[m_lineStarts[static_cast<std::size_t>(line)]];
}

}  // namespace dpanalysis
