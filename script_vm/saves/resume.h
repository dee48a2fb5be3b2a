#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kolm3vm {

// What one resume load leaves for its caller: the function names of the file
// and, when the load failed on a function checksum, a description of it.
class CResume {
public:
    CResume() = default;
    virtual ~CResume() = default;

    void Clear() {
        m_functionNames.clear();
        m_checksumFlag = 0;
        m_checksumText.clear();
    }

    std::vector<std::string> m_functionNames;
    std::int32_t m_checksumFlag = 0;
    std::string m_checksumText;
};

}  // namespace kolm3vm
