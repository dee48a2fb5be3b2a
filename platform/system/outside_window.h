#pragma once

#include <cstdint>
#include <string>

#include "platform/handles.h"

// Messages to a window of another program (a development environment that
// started us and named its window on our command line). This host has no
// cross-process window messages, so the other program stands in for its
// window with a listening socket:
// - the window number N is any number that program chooses (its process id
//   serves well) and passes to us;
// - it listens on the abstract UNIX seqpacket socket named
//   OutsideWindowAddress(N): "veltorun-window." + our user id + "." + N in
//   lower-case hexadecimal, without a trailing 0 byte;
// - each message arrives on a connection of its own as one record of 24
//   bytes, three little-endian 64-bit fields: the message number, the first
//   and the second parameter;
// - once it has handled the message it answers with one record of 8 bytes,
//   the little-endian 64-bit result, and the sender goes on.
namespace platform::system {

std::string OutsideWindowAddress(WindowHandle window);

// Delivers the message and waits until it has been handled, as long as that
// takes. False when nothing listens for `window`, the listener runs as
// another user (its message would leave the user's session), or the
// connection ends before the answer.
bool SendOutsideWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t first,
                              std::int64_t second, std::int64_t* result = nullptr);

}  // namespace platform::system
