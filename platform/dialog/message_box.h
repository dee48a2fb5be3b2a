#pragma once

#include <string>

#include "platform/handles.h"

namespace platform::dialog {

// Results of a message box, with the values callers compare against.
inline constexpr int kBoxOk = 1;
inline constexpr int kBoxCancel = 2;

struct MessageBoxRequest {
    // The owner is recorded; SDL cannot yet parent a box to one of our
    // windows, so a shown box is centred on the screen.
    WindowHandle owner = kNoWindow;
    std::string caption;  // Shift-JIS
    std::string text;     // Shift-JIS; line feeds break lines
    bool okCancel = false;
    // Asked for top-most and foreground; SDL's message boxes offer neither,
    // so this only documents the caller's wish.
    bool topMost = false;
};

// Shows a modal box through the desktop module (SDL) and returns kBoxOk or
// kBoxCancel (closing the box counts as Cancel on an OK/Cancel box and OK on
// an OK box).
// Headless (see headless.h), under a CBoxRecorder, or when the box cannot be
// shown: nothing blocks; writes "[box] " and the text on standard error and
// answers the queued answer of the recorder, else the default button: OK for
// both kinds (OK is the first and default button of an OK/Cancel box).
int ShowMessageBox(const MessageBoxRequest& request);

}  // namespace platform::dialog
