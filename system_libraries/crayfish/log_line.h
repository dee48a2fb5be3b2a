#pragma once

#include <string>

namespace crayfish {

// One line of the log: Shift-JIS bytes without a line break.
class CLogLine {
public:
    CLogLine() = default;
    virtual ~CLogLine() = default;

    std::string m_text;
};

}  // namespace crayfish
