#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"
#include "system_libraries/passregister/pass_register.h"

// "PassRegister": numbered registers, each a set of ints and a set of texts
// kept in its own "PSR" file in the save folder. Registers are written after
// each change, never at a reset or at the end of the program.
namespace passregister {

class CManager {
public:
    virtual ~CManager() = default;

    // Made empty on first use: any number names a register.
    CPassRegister& GetRegister(std::int32_t number);

private:
    std::map<std::int32_t, std::unique_ptr<CPassRegister>> m_registers;
};

// Component creation (start and every reset): a new empty manager; the old
// registers go unwritten. Always true.
bool Create();
void Destroy();
CManager* GetManager();

// The script library "PassRegister": its functions, operations 0 to 7, and
// their dispatcher.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace passregister
