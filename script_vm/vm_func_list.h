#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "script_vm/function.h"
#include "script_vm/vm_interface.h"

namespace kolm3vm {

// The names of the script's functions in function-number order.
class CVMFuncList : public IVMFuncList {
public:
    CVMFuncList() = default;
    ~CVMFuncList() override = default;

    void Build(const std::vector<CFunction>& functions);

    int GetNumof() override { return static_cast<int>(m_names.size()); }
    const char* GetName(int index) override;
    // For a name given twice, the later number.
    int GetIndex(const char* name) override;

private:
    std::vector<std::string> m_names;
    std::unordered_map<std::string, int> m_numbers;
};

}  // namespace kolm3vm
