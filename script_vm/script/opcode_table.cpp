/*
 * Turns an opcode name into its number by a linear, case-sensitive scan that passes over undefined
 * slots.
 */
#include "script_vm/script/opcode_table.h"

#include <cstring>

namespace kolm3vm {

int FindOpcode(const char* name) {
    if (!name)
        return -1;
    for (unsigned i = 0; i < kOpcodeCount; ++i) {
        if (kOpcodeTable[i].defined && std::strcmp(kOpcodeTable[i].name, name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace kolm3vm
