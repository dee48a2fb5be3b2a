/*
 * Turns a notice into one line on standard error: Shift-JIS text is converted to UTF-8 first, then
 * escaped, then written and flushed.
 */
#include "platform/headless/headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/text/sjis.h"

namespace platform::dialog {

bool HeadlessRequested() {
    const char* value = std::getenv("VELTORUN_HEADLESS");
    // Only the exact value 1 counts; an unset variable or a value such as "true" gives false.
    return value && std::strcmp(value, "1") == 0;
}

namespace {

std::string EscapedLine(std::string_view prefix, std::string_view utf8) {
    std::string line(prefix);
    // Each line feed grows by one byte; the 8 spare bytes cover a few, and the string grows beyond
    // that.
    line.reserve(prefix.size() + utf8.size() + 8);
    for (char c : utf8) {
        // Bytes of multi-byte UTF-8 characters are 0x80 or above, so this matches only real line
        // feeds.
        if (c == '\n') {
            line += "\\n";
        } else {
            line += c;
        }
    }
    return line;
}

void WriteLine(std::string line) {
    line += '\n';
    // One write, so that lines of several threads do not interleave.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

std::string HeadlessLine(std::string_view prefix, std::string_view sjisText) {
    return EscapedLine(prefix, text::SjisToUtf8(sjisText));
}

void WriteHeadlessLine(std::string_view prefix, std::string_view sjisText) {
    WriteLine(HeadlessLine(prefix, sjisText));
}

void WriteHeadlessUtf8Line(std::string_view prefix, std::string_view utf8Text) {
    WriteLine(EscapedLine(prefix, utf8Text));
}

}  // namespace platform::dialog
