#pragma once

#include <string>
#include <vector>

#include "platform/text/sjis.h"

namespace extest {

// The lines of a Shift-JIS log in UTF-8, without their line feeds.
inline std::vector<std::string> Lines(const std::string& sjisLog) {
    std::vector<std::string> lines;
    const std::string utf8 = platform::text::SjisToUtf8(sjisLog);
    for (std::size_t start = 0; start < utf8.size();) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string::npos)
            end = utf8.size();
        lines.push_back(utf8.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace extest
