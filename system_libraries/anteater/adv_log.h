#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace anteater {

// One back-log entry: its lines of Shift-JIS text (the last is the current
// line; never none) and its values.
class CADVLog {
public:
    CADVLog() = default;
    virtual ~CADVLog() = default;
    CADVLog(const CADVLog&) = default;
    CADVLog& operator=(const CADVLog&) = default;
    CADVLog(CADVLog&&) = default;
    CADVLog& operator=(CADVLog&&) = default;

    std::vector<std::string> m_lines{std::string()};
    std::vector<std::int32_t> m_values;
};

}  // namespace anteater
