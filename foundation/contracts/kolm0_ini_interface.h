#pragma once

#include "foundation/contracts/guid.h"

// The start-up settings as components see them. The main system owns the one
// object and hands it out under both ids; it is not reference-counted. The
// texts are Shift-JIS and stay valid while the object lives and is not loaded
// again.
class IKolm0Ini {
public:
    virtual int GetVersion() = 0;
    virtual const char* GetGameName() = 0;
    virtual const char* GetRegName() = 0;
    virtual const char* GetCodeName() = 0;
    virtual const char* GetDLLFolder() = 0;
    // Null when index is negative or past the last entry; callers walk from 0 until null.
    virtual const char* GetLoadDLL(int index) = 0;
    virtual const char* GetSaveFolder() = 0;

protected:
    virtual ~IKolm0Ini() = default;
};

// The later id of the same interface: both ids reach every operation.
class IKolm0Ini2 : public IKolm0Ini {
protected:
    ~IKolm0Ini2() override = default;
};

namespace mainsystem {
inline constexpr GUID kIID_IKolm0Ini = common::MakeGUID("{E9249BF2-BEB1-4881-9AF4-ACCC143780AE}");
inline constexpr GUID kIID_IKolm0Ini2 = common::MakeGUID("{6219FD92-CC7F-44EA-85ED-C629EA0C15E8}");
}  // namespace mainsystem
