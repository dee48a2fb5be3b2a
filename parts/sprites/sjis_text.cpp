/*
 * Cuts text into views that borrow the caller's buffer, which must outlive them.
 */
#include "parts/sprites/sjis_text.h"

namespace partsengine {

bool IsSjisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF);
}

std::vector<std::string_view> SplitSjisCharacters(std::string_view text) {
    std::vector<std::string_view> characters;
    for (std::size_t i = 0; i < text.size();) {
        // The bytes 82 A0 41 (hex) give lengths 2 and 1.
        const std::size_t length =
            IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

}  // namespace partsengine
