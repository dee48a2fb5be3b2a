#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dpanalysis {

// The width of a line in half-width columns: a double-byte character 2, a tab
// up to the next multiple of 4, any other byte 1; the line ends at NUL. A lead
// byte whose trail would be the NUL counts alone and ends the line.
std::int32_t GetTextWidth(const char* line);

// One source file's text, split into NUL-terminated lines in place.
class CTextMemory {
public:
    // Keeps the bytes (a NUL is added) and a raw copy, then splits the lines.
    void SetText(const std::string& name, const char* bytes, std::size_t size);
    // Splits the working text at CR and LF (each becomes NUL; an LF ends a
    // line); a text that ends in a line feed gets one more, empty, line.
    // Always true.
    bool SplitLines();

    void SetName(const std::string& name) { m_name = name; }
    std::int32_t GetLineCount() const { return static_cast<std::int32_t>(m_lineStarts.size()); }
    // The line's bytes up to its NUL; null outside the lines.
    const char* GetLine(std::int32_t line) const;
    std::int32_t GetWidest() const { return m_widest; }
    // The file's bytes as read, with a NUL after them.
    const std::vector<char>& GetRaw() const { return m_raw; }

private:
    std::vector<std::size_t> m_lineStarts;
    std::int32_t m_widest = 0;
    std::string m_name;
    std::vector<char> m_text;
    std::vector<char> m_raw;
};

}  // namespace dpanalysis
