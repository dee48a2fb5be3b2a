#pragma once

#include <string>

namespace common {

// The display form of a script function name: "Class@Method" reads
// "Class::Method"; a name ending in "@0" (constructor), "@1" (destructor) or
// "@2" reads "Class::Class", "Class::~Class" or "Class::!Class", and whatever
// follows that digit is dropped. Double-byte characters are copied whole, so a
// trail byte equal to '@' is never taken for one. No length limit.
std::string GetFunctionDisplayName(const std::string& name);

}  // namespace common
