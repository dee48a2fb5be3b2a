#pragma once

#include <string>

#include "platform/handles.h"

namespace platform::dialog {

// Results of a message box, with the values callers compare against.
inline constexpr int kBoxOk = 1;
inline constexpr int kBoxCancel = 2;
inline constexpr int kBoxYes = 6;
inline constexpr int kBoxNo = 7;

struct MessageBoxRequest {
    // A window of ours parents the box; any other owner is only recorded.
    WindowHandle owner = kNoWindow;
    std::string caption;  // Shift-JIS
    std::string text;     // Shift-JIS; line feeds break lines
    bool okCancel = false;
    bool yesNo = false;  // Yes and No (Yes the default) in place of OK
    // Asked for top-most and foreground; SDL's message boxes offer neither,
    // so this only documents the caller's wish.
    bool topMost = false;
};

// Shows a modal box through the desktop module (SDL), owned by the owner's
// window when it is one of ours, and returns kBoxOk or kBoxCancel, or kBoxYes
// or kBoxNo (closing the box counts as Cancel, No, or OK on an OK box).
// Headless (see headless.h), under a CBoxRecorder, or when the box cannot be
// shown: nothing blocks; writes "[box] " and the text on standard error and
// answers the queued answer of the recorder, else the default button: OK, or
// Yes on a Yes/No box (the first and default button of each kind).
int ShowMessageBox(const MessageBoxRequest& request);

}  // namespace platform::dialog
