/*
 * Walks Shift-JIS text from the front, two bytes for a lead byte and one for any other. Starting
 * elsewhere could mistake a trail byte for a lead byte. A lone lead at the end carries the index
 * one past the size, which the scans then ignore, clamp or test for.
 */
#include "parts/widgets/sjis_chars.h"

#include "parts/sprites/sjis_text.h"

namespace partsengine {

namespace {

bool IsLead(char byte) {
    return IsSjisLeadByte(static_cast<unsigned char>(byte));
}

}  // namespace

int CountSJISChars(std::string_view text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); i += IsLead(text[i]) ? 2 : 1)
        ++count;
    return count;
}

// Reads text[i] unchecked, so i must be below the size.
std::size_t SJISCharLength(std::string_view text, std::size_t i) {
    return IsLead(text[i]) && i + 1 < text.size() ? 2 : 1;
}

bool EndsInLoneSJISLead(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size())
        i += IsLead(text[i]) ? 2 : 1;
    // For 0x61 0x82, i goes 0, 1, 3 and passes the size of 2.
    return i > text.size();
}

std::size_t SJISCharOffset(std::string_view text, int n) {
    std::size_t i = 0;
    for (int k = 0; k < n && i < text.size(); ++k)
        i += IsLead(text[i]) ? 2 : 1;
    // Unclamped, the resize in TruncateSJISText could append a null byte after a lone lead.
    return i < text.size() ? i : text.size();
}

void TruncateSJISText(int n, std::string& text) {
    if (n <= 0) {
        text.clear();
        return;
    }
    if (text.size() <= static_cast<std::size_t>(n))
        return;
    text.resize(SJISCharOffset(text, n));
}

std::string PopFirstSJISChar(std::string& text) {
    if (text.empty())
        return {};
    if (!IsLead(text[0])) {
        std::string first(1, text[0]);
        text.erase(0, 1);
        return first;
    }
    if (text.size() == 1) {
        text.clear();
        return {};
    }
    std::string first = text.substr(0, 2);
    text.erase(0, 2);
    return first;
}

std::string PopLastSJISChar(std::string& text) {
    std::size_t last = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        last = i;
        i += IsLead(text[i]) ? 2 : 1;
    }
    if (text.empty() || i > text.size())
        return {};
    // For 0x61 0x82 0xA0, last is 1, so both final bytes come off together.
    std::string character = text.substr(last);
    text.resize(last);
    return character;
}

std::string CleanPastedText(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        // Where char is signed, 0x82 would be negative and fail the 0x20 test.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0x09 || byte == 0x0A)
            clean.push_back(' ');
        else if (byte >= 0x20 && byte != 0x7F)
            clean.push_back(c);
    }
    return clean;
}

}  // namespace partsengine
