/*
 * Splits appended Shift-JIS bytes into lines and keeps the longest length up to date. The list
 * never runs empty, so text without a line feed continues the last line on the next call.
 */
#include "system_libraries/crayfish/log_list.h"

#include <algorithm>

#include "foundation/text/path_functions.h"

namespace crayfish {

CLogList::CLogList() {
    Clear();
}

void CLogList::Clear() {
    m_lines.clear();
    m_lines.push_back(std::make_unique<CLogLine>());
    m_longest = 0;
}

void CLogList::AppendToLast(std::string_view bytes) {
    std::string& last = m_lines.back()->m_text;
    last.append(bytes);
    m_longest = std::max(m_longest, static_cast<int>(last.size()));
}

void CLogList::AddText(std::string_view text) {
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A character's two bytes are skipped together; a lead byte that ends the text moves on by
        // 1, keeping the later substr in range.
        if (common::IsLeadByte(c)) {
            i += std::min<std::size_t>(2, text.size() - i);
        } else if (c == '\n') {
            AppendToLast(text.substr(start, i - start));
            m_lines.push_back(std::make_unique<CLogLine>());
            start = ++i;
        } else {
            ++i;
        }
    }
    AppendToLast(text.substr(start));
}

}  // namespace crayfish
