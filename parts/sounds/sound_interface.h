#pragma once

#include "foundation/contracts/interface.h"

namespace partsengine {

// A part's sound as its users hold it: a small polyphonic player.
class ISound : public IInterface {
public:
    // Starts a copy on the first idle channel; true also when a play within
    // the minimum interval is ignored.
    virtual bool Play() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool Stop() = 0;

protected:
    ~ISound() override = default;
};

}  // namespace partsengine
