#pragma once

#include <vector>

#include "system_libraries/anteater/adv_message_element.h"

namespace anteater {

// A copy of one message struct: its array of elements (member 0).
class CADVMessage {
public:
    CADVMessage() = default;
    virtual ~CADVMessage() = default;
    CADVMessage(const CADVMessage&) = default;
    CADVMessage& operator=(const CADVMessage&) = default;

    std::vector<CADVMessageElement> m_elements;

    bool operator==(const CADVMessage&) const = default;
};

}  // namespace anteater
