/*
 * Turns one token into a typed value: the token's kind sets m_type and picks the one field that is
 * filled, while the other fields keep what they held.
 */
#include "engine3d/resources/prp_value.h"

#include <cstdio>

#include "engine3d/groundwork/token_file.h"

namespace sealengine {

bool CPRPValue::Parse(CTokenFile& tokens) {
    std::string text;
    int kind = CTokenFile::kError;
    if (!tokens.GetToken(text, kind))
        return false;
    switch (kind) {
        case CTokenFile::kInteger:
            m_type = Integer;
            // The type is set before the conversion, so the value may be used only when Parse
            // returned true.
            return std::sscanf(text.c_str(), "%d", &m_integer) == 1;
        case CTokenFile::kReal:
            m_type = Real;
            return std::sscanf(text.c_str(), "%f", &m_real) == 1;
        case CTokenFile::kWord:
            m_type = Identifier;
            m_identifier = text;
            return true;
        case CTokenFile::kString:
            m_type = String;
            m_string = text;
            return true;
        default:
            return false;
    }
}

}  // namespace sealengine
