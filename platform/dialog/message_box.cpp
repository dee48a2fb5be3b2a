/*
 * Shows a modal box on the desktop, or picks an answer without blocking when a recorder is active
 * or no box can be shown. The recorder is asked first, so a recorded run does not even look for a
 * desktop.
 */
#include "platform/dialog/message_box.h"

#include <cstdint>

#include "platform/headless/box_recorder.h"
#include "platform/headless/headless.h"
#include "platform/system/desktop_loader.h"
#include "platform/text/sjis.h"
#include "platform/window/window.h"

namespace platform::dialog {

int ShowMessageBox(const MessageBoxRequest& request) {
    const bool recording = detail::RecorderActive();
    if (IDesktop* desktop = recording ? nullptr : system::GetVisibleDesktop()) {
        int answer = kBoxOk;
        // Yes/No wins when both flags are set: the desktop gets 2, not 1.
        const int buttons = request.yesNo ? 2 : request.okCancel ? 1 : 0;
        if (desktop->ShowMessageBox(window::HostWindowId(request.owner), text::SjisToUtf8(request.caption),
                                    text::SjisToUtf8(request.text), buttons, answer))
            return answer;
    }
    WriteHeadlessLine("[box] ", request.text);
    int answer = request.yesNo ? kBoxYes : kBoxOk;
    std::intptr_t queued = 0;
    // A queued answer replaces the default as it stands, without a check against the buttons asked
    // for.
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
