#pragma once

#include <string>

namespace partsengine {

// The text boxes' stateless way to the "InputString" library: the
// composition font and the typed text. The boxes call the library's other
// functions (Begin, End, the input method, the composition state) directly.
class CInputStringWrapper {
public:
    CInputStringWrapper() = default;
    virtual ~CInputStringWrapper() = default;

    // The composition font at the weight the library picks (0).
    void SetFont(int size, const std::string& face);
    // A copy of the text typed since it was last emptied.
    std::string GetText();
};

}  // namespace partsengine
