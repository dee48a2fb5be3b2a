#include "platform/system/clipboard.h"

#include <SDL.h>

#include <mutex>

#include "platform/dialog/headless.h"
#include "platform/text/sjis.h"

namespace platform::system {
namespace {

std::mutex g_mutex;
std::string g_headlessText;  // Shift-JIS

}  // namespace

bool SetClipboardText(std::string_view sjisText) {
    if (!dialog::OpenDisplay()) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_headlessText.assign(sjisText);
        return true;
    }
    return SDL_SetClipboardText(text::SjisToUtf8(sjisText).c_str()) == 0;
}

std::string GetClipboardText() {
    if (!dialog::OpenDisplay()) {
        std::lock_guard<std::mutex> lock(g_mutex);
        return g_headlessText;
    }
    char* utf8 = SDL_GetClipboardText();
    if (!utf8)
        return std::string();
    std::string sjis = text::Utf8ToSjis(utf8);
    SDL_free(utf8);
    return sjis;
}

}  // namespace platform::system
