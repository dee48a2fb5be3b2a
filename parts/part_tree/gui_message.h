#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/part_tree/gui_message_variable.h"

namespace partsengine {

// One event of one part as the script reads it: the part's number and user
// value, the kind (1 to 24) and the event's values in argument order.
//
// A hovered part queues a message every frame and the script drops it the
// same frame: a deleted message is kept (up to a few per thread) with the
// storage of its variables, and Make hands it out again, so that steady
// traffic allocates nothing.
class CGUIMessage final {
public:
    CGUIMessage(std::int32_t part, std::int32_t userValue, std::int32_t kind)
        : m_part(part), m_userValue(userValue), m_kind(kind) {}
    virtual ~CGUIMessage() = default;

    // A message with these values, no variables and no text: a kept one when
    // there is one, else a new one.
    static std::unique_ptr<CGUIMessage> Make(std::int32_t part, std::int32_t userValue, std::int32_t kind);
    // Every delete comes here: the message is emptied and kept for Make, or
    // destroyed and freed when enough are kept.
    void operator delete(CGUIMessage* message, std::destroying_delete_t);
    // Only for a new whose constructor did not finish.
    static void operator delete(void* memory);

    void AddInt(std::int32_t value) {
        CGUIMessageVariable& variable = m_variables.emplace_back();
        variable.m_type = CGUIMessageVariable::kInt;
        variable.m_int = value;
    }
    void AddBool(bool value) {
        CGUIMessageVariable& variable = m_variables.emplace_back();
        variable.m_type = CGUIMessageVariable::kBool;
        variable.m_bool = value;
    }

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
