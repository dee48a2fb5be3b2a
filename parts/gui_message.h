#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/file_image_analyser.h"
#include "foundation/file_image_maker.h"
#include "parts/gui_message_variable.h"

namespace partsengine {

// One event of one part as the script reads it: the part's number and user
// value, the kind (1 to 24) and the event's values in argument order.
class CGUIMessage {
public:
    CGUIMessage(std::int32_t part, std::int32_t userValue, std::int32_t kind)
        : m_part(part), m_userValue(userValue), m_kind(kind) {}
    virtual ~CGUIMessage() = default;

    void AddInt(std::int32_t value);
    void AddBool(bool value);

    // Number, user value, kind, variable count, variables. The text is not
    // part of the image.
    void Save(fileimage::CFileImageMaker& writer) const;

    std::int32_t m_part;
    std::int32_t m_userValue;
    std::int32_t m_kind;
    std::vector<CGUIMessageVariable> m_variables;
    std::string m_text;
};

}  // namespace partsengine
