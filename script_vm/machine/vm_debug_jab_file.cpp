/*
 * Answers a debugger's questions about the names, types and counts in the loaded script, all by
 * number. A query fetches the script from the machine, finds the function, struct or global, and
 * checks an inner index through Element. A number that resolves to nothing gives null for a name
 * and -1 for a type. Names are returned as pointers into the script's own records, so they must
 * not be kept beyond those records.
 */
#include "script_vm/machine/vm_debug_jab_file.h"

#include <cstdint>
#include <vector>

#include "script_vm/machine/jaffa_vm.h"
#include "script_vm/machine/jaffa_vm_debug.h"

namespace kolm3vm {

namespace {

template <typename T>
const T* Element(const std::vector<T>& table, int index) {
    // The unsigned cast makes one test cover both bounds: -1 becomes 4294967295 and fails like any
    // index past the end. With 3 entries, 0 to 2 pass and 3 gives null.
    return static_cast<std::uint32_t>(index) < table.size() ? &table[static_cast<std::size_t>(index)]
                                                            : nullptr;
}

}  // namespace

// Asked of the machine on each call and not kept, so a query sees the script the machine holds at
// that moment.
const CJabFile& CVMDebugJabFile::Script() const {
    return m_owner->GetVM()->GetScript();
}

// Two stages: an unknown function ends the lookup before its variable table is touched.
const CVariable* CVMDebugJabFile::Local(int function, int variable) const {
    const CFunction* found = Script().GetFunction(function);
    return found ? Element(found->m_variables, variable) : nullptr;
}

const CVariable* CVMDebugJabFile::Member(int structNumber, int member) const {
    const CStructDef* found = Script().GetStruct(structNumber);
    return found ? Element(found->m_members, member) : nullptr;
}

const char* CVMDebugJabFile::GetFunctionName(int function) {
    const CFunction* found = Script().GetFunction(function);
    return found ? found->m_name.c_str() : nullptr;
}

const char* CVMDebugJabFile::GetStructName(int structNumber) {
    const CStructDef* found = Script().GetStruct(structNumber);
    return found ? found->m_name.c_str() : nullptr;
}

int CVMDebugJabFile::GetLocalNumof(int function) {
    // The variable records, so that every number below it names one.
    const CFunction* found = Script().GetFunction(function);
    // -1 marks an unknown function, while a function without variables gives 0.
    return found ? static_cast<int>(found->m_variables.size()) : -1;
}

int CVMDebugJabFile::GetLocalType(int function, int variable) {
    const CVariable* found = Local(function, variable);
    return found ? found->m_type : -1;
}

const char* CVMDebugJabFile::GetLocalName(int function, int variable) {
    const CVariable* found = Local(function, variable);
    return found ? found->m_name.c_str() : nullptr;
}

int CVMDebugJabFile::GetGlobalNumof() {
    return static_cast<int>(Script().GetGlobals().size());
}

int CVMDebugJabFile::GetGlobalType(int global) {
    const CGlobalVariable* found = Element(Script().GetGlobals(), global);
    return found ? found->m_type : -1;
}

const char* CVMDebugJabFile::GetGlobalName(int global) {
    const CGlobalVariable* found = Element(Script().GetGlobals(), global);
    return found ? found->m_name.c_str() : nullptr;
}

// An unknown struct gives 0 here, the same as a struct without members, so the count alone cannot
// tell them apart as GetLocalNumof's can.
int CVMDebugJabFile::GetMemberNumof(int structNumber) {
    const CStructDef* found = Script().GetStruct(structNumber);
    return found ? static_cast<int>(found->m_members.size()) : 0;
}

int CVMDebugJabFile::GetMemberType(int structNumber, int member) {
    const CVariable* found = Member(structNumber, member);
    return found ? found->m_type : -1;
}

const char* CVMDebugJabFile::GetMemberName(int structNumber, int member) {
    const CVariable* found = Member(structNumber, member);
    return found ? found->m_name.c_str() : nullptr;
}

}  // namespace kolm3vm
