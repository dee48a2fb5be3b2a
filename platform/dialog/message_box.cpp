#include "platform/dialog/message_box.h"

#include <SDL.h>

#include <cstdint>

#include "platform/dialog/box_recorder.h"
#include "platform/dialog/headless.h"
#include "platform/text/sjis.h"

namespace platform::dialog {
namespace {

int ShowWithSdl(const MessageBoxRequest& request, bool& shown) {
    const std::string caption = text::SjisToUtf8(request.caption);
    const std::string message = text::SjisToUtf8(request.text);
    SDL_MessageBoxButtonData buttons[2] = {};
    int count = 0;
    Uint32 okFlags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (!request.okCancel)
        okFlags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons[count++] = {okFlags, kBoxOk, "OK"};
    if (request.okCancel)
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kBoxCancel, "キャンセル"};
    SDL_MessageBoxData data = {};
    data.flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = nullptr;
    data.title = caption.c_str();
    data.message = message.c_str();
    data.numbuttons = count;
    data.buttons = buttons;
    int pressed = -1;
    shown = SDL_ShowMessageBox(&data, &pressed) == 0;
    if (pressed == kBoxOk || pressed == kBoxCancel)
        return pressed;
    return request.okCancel ? kBoxCancel : kBoxOk;
}

}  // namespace

int ShowMessageBox(const MessageBoxRequest& request) {
    const bool recording = detail::RecorderActive();
    if (!recording && OpenDisplay()) {
        bool shown = false;
        const int answer = ShowWithSdl(request, shown);
        if (shown)
            return answer;
    }
    WriteHeadlessLine("[box] ", request.text);
    int answer = kBoxOk;
    std::intptr_t queued = 0;
    if (detail::TakeQueuedAnswer(queued))
        answer = static_cast<int>(queued);
    if (recording) {
        BoxRecord record;
        record.kind = BoxRecord::Kind::kMessageBox;
        record.owner = request.owner;
        record.caption = text::SjisToUtf8(request.caption);
        record.text = text::SjisToUtf8(request.text);
        record.answer = answer;
        detail::Record(std::move(record));
    }
    return answer;
}

}  // namespace platform::dialog
