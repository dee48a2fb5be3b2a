#pragma once

#include <string>

namespace partsengine {

// printf-style formatting of one int by a pattern that comes from a script or
// a save image. Only patterns with exactly one integer conversion (d, i, u,
// x, X or o, with flags, width and precision of at most three digits each)
// and any number of "%%" are accepted; anything else (a "%s", a "%n", a
// second conversion, a "*" width, a length modifier) answers false and
// leaves out untouched, so such a pattern can never read or write memory.
bool FormatIntPattern(const std::string& pattern, int value, std::string& out);

// True when FormatIntPattern would accept the pattern.
bool IsIntPattern(const std::string& pattern);

}  // namespace partsengine
