#pragma once

#include <string>

namespace common {

// The system's own texts stand in the source as UTF-8 literals and are turned
// into Shift-JIS once, on first use. The reference stays valid for the
// process's life.
const std::string& SJ(const char* utf8);

}  // namespace common
