#pragma once

#include "foundation/contracts/guid.h"

// The player's window settings by kind: 0 desktop-size full screen, 1 filter
// mode, 2 vertical sync, 3 restore placement, 4 minimise on deactivation,
// 5 confirm return to title, 6 confirm quit. Flags count as true when non-zero.
class IWindowSetting {
public:
    // False for a kind outside 0 to 6.
    virtual bool Set(int kind, int value) = 0;
    // Writes 0 or 1 for the flags, the filter mode as stored; false for a kind outside 0 to 6.
    virtual bool Get(int kind, int* value) = 0;

protected:
    virtual ~IWindowSetting() = default;
};

namespace mainsystem {
inline constexpr GUID kIID_IWindowSetting = common::MakeGUID("{F66E7994-A2E7-4CA4-80E2-B96D709364DF}");
}  // namespace mainsystem
