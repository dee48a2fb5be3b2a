#pragma once

#include <string>

// Path and string helpers over Shift-JIS byte strings with backslash
// separators. Every scan steps over a lead byte and the byte after it, so the
// second byte of a double-byte character (which may be 0x5C or 0x2E) never
// counts as a separator or a period. None of these touches the file system.
namespace common {

// Lead bytes of a double-byte character: 0x81-0x9F and 0xE0-0xEF.
constexpr bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
}

// The text after the extension dot, lower-cased, without the dot; empty when there is none.
std::string GetFileExtension(const std::string& path);
// The text before the extension dot; the whole path when there is none.
std::string RemoveExtension(const std::string& path);
// RemoveExtension(path) + suffix; the suffix carries its own dot.
std::string ChangeExtension(const std::string& path, const std::string& suffix);
// The text after the last backslash; the whole path when there is none.
std::string GetFileName(const std::string& path);
// The text up to and including the last backslash; empty when there is none.
std::string GetDirectoryName(const std::string& path);
// The text before the last backslash; empty when there is none.
std::string GetFolder(const std::string& path);
// The text before the first backslash; empty when there is none.
std::string GetFirstDirectory(const std::string& path);
// The text after the first backslash; the whole path when there is none.
std::string RemoveFirstDirectory(const std::string& path);
// Adds one backslash unless the path already ends in one; "" gives "\".
std::string AppendBackslash(const std::string& path);
// Drops one trailing single-byte backslash.
std::string RemoveLastBackslash(const std::string& path);
// 'A'-'Z' of single-byte characters become 'a'-'z'; double-byte characters
// (and a lead byte cut off at the end) are copied unchanged.
std::string ToLower(const std::string& text);

}  // namespace common
