/*
 * Looks up a function record without adding one, unlike GetOrAdd; null when missing.
 */
#include "tools/script_debugger/function_list.h"

namespace dpanalysis {

const SFunctionInfo* CFunctionList::Find(const std::string& name) const {
    auto it = m_functions.find(name);
    return it == m_functions.end() ? nullptr : &it->second;
}

}  // namespace dpanalysis
