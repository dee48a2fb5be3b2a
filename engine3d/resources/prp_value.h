#pragma once

#include <string>

namespace sealengine {

class CTokenFile;

// One value of a PRP definition.
class CPRPValue {
public:
    enum Type : int { Integer = 0, Real = 1, Identifier = 2, String = 3 };

    virtual ~CPRPValue() = default;

    // Reads one token: an integer, a real, an identifier or a quoted string.
    bool Parse(CTokenFile& tokens);
    bool IsNumber() const { return m_type == Integer || m_type == Real; }
    // The number as a float (an Integer converted); only for IsNumber.
    float GetNumber() const { return m_type == Integer ? static_cast<float>(m_integer) : m_real; }

    int m_type = Integer;
    int m_integer = 0;
    float m_real = 0.0f;
    std::string m_identifier;
    std::string m_string;
};

}  // namespace sealengine
