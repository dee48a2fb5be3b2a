#pragma once

#include <string>
#include <string_view>

// Shift-JIS editing by characters, as the text boxes count them: a byte
// 0x81..0x9F or 0xE0..0xEF leads a two-byte character (IsSjisLeadByte),
// every other byte is one character. Positions, lengths and limits of the
// boxes count characters, never bytes.
namespace partsengine {

// A lead byte as the last byte counts as one character.
int CountSJISChars(std::string_view text);
// Keeps the first n characters; n at or below 0 empties the text. A text of
// at most n bytes is left alone.
void TruncateSJISText(int n, std::string& text);
// Removes and answers the first character. A lone lead byte is removed and
// answers empty.
std::string PopFirstSJISChar(std::string& text);
// Removes and answers the last character. A text that ends in a lead byte
// with nothing after it is left unchanged and answers empty.
std::string PopLastSJISChar(std::string& text);
// A pasted text without control bytes (0x00-0x1F, 0x7F): tab and line feed
// become a space, the others are dropped.
std::string CleanPastedText(std::string_view text);
// Length in bytes of the character at byte i: a lead byte with a byte after
// it takes two.
std::size_t SJISCharLength(std::string_view text, std::size_t i);
// The text ends in a lead byte that has no byte after it.
bool EndsInLoneSJISLead(std::string_view text);
// Byte offset of character n (the length when the text has fewer).
std::size_t SJISCharOffset(std::string_view text, int n);

}  // namespace partsengine
