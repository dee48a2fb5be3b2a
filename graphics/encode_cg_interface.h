#pragma once

#include "foundation/contracts/guid.h"
#include "foundation/memory/i_memory.h"
#include "foundation/contracts/interface.h"
#include "foundation/contracts/surface_interface.h"

// Writes a surface as a QNT file.
class IEncodeCG : public IInterface {
public:
    // A new block (one reference, the caller's) holding a complete version-2
    // QNT file of the surface, or null. The second argument is unused (0).
    virtual IMemory* EncodeQNT(ISurface* surface, int reserved) = 0;

protected:
    ~IEncodeCG() override = default;
};

namespace encodecg {
inline constexpr GUID kIID_IEncodeCG = common::MakeGUID("{0BB1D361-659C-4025-A696-8E9AEBEADE3A}");
}  // namespace encodecg
