#pragma once

#include <functional>

namespace common {

// The program's debug output. Formats printf-style into a buffer of 16384
// bytes (a longer text is cut to 16383 bytes, never inside a double-byte
// character), then:
// 1. when the main system names a development-environment window (IIDEWnd),
//    puts the text and its 0 byte into the shared block "KolmxVMOutput"
//    (cut further, never inside a double-byte character, when the block
//    cannot hold it) and sends that window the message 0x0400 with both
//    parameters 0, waiting until it has been handled, a few seconds at most
//    (platform/system/outside_window.h; a silent window gets one "[debug]"
//    line);
// 2. writes the text to the host's debugger output, a "[debug] " line on
//    standard error;
// 3. hands the text to the log viewer's sink, when one is set, and to the
//    debug tab's writer (the log model's debug tab): at once on the window
//    thread; from another thread it waits, in order, for the window
//    thread's next message pump, and goes to the writer set by then.
// Any thread that may reach the main system.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Set by the log viewer while it can take the program's debug output (its
// debug tab exists); an empty function removes it. The sink receives each
// NUL-terminated Shift-JIS text on the thread that wrote it, and is never
// called after SetDebugLogSink has returned with another sink.
using DebugLogSink = std::function<void(const char* text)>;
void SetDebugLogSink(DebugLogSink sink);

// Set by the owner of the log model while it has a debug tab; null removes
// it. Called on the window thread only, with each NUL-terminated Shift-JIS
// text, in the order the texts were written.
using DebugTabWriter = void (*)(const char* text);
void SetDebugTabWriter(DebugTabWriter writer);

}  // namespace common
