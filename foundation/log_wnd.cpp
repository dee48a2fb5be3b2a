#include "foundation/log_wnd.h"

#include <algorithm>
#include <utility>

#include "foundation/path_functions.h"

namespace dplogviewer {

CLogWnd::CLogWnd(std::string name, std::string logFolder)
    : m_name(std::move(name)), m_logFolder(std::move(logFolder)) {}

void CLogWnd::AppendToLastLine(const std::string& piece) {
    if (m_lines.empty())
        m_lines.push_back(piece);
    else
        m_lines.back() += piece;
    m_longestLine = std::max(m_longestLine, m_lines.back().size());
}

void CLogWnd::AddText(const char* text) {
    if (!text)
        return;
    std::string pending;
    for (const char* p = text; *p;) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (common::IsLeadByte(c) && p[1] != '\0') {
            pending.append(p, 2);
            p += 2;
        } else if (c == '\n') {
            AppendToLastLine(pending);
            m_lines.emplace_back();
            pending.clear();
            ++p;
        } else {
            pending += *p++;
        }
    }
    if (!pending.empty())
        AppendToLastLine(pending);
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
    for (const std::string& line : m_lines) {
        image.insert(image.end(), line.begin(), line.end());
        image.push_back('\r');
        image.push_back('\n');
    }
    return image;
}

}  // namespace dplogviewer
