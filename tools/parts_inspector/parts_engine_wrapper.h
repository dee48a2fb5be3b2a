#pragma once

#include <cstdint>
#include <vector>

#include "parts/inspection/parts_inspection.h"

namespace dpparts {

using CTextStyleValues = partsengine::CTextStyleValues;

// The parts inspector's reads of the live parts engine: the engine's
// read-only inspection queries, and the part numbers the parts page read
// last.
class CPartsEngineWrapper : public partsengine::CPartsInspection {
public:
    virtual ~CPartsEngineWrapper() = default;

    // Refilled by the parts page; the queries never use it.
    std::vector<std::int32_t> m_partNumbers;
};

}  // namespace dpparts
