#pragma once

#include <cstdint>
#include <string>

namespace commonsystemdata {

// One named value of the store; only the field of its type carries meaning.
class CProperty {
public:
    static constexpr std::int32_t kInt = 1;
    static constexpr std::int32_t kFloat = 2;
    static constexpr std::int32_t kString = 3;
    static constexpr std::int32_t kFlag = 4;

    virtual ~CProperty() = default;

    std::int32_t m_type = 0;
    std::int32_t m_int = 0;
    float m_float = 0.0f;
    std::string m_string;
    bool m_flag = false;
};

}  // namespace commonsystemdata
