/*
 * Answers name and number lookups from two borrowed tables; before Build, both lookups report
 * nothing found.
 */
#include "script_vm/script/vm_func_list.h"

namespace kolm3vm {

void CVMFuncList::Build(const std::vector<CFunction>& functions,
                        const std::unordered_map<std::string_view, int>& numbers) {
    // Only addresses are kept, so both containers must outlive this list; later changes to them
    // show through without another Build.
    m_functions = &functions;
    m_numbers = &numbers;
}

const char* CVMFuncList::GetName(int index) {
    if (!m_functions || index < 0 || static_cast<std::size_t>(index) >= m_functions->size())
        return nullptr;
    return (*m_functions)[static_cast<std::size_t>(index)].m_name.c_str();
}

int CVMFuncList::GetIndex(const char* name) {
    if (!name || !m_numbers)
        return -1;
    auto it = m_numbers->find(name);
    return it == m_numbers->end() ? -1 : it->second;
}

}  // namespace kolm3vm
