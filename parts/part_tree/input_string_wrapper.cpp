/*
 * Converts between std::string and the string objects of the InputString library, keeping no
 * state.
 */
#include "parts/part_tree/input_string_wrapper.h"

#include "foundation/text/string_wrapper.h"
#include "system_libraries/inputstring/app.h"

namespace partsengine {

void CInputStringWrapper::SetFont(int size, const std::string& face) {
    common::CStringWrapper text(face);
    inputstring::SetFont(size, &text, 0);
}

std::string CInputStringWrapper::GetText() {
    IString* text = inputstring::GetResultText();
    const char* bytes = text ? text->Get() : nullptr;
    // Building a std::string from a null pointer is undefined, so null becomes empty text.
    return bytes ? bytes : "";
}

}  // namespace partsengine
