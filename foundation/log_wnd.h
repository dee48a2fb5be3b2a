#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dplogviewer {

// What a tab's window hears of changes to its lines. The window lives in the
// developer tools and exists only while the log viewer is open.
class ILogTabView {
public:
    // Text was appended: the last line is brought into view when hidden and
    // the window renders again before it is next shown.
    virtual void OnTextAdded() = 0;
    // The lines were erased by Clear.
    virtual void OnLinesCleared() = 0;

protected:
    ~ILogTabView() = default;
};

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
    // (a double-byte character is never split; a lead byte just before the
    // NUL stands alone): the first piece continues the last line, each line
    // feed starts a new one. Then tells the window, when one shows the tab.
    void AddText(const char* text);
    // Erases every line and resets the longest line.
    void Clear();
    // Erases every line but keeps the longest line, so that the horizontal
    // range still reaches what was there (the window's own clear command).
    void EraseLines() { m_lines.clear(); }
    // The lines, each followed by CR LF; no lines give no bytes.
    std::vector<std::uint8_t> MakeFileImage() const;

    const std::vector<std::string>& Lines() const { return m_lines; }
    // The byte length of the longest line appended to since the last clear.
    std::size_t LongestLine() const { return m_longestLine; }
    const std::string& Name() const { return m_name; }
    const std::string& LogFolder() const { return m_logFolder; }

    // The window that shows the tab, or null.
    void SetView(ILogTabView* view) { m_view = view; }
    ILogTabView* View() const { return m_view; }

    // Saved, relative to the LOG folder, when the log viewer goes.
    bool m_saveOnClose = false;
    std::string m_saveOnCloseName;

private:
    void AppendToLastLine(const char* piece, std::size_t length);

    std::vector<std::string> m_lines;
    std::size_t m_longestLine = 0;
    std::string m_name;
    std::string m_logFolder;
    ILogTabView* m_view = nullptr;
};

}  // namespace dplogviewer
