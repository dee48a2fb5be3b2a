#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace partsengine {

// A named intent of an activity: texts in insertion order and a value.
class CIntentData {
public:
    virtual ~CIntentData() = default;

    std::vector<std::string> m_strings;
    std::int32_t m_value = 0;
};

}  // namespace partsengine
