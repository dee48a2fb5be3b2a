#pragma once

#include "foundation/contracts/guid.h"

// The main system's Direct3D options. Index 0 is the anti-aliasing mode (0
// off, 1 to 4 for 2, 4, 8 and 16 samples), index 1 the vertical-sync switch
// (1 waits for the vertical blank); other indices answer false. Setting a
// different value stores it and rebuilds the device when one exists; setting
// the same value does nothing and answers true. Not reference-counted: the
// main system owns the one object.
class IDXOption {
public:
    virtual bool SetOption(int index, int value) = 0;
    virtual bool GetOption(int index, int& value) = 0;

protected:
    virtual ~IDXOption() = default;
};

namespace mainsystem {
inline constexpr GUID kIID_IDXOption = common::MakeGUID("{7D53FB48-B44D-4D8A-AAD7-307EB0837501}");
}  // namespace mainsystem
