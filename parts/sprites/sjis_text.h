#pragma once

#include <string>
#include <string_view>
#include <vector>

// Shift-JIS text as the part sprites cut it: a byte 0x81..0x9F or 0xE0..0xEF
// leads a two-byte character, every other byte is one character.
namespace partsengine {

bool IsSjisLeadByte(unsigned char byte);
// The characters of the text in order; a lead byte at the very end stands alone.
std::vector<std::string_view> SplitSjisCharacters(std::string_view text);

}  // namespace partsengine
