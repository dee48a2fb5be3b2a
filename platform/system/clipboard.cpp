/*
 * Carries plain text between Shift-JIS callers and the desktop's UTF-8 clipboard. Each call asks
 * for the visible desktop anew; without one, both use a single string guarded by a mutex and kept
 * in Shift-JIS, so it reads back unconverted.
 */
#include "platform/system/clipboard.h"

#include <mutex>

#include "platform/system/desktop_loader.h"
#include "platform/text/sjis.h"

namespace platform::system {
namespace {

std::mutex g_mutex;
std::string g_headlessText;  // Shift-JIS

}  // namespace

bool SetClipboardText(std::string_view sjisText) {
    IDesktop* desktop = GetVisibleDesktop();
    if (!desktop) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_headlessText.assign(sjisText);
        return true;
    }
    return desktop->SetClipboardText(text::SjisToUtf8(sjisText));
}

std::string GetClipboardText() {
    IDesktop* desktop = GetVisibleDesktop();
    if (!desktop) {
        std::lock_guard<std::mutex> lock(g_mutex);
        return g_headlessText;
    }
    std::string utf8;
    // A failed read gives the caller an empty text.
    if (!desktop->GetClipboardText(utf8))
        return std::string();
    return text::Utf8ToSjis(utf8);
}

}  // namespace platform::system
