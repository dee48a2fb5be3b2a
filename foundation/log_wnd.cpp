/*
 * Splits appended text into lines, tracks the longest and tells the attached view of changes.
 * AddText continues the last line across calls, so a line may arrive in pieces, and MakeFileImage
 * turns the lines into the bytes of a file.
 */
#include "foundation/log_wnd.h"

#include <algorithm>
#include <utility>

#include "foundation/path_functions.h"

namespace dplogviewer {

CLogWnd::CLogWnd(std::string name, std::string logFolder)
    : m_name(std::move(name)), m_logFolder(std::move(logFolder)) {}

void CLogWnd::AppendToLastLine(const char* piece, std::size_t length) {
    if (m_lines.empty())
        m_lines.emplace_back(piece, length);
    else
        m_lines.back().append(piece, length);
    m_longestLine = std::max(m_longestLine, m_lines.back().size());
}

void CLogWnd::AddText(const char* text) {
    if (!text)
        return;
    // Each piece between line feeds is appended straight from the text.
    const char* piece = text;
    const char* p = text;
    while (*p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // The test of p[1] keeps the step of two from passing the terminating NUL.
        if (common::IsLeadByte(c) && p[1] != '\0') {
            p += 2;
        } else if (c == '\n') {
            // An empty piece goes through here too, as it may have to start the first line: a lone
            // line feed on an empty tab gives two empty lines.
            AppendToLastLine(piece, static_cast<std::size_t>(p - piece));
            m_lines.emplace_back();
            piece = ++p;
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
    for (const std::string& line : m_lines) {
        image.insert(image.end(), line.begin(), line.end());
        // The text "ab" plus a line feed makes the lines "ab" and "", so the image is "ab" and two
        // CR LF pairs, 6 bytes.
        image.push_back('\r');
        image.push_back('\n');
    }
    return image;
}

}  // namespace dplogviewer
