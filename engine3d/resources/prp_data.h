#pragma once

#include <cstddef>
#include <vector>

#include "engine3d/resources/prp_define.h"

namespace sealengine {

// A parsed PRP text (".opr" model properties, ".mpr" motion parameters):
// its definitions in file order, repeated keys included.
class CPRPData {
public:
    virtual ~CPRPData() = default;

    // True when the whole Shift-JIS text is zero or more complete
    // definitions; a syntax error is reported and gives false.
    bool Parse(const char* text, std::size_t length);

    std::vector<CPRPDefine> m_definitions;
};

}  // namespace sealengine
