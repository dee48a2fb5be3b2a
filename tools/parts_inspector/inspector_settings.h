#pragma once

#include <cstdint>

namespace dpparts {

// The inspector's key in the settings store; every window keeps its values
// there as 4-byte numbers.
inline constexpr const char* kInspectorKey = "Software\\Marovek\\DPParts";

// False (value untouched) when the key or value is missing.
bool ReadSetting(const char* name, std::uint32_t& value);
// Creates the key when needed; false when it cannot be written.
bool WriteSetting(const char* name, std::uint32_t value);

}  // namespace dpparts
