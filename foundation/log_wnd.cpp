#include "foundation/log_wnd.h"

#include "foundation/path_functions.h"

namespace dplogviewer {

void CLogWnd::AddText(const char* text) {
    if (!text)
        return;
    if (m_lines.empty())
        m_lines.emplace_back();
    for (const char* p = text; *p;) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (common::IsLeadByte(c) && p[1] != '\0') {
            m_lines.back().append(p, 2);
            p += 2;
        } else if (c == '\n') {
            m_lines.emplace_back();
            ++p;
        } else {
            m_lines.back() += *p++;
        }
    }
    if (m_autoScroll)
        m_scrollToEnd = true;
    OnTextAdded();
}

}  // namespace dplogviewer
