#pragma once

#include <string_view>

namespace platform::dialog {

// The host's debugger output: standard error, as one "[debug] " line with the
// Shift-JIS text in UTF-8 and each line feed written as the two characters
// \n (shown or headless alike). Recorded by an active CBoxRecorder.
// Any thread.
void WriteDebugOutput(std::string_view sjisText);

}  // namespace platform::dialog
