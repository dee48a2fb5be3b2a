#pragma once

#include <SDL.h>

// The program's windows other than a box's owner, as the box's loop sees
// them: a box is modal to its owner only, so the developer tools keep
// painting and taking input while it is open.
namespace platform::desktop {

class IModalOthers {
public:
    // True when the event belongs to one of those windows and went on to the
    // program; false for the owner's events, the quit request and windows
    // that are not the program's (another box), which the loop keeps for
    // after the box.
    virtual bool HandOver(const SDL_Event& event) = 0;
    // Lets the program serve those windows once (what was handed over, their
    // messages and timers, their pictures). Returns the milliseconds until
    // one of their timers is due, -1 when none runs.
    virtual int Serve() = 0;

protected:
    ~IModalOthers() = default;
};

}  // namespace platform::desktop
