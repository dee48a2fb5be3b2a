/*
 * Serves five script calls from the one virtual machine: listing function names, starting and
 * stopping the profiler, and reading page-heap figures. HLLDispatch finds a row by number in a
 * table built once, and the row's handler, an instance of OnVM, fetches the machine and hands it
 * to the function that does the work. That function writes its answer into the call's result cell.
 * The handler's own return value tells only whether a machine was there, so an action that fails
 * is still a served call with a false result.
 */
#include "script_vm/kolm3vm_library.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "foundation/text/path_functions.h"
#include "script_vm/jaffa_vm.h"

namespace kolm3vm {

namespace {

// Methods are named "STRUCT@NAME"; an '@' inside a double-byte character is
// no separator.
bool IsPlainFunctionName(const std::string& name) {
    if (name.empty())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // In Shift-JIS the second byte of a character may be 0x40, the code of '@', as in 0x83
        // 0x40; stepping over it keeps such a name in the list.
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
    // The pointers refer to the script's own names, so they hold only while the function list
    // stays as it is.
    std::vector<const std::string*> names;
    for (const CFunction& function : vm.GetScript().GetFunctions()) {
        if (IsPlainFunctionName(function.m_name))
            names.push_back(&function.m_name);
    }
    // An empty list frees the array instead of allocating zero elements.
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

// Every function works on the single machine; without one the call fails.
using VMFunction = void (*)(CJaffaVM& vm, const CLibraryCall& call);

template <VMFunction Serve>
bool OnVM(const CLibraryCall& call) {
    CJaffaVM* vm = GetVM();
    if (!vm)
        return false;
    Serve(*vm, call);
    return true;
}

// (array@string names) -> bool
void ListFunctionNamesInto(CJaffaVM& vm, const CLibraryCall& call) {
    call.SetBool(ListFunctionNames(vm, call.Array(0)));
}

void StartProfiler(CJaffaVM& vm, const CLibraryCall& call) {
    call.SetBool(vm.StartProfiler(false));
}

void StopProfiler(CJaffaVM& vm, const CLibraryCall& call) {
    call.SetBool(vm.StopProfiler());
}

void GetPageCount(CJaffaVM& vm, const CLibraryCall& call) {
    call.SetInt(vm.GetPageManager().GetPageCount());
}

// Bytes, held at the largest int.
void GetMemoryUse(CJaffaVM& vm, const CLibraryCall& call) {
    const std::uint64_t use = vm.GetPageManager().GetMemoryUse();
    const std::uint64_t limit = std::numeric_limits<std::int32_t>::max();
    // A use of 3221225472 bytes is given as 2147483647; a plain cast would turn it negative.
    call.SetInt(static_cast<std::int32_t>(use < limit ? use : limit));
}

constexpr std::array<SLibraryFunction, 5> kFunctions = {{
    {0, "ListFunctionNames", &OnVM<&ListFunctionNamesInto>},
    {1, "StartProfiler", &OnVM<&StartProfiler>},
    {2, "StopProfiler", &OnVM<&StopProfiler>},
    {3, "GetPageCount", &OnVM<&GetPageCount>},
    {4, "GetMemoryUse", &OnVM<&GetMemoryUse>},
}};

}  // namespace

const CLibraryTable& FunctionTable() {
    static const CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, HLLCell* arguments, HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace kolm3vm
