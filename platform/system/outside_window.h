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
//   the little-endian 64-bit result, and the sender goes on. A program that
//   does not answer within a few seconds fails the send: a development
//   environment that hangs must not stop the game.
namespace platform::system {

std::string OutsideWindowAddress(WindowHandle window);

// How long a send waits for the other program to take and answer a message.
inline constexpr int kOutsideWindowTimeoutMs = 3000;

enum class OutsideSendResult {
    kDelivered,
    kNoListener,  // nothing listens for the window, or it runs as another user
    kSilent,      // it took the connection but did not answer in time
    kFailed,      // the connection ended before the answer
};

// Delivers the message and waits until it has been handled, at most
// `timeoutMs` milliseconds for each step.
OutsideSendResult SendOutsideWindowMessageWithin(WindowHandle window, std::uint32_t message,
                                                 std::uint64_t first, std::int64_t second, int timeoutMs,
                                                 std::int64_t* result = nullptr);

// The same with kOutsideWindowTimeoutMs; true when delivered.
bool SendOutsideWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t first,
                              std::int64_t second, std::int64_t* result = nullptr);

}  // namespace platform::system
