#pragma once

#include "foundation/contracts/guid.h"

// The game's version number, hundredths included (100 reads as 1.00).
class IGameVersion {
public:
    virtual void SetVersion(int version) = 0;
    virtual int GetVersion() = 0;

protected:
    virtual ~IGameVersion() = default;
};

namespace mainsystem {
inline constexpr GUID kIID_IGameVersion = common::MakeGUID("{E9642CD4-0016-4768-8631-3B719569C32E}");
}  // namespace mainsystem
