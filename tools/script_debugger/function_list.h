#pragma once

#include <map>
#include <string>

#include "tools/script_debugger/debug_records.h"

namespace dpanalysis {

// Function records by name (byte for byte); a later record of a name
// replaces the earlier one.
class CFunctionList {
public:
    virtual ~CFunctionList() = default;

    const SFunctionInfo* Find(const std::string& name) const;
    // The record of the name, added empty when missing.
    SFunctionInfo& GetOrAdd(const std::string& name) { return m_functions[name]; }

private:
    std::map<std::string, SFunctionInfo> m_functions;
};

}  // namespace dpanalysis
