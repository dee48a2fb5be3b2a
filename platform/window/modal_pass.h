#pragma once

#include "platform/handles.h"

// The windows that go on while a message box of the desktop module is open.
// A box is modal to its owner only: the module holds the events of the
// owner's window, hands those of every other window of ours (the developer
// tools) over to the pump, and between two frames of the box lets this pass
// serve them. Window thread only.
namespace platform::window {

// One pass for every window outside the tree of `held` (kNoWindow: none is
// held), and outside the trees the boxes around this one hold (a box opened
// from inside a pass): their posted messages, window events and due timers
// are dispatched, the pump hooks run and the canvases they changed are shown.
// What waits for the held windows stays queued, in order, for the pump after
// the box, and so does a quit message. Returns the milliseconds until a
// timer of a window outside the held trees is due (0 when one is due now),
// -1 when none runs.
int RunModalPass(WindowHandle held);

}  // namespace platform::window
