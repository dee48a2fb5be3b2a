#pragma once

#include <string>
#include <vector>

#include "engine3d/resources/prp_value.h"

namespace sealengine {

class CTokenFile;

// One definition: identifier = value, or identifier = (value, value, ...).
class CPRPDefine {
public:
    virtual ~CPRPDefine() = default;

    // Reads the value part after "=" and appends the values.
    bool ParseValues(CTokenFile& tokens);

    std::string m_identifier;
    std::vector<CPRPValue> m_values;
};

}  // namespace sealengine
