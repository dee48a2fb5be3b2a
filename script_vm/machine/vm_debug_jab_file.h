/*
 * Declares the script lookups offered to a debugger. The public queries take plain numbers and
 * return ints or C strings, and rest on private helpers that fetch the script and turn a pair of
 * numbers into a variable record.
 */
#pragma once

#include "script_vm/vm_interface.h"

namespace kolm3vm {

class CJaffaVMDebug;
class CJabFile;
struct CVariable;

// IVMDebugJabFile: read-only views of the loaded compiled script.
class CVMDebugJabFile : public IVMDebugJabFile {
public:
    explicit CVMDebugJabFile(CJaffaVMDebug* owner) : m_owner(owner) {}
    ~CVMDebugJabFile() override = default;

    const char* GetFunctionName(int function) override;
    const char* GetStructName(int structNumber) override;
    int GetLocalNumof(int function) override;
    int GetLocalType(int function, int variable) override;
    const char* GetLocalName(int function, int variable) override;
    int GetGlobalNumof() override;
    int GetGlobalType(int global) override;
    const char* GetGlobalName(int global) override;
    int GetMemberNumof(int structNumber) override;
    int GetMemberType(int structNumber, int member) override;
    const char* GetMemberName(int structNumber, int member) override;

private:
    const CJabFile& Script() const;
    // Null when either the function or the variable number names nothing; Member follows the same
    // rule for structs.
    const CVariable* Local(int function, int variable) const;
    const CVariable* Member(int structNumber, int member) const;

    // Not owned: the owner holds this view and has to outlive it.
    CJaffaVMDebug* m_owner;
};

}  // namespace kolm3vm
