/*
 * Offers the request to the visible desktop first, on a copy that is written back only when the
 * desktop reports that it showed the dialog. Otherwise control falls through to the written line
 * and the queued answer, and an active recorder also receives a record of the box.
 */
#include "platform/dialog/colour_dialog.h"

#include <cstdio>
#include <string>

#include "platform/dialog/message_box.h"
#include "platform/headless/box_recorder.h"
#include "platform/headless/headless.h"
#include "platform/host/desktop_interface.h"
#include "platform/system/desktop_loader.h"
#include "platform/window/window.h"

namespace platform::dialog {

bool ShowColourDialog(ColourRequest& request) {
    if (IDesktop* desktop = detail::RecorderActive() ? nullptr : system::GetVisibleDesktop()) {
        ColourChooserRequest shown;
        shown.owner = window::HostWindowId(request.owner);
        shown.colour = request.colour;
        shown.customColours = request.customColours;
        bool chosen = false;
        if (desktop->ShowColourDialog(shown, chosen)) {
            // Edits to the custom colours survive a Cancel; the chosen colour does not.
            request.customColours = shown.customColours;
            if (chosen)
                request.colour = shown.colour & 0xFFFFFFu;
            return chosen;
        }
    }
    // Shifts bind tighter than &, so 0xFF8040 is written as "colour 64, 128, 255".
    char line[64];
    std::snprintf(line, sizeof line, "colour %u, %u, %u", request.colour & 0xFFu, request.colour >> 8 & 0xFFu,
                  request.colour >> 16 & 0xFFu);
    WriteHeadlessUtf8Line("[box] ", line);
    std::uint32_t chosen = 0;
    const bool ok = detail::TakeQueuedColour(chosen);
    if (ok)
        request.colour = chosen & 0xFFFFFFu;
    if (detail::RecorderActive()) {
        BoxRecord record;
        record.kind = BoxRecord::Kind::kDialog;
        record.owner = request.owner;
        record.text = line;
        record.answer = ok ? kBoxOk : kBoxCancel;
        detail::Record(std::move(record));
    }
    return ok;
}

}  // namespace platform::dialog
