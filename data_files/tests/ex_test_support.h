#pragma once

#include <string>
#include <vector>

#include "data_files/ex/analyse_file.h"
#include "data_files/ex/define_data_factory.h"
#include "data_files/ex/token_list.h"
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

// The passes for EX text held in memory: numerals, defines, statements.
inline bool Compile(const std::string& utf8, exfile::CDefineDataFactory& factory, std::string& log) {
    exfile::CTokenList list(&log);
    list.Tokenize(platform::text::Utf8ToSjis(utf8));
    if (!list.CheckNumerals() || !list.ApplyDefines())
        return false;
    return exfile::CAnalyseFile(&log).Parse(list, factory);
}
inline bool Compile(const std::string& utf8, exfile::CDefineDataFactory& factory) {
    std::string log;
    return Compile(utf8, factory, log);
}

}  // namespace extest
