#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace anteater {

// A copy of one element struct of a message: members 0-2 ints, member 3 a
// text, members 4-19 ints. The library gives them no meaning.
class CADVMessageElement {
public:
    CADVMessageElement() = default;
    virtual ~CADVMessageElement() = default;
    CADVMessageElement(const CADVMessageElement&) = default;
    CADVMessageElement& operator=(const CADVMessageElement&) = default;

    std::array<std::int32_t, 3> m_head{};   // members 0-2
    std::string m_text;                     // member 3
    std::array<std::int32_t, 16> m_tail{};  // members 4-19

    bool operator==(const CADVMessageElement&) const = default;
};

}  // namespace anteater
