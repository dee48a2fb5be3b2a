#include "foundation/text/string_functions.h"

#include <cstdio>

#include "foundation/text/path_functions.h"

namespace common {

namespace {

// Length of text[0, length) without a lead byte whose second byte was cut off.
// The text is walked from its start, since a second byte can look like a lead.
std::size_t WholeCharacterLength(const char* text, std::size_t length) {
    std::size_t i = 0;
    while (i < length) {
        std::size_t step = IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + step > length)
            return i;
        i += step;
    }
    return length;
}

}  // namespace

bool StringToInt(const char* text, int& value) {
    if (!text)
        return false;
    int scanned = 0;
    if (std::sscanf(text, "%d", &scanned) != 1)
        return false;
    value = scanned;
    return true;
}

bool StringToFloat(const char* text, float& value) {
    if (!text)
        return false;
    float scanned = 0.0f;
    if (std::sscanf(text, "%f", &scanned) != 1)
        return false;
    value = scanned;
    return true;
}

std::string VFormatString(const char* format, std::va_list args) {
    if (!format)
        return {};
    char buffer[kFormatStringMax + 1];
    int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (written < 0)
        return {};
    std::size_t length = static_cast<std::size_t>(written);
    if (length > kFormatStringMax)
        length = WholeCharacterLength(buffer, kFormatStringMax);
    return std::string(buffer, length);
}

std::string FormatString(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = VFormatString(format, args);
    va_end(args);
    return text;
}

}  // namespace common
