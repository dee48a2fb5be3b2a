#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The sound inspector's stored values: 32-bit values under one key of the
// settings store (current user).
namespace dpsound {

inline constexpr const char* kRegistryKey = "Software\\Marovek\\DPSound";

// The value when the key holds a 4-byte value of that name; else `fallback`.
std::int32_t ReadStoredValue(const std::string& key, const std::string& name, std::int32_t fallback);
// Creates the key when missing and writes the values over the ones it holds;
// false (nothing written) when the key cannot be made.
bool WriteStoredValues(const std::string& key,
                       const std::vector<std::pair<std::string, std::int32_t>>& values);

}  // namespace dpsound
