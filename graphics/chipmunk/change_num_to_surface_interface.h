#pragma once

#include "foundation/contracts/guid.h"
#include "foundation/contracts/interface.h"

class ISurface;

// Lets draw plug-ins reach sprite surfaces by number. Neither operation adds
// a reference for the caller.
class IChangeNumToISurface : public IInterface {
public:
    // A surface the caller may write into (copied first when shared), or null.
    virtual ISurface* GetSurface(int number) = 0;

protected:
    ~IChangeNumToISurface() override = default;
};

class IChangeNumToISurface2 : public IChangeNumToISurface {
public:
    // The sprite's current surface without copying, or null.
    virtual ISurface* GetSurfaceNoCopy(int number) = 0;

protected:
    ~IChangeNumToISurface2() override = default;
};

namespace chipmunk {
inline constexpr GUID kIID_IChangeNumToISurface = common::MakeGUID("{631954D8-253C-4CD6-88B2-3AAB75923B64}");
inline constexpr GUID kIID_IChangeNumToISurface2 = common::MakeGUID("{2398ED25-3BEC-4985-A8CA-DD8349754726}");
}  // namespace chipmunk
