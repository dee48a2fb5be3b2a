/*
 * Maps function numbers to names and back, from tables filled by Build.
 */
#include "script_vm/vm_func_list.h"

namespace kolm3vm {

// Rebuilds both tables from scratch. For the names a, b, a, number 0 still gives a, but looking up
// a gives 2.
void CVMFuncList::Build(const std::vector<CFunction>& functions) {
    m_names.clear();
    m_numbers.clear();
    m_names.reserve(functions.size());
    for (std::size_t i = 0; i < functions.size(); ++i) {
        m_names.push_back(functions[i].m_name);
        m_numbers[functions[i].m_name] = static_cast<int>(i);
    }
}

const char* CVMFuncList::GetName(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_names.size())
        return nullptr;
    // The pointer is into the table and is invalid after the next Build.
    return m_names[static_cast<std::size_t>(index)].c_str();
}

int CVMFuncList::GetIndex(const char* name) {
    if (!name)
        return -1;
    auto it = m_numbers.find(name);
    return it == m_numbers.end() ? -1 : it->second;
}

}  // namespace kolm3vm
