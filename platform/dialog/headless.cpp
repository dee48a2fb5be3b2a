/*
 * Tells whether a person can see boxes, and turns Shift-JIS notices into single UTF-8 log lines on
 * standard error.
 */
#include "platform/dialog/headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/system/desktop_loader.h"
#include "platform/text/sjis.h"

namespace platform::dialog {

bool HeadlessRequested() {
    // Exactly "1" counts: an unset variable, "0", "true" or "01" all leave the answer false.
    const char* value = std::getenv("VELTORUN_HEADLESS");
    return value && std::strcmp(value, "1") == 0;
}

bool OpenDisplay() {
    return system::GetVisibleDesktop() != nullptr;
}

std::string HeadlessLine(std::string_view prefix, std::string_view sjisText) {
    const std::string utf8 = text::SjisToUtf8(sjisText);
    std::string line(prefix);
    // Each line feed grows by one byte when escaped, so 8 spare bytes usually avoid a second
    // allocation.
    line.reserve(prefix.size() + utf8.size() + 8);
    for (char c : utf8) {
        if (c == '\n') {
            line += "\\n";
        } else {
            line += c;
        }
    }
    return line;
}

void WriteHeadlessLine(std::string_view prefix, std::string_view sjisText) {
    std::string line = HeadlessLine(prefix, sjisText);
    line += '\n';
    // One write, so that lines of several threads do not interleave.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace platform::dialog
