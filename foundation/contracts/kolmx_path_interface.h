#pragma once

#include "foundation/contracts/guid.h"

// The game folder and the save root. Each text ends with a backslash once set.
class IKolmxPath {
public:
    virtual const char* GetGamePath() = 0;
    virtual const char* GetDataPath() = 0;
    virtual const char* GetSavePath() = 0;

protected:
    virtual ~IKolmxPath() = default;
};

namespace mainsystem {
inline constexpr GUID kIID_IKolmxPath = common::MakeGUID("{9103988B-00F2-4F63-8431-D3916FFC5722}");
}  // namespace mainsystem
