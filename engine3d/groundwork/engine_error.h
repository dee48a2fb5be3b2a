#pragma once

#include <string>
#include <thread>
#include <vector>

#include "foundation/threads/critical_section.h"

// The 3D engine's one way of reporting a failure. On the window thread, while
// a box may open, the text is shown at once; raised on the worker thread, or
// while the engine is inside a model step or a view build or draw, it waits in
// the queue until FlushEngineErrors shows every queued text in one box. So no
// modal box opens on the loading thread or in the middle of a frame.
namespace sealengine {

// The window thread, recorded by the engine's Init. Until then (no thread)
// every message is queued.
extern std::thread::id g_mainThreadId;
// Cleared by the engine around each model step, view build and view draw.
extern bool g_showErrorsAtOnce;
// The processor check the engine's Init warns by: the machine's own answer,
// replaced only to see the warning on a machine that has the instructions.
extern bool (*g_isSSESupported)();
// Texts waiting for the next flush, in the order they were raised; touched
// only under g_errorQueueSection.
extern std::vector<std::string> g_errorQueue;
extern thread::CCriticalSection g_errorQueueSection;

// Formats printf-style (a text longer than 16,383 bytes is cut after its last
// whole Shift-JIS character) and shows or queues it. Always false, so that a
// caller reports and fails in one statement. Any thread.
bool ReportEngineError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Window thread: shows the queued texts in one box, each followed by a line
// feed, and empties the queue. Nothing is shown when the queue is empty.
void FlushEngineErrors();

}  // namespace sealengine
