/*
 * Formats engine failures and either shows them at once or queues them under a lock for a later
 * flush on the window thread.
 */
#include "engine3d/groundwork/engine_error.h"

#include <cstdarg>

#include "foundation/system/processor_features.h"
#include "foundation/text/string_functions.h"
#include "foundation/gui/user_notice.h"

namespace sealengine {

std::thread::id g_mainThreadId;
bool g_showErrorsAtOnce = true;
bool (*g_isSSESupported)() = common::IsSSESupported;
std::vector<std::string> g_errorQueue;
thread::CCriticalSection g_errorQueueSection;

bool ReportEngineError(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = common::VFormatString(format, args);
    va_end(args);

    // The thread is compared first, so other threads go straight to the queue and never read the
    // flag, which has no lock.
    if (std::this_thread::get_id() == g_mainThreadId && g_showErrorsAtOnce) {
        // The text may hold a percent sign (a file name): never a format.
        usernotice::ErrorBox("%s", text.c_str());
        return false;
    }
    thread::CCriticalLock lock(&g_errorQueueSection);
    g_errorQueue.push_back(std::move(text));
    return false;
}

void FlushEngineErrors() {
    std::string joined;
    {
        thread::CCriticalLock lock(&g_errorQueueSection);
        if (g_errorQueue.empty())
            return;
        for (const std::string& text : g_errorQueue) {
            joined += text;
            joined += '\n';
        }
        // Emptied under the same lock as the copy, so no text raised in between is lost.
        g_errorQueue.clear();
    }
    // Shown after the lock is released, so other threads can still queue errors while the box is
    // open; those wait for the next flush.
    usernotice::ErrorBox("%s", joined.c_str());
}

}  // namespace sealengine
