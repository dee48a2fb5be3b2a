#include "platform/headless/debug_output.h"

#include "platform/headless/box_recorder.h"
#include "platform/headless/headless.h"
#include "platform/text/sjis.h"

namespace platform::dialog {

void WriteDebugOutput(std::string_view sjisText) {
    WriteHeadlessLine("[debug] ", sjisText);
    // Spares the conversion when nobody records; RecordDebug checks again under its own lock,
    // since the recorder may have gone meanwhile.
    if (detail::RecorderActive())
        detail::RecordDebug(text::SjisToUtf8(sjisText));
}

}  // namespace platform::dialog
