#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dplogviewer {

// One tab of the log viewer: its name and lines of Shift-JIS text, kept for
// the whole run whether a window shows them or not, and where the tab saves
// them. The viewer draws them; the program appends to them. Window thread
// only.
class CLogWnd {
public:
    // `logFolder` is the folder of relative saves (the save root followed by
    // "LOG"); empty when there is none.
    explicit CLogWnd(std::string name = std::string(), std::string logFolder = std::string());
    virtual ~CLogWnd() = default;
    CLogWnd(const CLogWnd&) = delete;
    CLogWnd& operator=(const CLogWnd&) = delete;

    // Appends the NUL-terminated text, split into lines at each line feed
    // (a double-byte character is never split): the first piece continues
    // the last line, each line feed starts a new one. Then scrolls to the
    // end when automatic scrolling is on.
    void AddText(const char* text);
    // Erases every line.
    void Clear();
    // The lines, each followed by CR LF; no lines give no bytes.
    std::vector<std::uint8_t> MakeFileImage() const;

    const std::vector<std::string>& Lines() const { return m_lines; }
    // The byte length of the longest line appended to since the last clear.
    std::size_t LongestLine() const { return m_longestLine; }
    const std::string& Name() const { return m_name; }
    const std::string& LogFolder() const { return m_logFolder; }

    bool m_autoScroll = true;
    // Set by AddText when it scrolled; the viewer clears it once it has.
    bool m_scrollToEnd = false;
    // Saved, relative to the LOG folder, when the log viewer goes.
    bool m_saveOnClose = false;
    std::string m_saveOnCloseName;

protected:
    // Called after each AddText, for a viewer that keeps more than lines.
    virtual void OnTextAdded() {}

private:
    void AppendToLastLine(const std::string& piece);

    std::vector<std::string> m_lines;
    std::size_t m_longestLine = 0;
    std::string m_name;
    std::string m_logFolder;
};

}  // namespace dplogviewer
