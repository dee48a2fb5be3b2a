#pragma once

#include "foundation/contracts/guid.h"

// The main system as seen by components: it hands out its service interfaces
// by GUID. The pointers it returns belong to the main system (no reference is
// added unless the interface's own description says so).
class IMainSystem {
public:
    virtual void* QueryInterface(const GUID& id) = 0;

protected:
    virtual ~IMainSystem() = default;
};

namespace mainsystem {
inline constexpr GUID kIID_IMainSystem = common::MakeGUID("{B995A758-BFB0-4F7A-9F17-D23A0FB48A08}");
}  // namespace mainsystem
