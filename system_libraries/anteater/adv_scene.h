#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "system_libraries/anteater/adv_message.h"

namespace anteater {

// A copy of one scene struct of the script, member by member.
class CADVScene {
public:
    CADVScene() = default;
    virtual ~CADVScene() = default;
    CADVScene(const CADVScene&) = default;
    CADVScene& operator=(const CADVScene&) = default;

    std::int32_t m_number = 0;               // member 0
    std::string m_text;                      // member 1
    std::vector<CADVMessage> m_messages;     // member 2
    std::array<std::int32_t, 5> m_values{};  // members 3-7
    std::vector<std::int32_t> m_list8;       // member 8
    std::vector<std::int32_t> m_list9;       // member 9

    bool operator==(const CADVScene&) const = default;
};

}  // namespace anteater
