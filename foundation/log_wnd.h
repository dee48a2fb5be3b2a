#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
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

// Room for trivially copyable values, grown by reallocation: a large block
// is then moved by the system rather than copied and touched anew. Clearing
// keeps the room.
template <class T>
class CGrowingBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    CGrowingBuffer() = default;
    ~CGrowingBuffer() { std::free(m_data); }
    CGrowingBuffer(const CGrowingBuffer&) = delete;
    CGrowingBuffer& operator=(const CGrowingBuffer&) = delete;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const T* data() const { return m_data; }
    T operator[](std::size_t at) const { return m_data[at]; }
    T back() const { return m_data[m_size - 1]; }

    void append(const T* values, std::size_t count) {
        if (count == 0)
            return;
        if (count > m_capacity - m_size)
            Reserve(m_size + count);
        std::memcpy(m_data + m_size, values, count * sizeof(T));
        m_size += count;
    }
    void push_back(T value) {
        if (m_size == m_capacity)
            Reserve(m_size + 1);
        m_data[m_size++] = value;
    }
    void clear() { m_size = 0; }

private:
    void Reserve(std::size_t needed) {
        const std::size_t capacity = std::max({needed, m_capacity * 2, 4096 / sizeof(T)});
        if (needed < m_size || capacity > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_alloc();
        void* grown = std::realloc(m_data, capacity * sizeof(T));
        if (!grown)
            throw std::bad_alloc();
        m_data = static_cast<T*>(grown);
        m_capacity = capacity;
    }

    T* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// The lines of a log tab, kept back to back in one buffer with where each
// starts: a line costs its bytes and one offset, not a heap object of its
// own. Read as a sequence of string views, valid until the lines change.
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

    std::size_t size() const { return m_starts.size(); }
    bool empty() const { return m_starts.empty(); }
    std::string_view operator[](std::size_t line) const {
        const std::size_t start = m_starts[line];
        const std::size_t end = line + 1 < m_starts.size() ? m_starts[line + 1] : m_text.size();
        return std::string_view(m_text.data() + start, end - start);
    }
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    // The bytes of every line, without line ends.
    std::size_t TextSize() const { return m_text.size(); }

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

    // Appends to the last line (a first line is started when there is
    // none); returns its length.
    std::size_t AppendToLast(const char* piece, std::size_t length) {
        if (m_starts.empty())
            m_starts.push_back(m_text.size());
        m_text.append(piece, length);
        return m_text.size() - m_starts.back();
    }
    void StartLine() { m_starts.push_back(m_text.size()); }
    // The room stays for the lines to come.
    void clear() {
        m_text.clear();
        m_starts.clear();
    }

    CGrowingBuffer<char> m_text;
    CGrowingBuffer<std::size_t> m_starts;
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
