#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script_vm/script/function.h"
#include "script_vm/vm_interface.h"

namespace kolm3vm {

// The names of the script's functions in function-number order: a view of
// the loaded script's function table and its number of each name (for a name
// given twice, the later number), which live as long as the script.
class CVMFuncList : public IVMFuncList {
public:
    CVMFuncList() = default;
    ~CVMFuncList() override = default;

    void Build(const std::vector<CFunction>& functions,
               const std::unordered_map<std::string_view, int>& numbers);

    int GetNumof() override { return m_functions ? static_cast<int>(m_functions->size()) : 0; }
    const char* GetName(int index) override;
    int GetIndex(const char* name) override;

private:
    const std::vector<CFunction>* m_functions = nullptr;
    const std::unordered_map<std::string_view, int>* m_numbers = nullptr;
};

}  // namespace kolm3vm
