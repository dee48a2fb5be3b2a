#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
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

// The lines of a log tab, their bytes written one after another into blocks
// of 64 KB taken from the heap, each line a place and a length: a line costs
// its bytes and one entry, not a heap object of its own, and nothing written
// is copied again (only a last line that outgrows its block moves to the
// next). Clearing keeps the blocks for the lines to come. Read as a sequence
// of string views, valid until the lines change.
class CLogLines {
public:
    class const_iterator {
    public:
        using iterator_concept = std::forward_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const CLogLines* lines, std::size_t index) : m_lines(lines), m_index(index) {}
        std::string_view operator*() const { return (*m_lines)[m_index]; }
        const_iterator& operator++() {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++m_index;
            return was;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const CLogLines* m_lines = nullptr;
        std::size_t m_index = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;
    using size_type = std::size_t;

    std::size_t size() const { return m_lines.size(); }
    bool empty() const { return m_lines.empty(); }
    std::string_view operator[](std::size_t line) const { return {m_lines[line].data, m_lines[line].size}; }
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    // The bytes of every line, without line ends.
    std::size_t TextSize() const { return m_textSize; }

    friend bool operator==(const CLogLines& lines, const std::vector<std::string>& others) {
        if (lines.size() != others.size())
            return false;
        for (std::size_t i = 0; i < others.size(); ++i)
            if (lines[i] != others[i])
                return false;
        return true;
    }

private:
    friend class CLogWnd;

    struct Line {
        const char* data;
        std::size_t size;
    };
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size;
    };

    // Appends to the last line (a first line is started when there is
    // none); returns its length. The last line always ends where the next
    // byte goes.
    std::size_t AppendToLast(const char* piece, std::size_t length) {
        if (m_lines.empty())
            StartLine();
        if (length > m_room)
            MoveLastLine(length);
        Line& last = m_lines.back();
        if (length != 0)
            std::memcpy(m_next, piece, length);
        m_next += length;
        m_room -= length;
        m_textSize += length;
        last.size += length;
        return last.size;
    }
    void StartLine() { m_lines.push_back(Line{m_next, 0}); }
    // Moves the last line to the start of a block with room for `more`
    // bytes after it.
    void MoveLastLine(std::size_t more);
    // The blocks stay for the lines to come.
    void clear();

    std::vector<Line> m_lines;
    std::vector<Block> m_blocks;
    std::size_t m_blocksUsed = 0;
    char* m_next = nullptr;
    std::size_t m_room = 0;
    std::size_t m_textSize = 0;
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

    const CLogLines& Lines() const { return m_lines; }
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

    CLogLines m_lines;
    std::size_t m_longestLine = 0;
    std::string m_name;
    std::string m_logFolder;
    ILogTabView* m_view = nullptr;
};

}  // namespace dplogviewer
