#include "script_vm/kolm3vm_library.h"

#include <cstdint>
#include <limits>
#include <string>

#include "foundation/path_functions.h"
#include "script_vm/jaffa_vm.h"

namespace kolm3vm {

namespace {

void SetInt(HLLCell* result, std::int32_t value) {
    *result = static_cast<std::uint32_t>(value);
}

void SetBool(HLLCell* result, bool value) {
    *result = value ? 1 : 0;
}

// Methods are named "STRUCT@NAME"; an '@' inside a double-byte character is
// no separator.
bool IsPlainFunctionName(const std::string& name) {
    if (name.empty())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (common::IsLeadByte(c)) {
            ++i;
        } else if (c == '@') {
            return false;
        }
    }
    return true;
}

bool ListFunctionNames(CJaffaVM& vm, IVMArray* array) {
    if (!array)
        return false;
    std::vector<const std::string*> names;
    for (const CFunction& function : vm.GetScript().GetFunctions()) {
        if (IsPlainFunctionName(function.m_name))
            names.push_back(&function.m_name);
    }
    if (names.empty())
        return array->Free();
    const int count = static_cast<int>(names.size());
    if (!array->Alloc(&count, 1))
        return false;
    for (int i = 0; i < count; ++i) {
        IString* element = array->GetString(i);
        if (!element)
            return false;
        element->Set(names[static_cast<std::size_t>(i)]->c_str());
    }
    return true;
}

}  // namespace

bool HLLDispatch(int function, HLLCell* arguments, HLLCell* result) {
    CJaffaVM* vm = GetVM();
    if (!vm)
        return false;
    switch (function) {
        case 0:
            SetBool(result, ListFunctionNames(*vm, reinterpret_cast<IVMArray*>(arguments[0])));
            return true;
        case 1:
            SetBool(result, vm->StartProfiler(false));
            return true;
        case 2:
            SetBool(result, vm->StopProfiler());
            return true;
        case 3:
            SetInt(result, vm->GetPageManager().GetPageCount());
            return true;
        case 4: {
            const std::uint64_t use = vm->GetPageManager().GetMemoryUse();
            const std::uint64_t limit = std::numeric_limits<std::int32_t>::max();
            SetInt(result, static_cast<std::int32_t>(use < limit ? use : limit));
            return true;
        }
        default:
            return false;
    }
}

}  // namespace kolm3vm
