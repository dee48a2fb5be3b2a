#pragma once

#include <cstdint>
#include <vector>

#include "parts/script_library/operation_rows.h"

namespace partsengine {

class CGUIControllerStack;

// The "PartsEngine" operations on the engine as a whole: deleting parts, the
// controller stack, the per-frame update, the input latch, engine motion
// (screen shake and sound cues), thumbnail settings and the screen
// thumbnail. None of them looks a part up except sub-operations 4 and 5.

struct SEngineOperationRow {
    int m_number;
    LibraryOperation m_body;
};

// Operations 1 to 23 and sub-operations 0 to 6, in number order.
const std::vector<SEngineOperationRow>& GetEngineOperations();
const std::vector<CSubOperation>& GetEngineSubOperations();

// Puts the rows into the dispatcher's table and registers the sub-operations.
void AddEngineOperations(LibraryOperation* table, int count);

// The stack these operations work on: the one parts are looked up in, else
// the engine's, else the library's target; null with none of them.
CGUIControllerStack* GetEngineOperationStack();

}  // namespace partsengine
