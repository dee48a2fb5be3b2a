/*
 * Formats a message and shows it in a modal box; the variants differ in their buttons and in
 * whether the box is top-most. Each public box function opens its argument list, passes it to Show
 * and closes it before returning. The caption and the owner are process-wide values behind one
 * mutex, read anew for each box.
 */
#include "foundation/gui/user_notice.h"

#include <cstdarg>
#include <mutex>

#include "foundation/text/string_functions.h"
#include "platform/dialog/message_box.h"

namespace usernotice {
namespace {

std::mutex g_mutex;
std::string g_caption;
platform::WindowHandle g_owner = platform::kNoWindow;

int Show(bool okCancel, bool topMost, const char* format, std::va_list args, bool yesNo = false) {
    platform::dialog::MessageBoxRequest request;
    request.text = common::VFormatString(format, args);
    // Both getters copy under the lock and release it, so the mutex is not held while the box is
    // open and another thread can still set the caption.
    request.owner = GetOwner();
    request.caption = GetCaption();
    request.okCancel = okCancel;
    request.topMost = topMost;
    request.yesNo = yesNo;
    return platform::dialog::ShowMessageBox(request);
}

}  // namespace

bool ErrorBox(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    Show(false, true, format, args);
    va_end(args);
    return false;
}

int OkCancelBox(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    // The answer is kept so that va_end runs before the return, in the function that called
    // va_start.
    const int answer = Show(true, true, format, args);
    va_end(args);
    return answer;
}

int YesNoBox(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int answer = Show(false, false, format, args, true);
    va_end(args);
    return answer;
}

int InfoBox(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int answer = Show(false, false, format, args);
    va_end(args);
    return answer;
}

void SetCaption(std::string_view caption) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_caption.assign(caption);
}

// Returns a copy, since a reference would be read outside the lock.
std::string GetCaption() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_caption;
}

void SetOwner(platform::WindowHandle owner) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_owner = owner;
}

platform::WindowHandle GetOwner() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_owner;
}

}  // namespace usernotice
