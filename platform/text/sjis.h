#pragma once

#include <string>
#include <string_view>

// Shift-JIS (code page 932) text meets the host here. Inside the system every
// text stays Shift-JIS bytes; only file names, window titles, fonts, the
// clipboard and text input cross to UTF-8.
namespace platform::text {

// Bytes that do not convert become '?' so that a damaged text still shows.
std::string SjisToUtf8(std::string_view sjis);
std::string Utf8ToSjis(std::string_view utf8);

// Exact conversion: false (output untouched) when any byte does not convert.
bool TrySjisToUtf8(std::string_view sjis, std::string& utf8);
bool TryUtf8ToSjis(std::string_view utf8, std::string& sjis);

}  // namespace platform::text
