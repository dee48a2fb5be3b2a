#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "system_libraries/crayfish/log_line.h"

namespace crayfish {

// The log: its lines in order (always at least one) and the length in bytes
// of the longest.
class CLogList {
public:
    CLogList();
    virtual ~CLogList() = default;

    // Appends Shift-JIS text: a line feed ends the last line and starts a new
    // one; the second byte of a two-byte character is never taken for one.
    void AddText(std::string_view text);
    // Leaves one empty line.
    void Clear();

    int GetCount() const { return static_cast<int>(m_lines.size()); }
    const CLogLine& GetLine(int index) const { return *m_lines[static_cast<std::size_t>(index)]; }
    int GetLongest() const { return m_longest; }

private:
    void AppendToLast(std::string_view bytes);

    std::vector<std::unique_ptr<CLogLine>> m_lines;
    int m_longest = 0;
};

}  // namespace crayfish
