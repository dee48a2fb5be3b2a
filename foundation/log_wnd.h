#pragma once

#include <string>
#include <vector>

namespace dplogviewer {

// One tab of the log viewer: its lines of Shift-JIS text. The viewer draws
// them; the program appends to them. Window thread only.
class CLogWnd {
public:
    CLogWnd() = default;
    virtual ~CLogWnd() = default;
    CLogWnd(const CLogWnd&) = delete;
    CLogWnd& operator=(const CLogWnd&) = delete;

    // Appends the NUL-terminated text, split into lines at each line feed
    // (a double-byte character is never split): the first piece continues
    // the last line, each line feed starts a new one. Then scrolls to the
    // end when automatic scrolling is on.
    void AddText(const char* text);

    const std::vector<std::string>& Lines() const { return m_lines; }
    bool m_autoScroll = true;
    // Set by AddText when it scrolled; the viewer clears it once it has.
    bool m_scrollToEnd = false;

protected:
    // Called after each AddText, for a viewer that keeps more than lines.
    virtual void OnTextAdded() {}

private:
    std::vector<std::string> m_lines;
};

}  // namespace dplogviewer
