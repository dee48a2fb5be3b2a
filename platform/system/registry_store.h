#pragma once

#include <cstdint>
#include <map>
#include <string>

// The registry values of the developer tools, kept in files: one file per
// sub-key under $XDG_CONFIG_HOME/veltorun/ (default ~/.config/veltorun/), in
// a folder per root ("HKCU", "HKLM") and the sub-key's path below it, named
// after its last part with ".reg". A file is written whole or not at all.
// Sub-key paths are Shift-JIS with backslashes; a part that is empty, "." or
// "..", or holds '/', ':' or a NUL byte is refused. Window thread only.
namespace platform::system {

inline constexpr std::uintptr_t kRegistryCurrentUser = 0x80000001u;
inline constexpr std::uintptr_t kRegistryLocalMachine = 0x80000002u;

// Value types, as stored.
inline constexpr std::uint32_t kRegistryString = 1;
inline constexpr std::uint32_t kRegistryBinary = 3;
inline constexpr std::uint32_t kRegistryDword = 4;

struct RegistryValue {
    std::uint32_t type = kRegistryBinary;
    std::string data;  // the value's bytes (a string with its 0 byte)
};

using RegistryValues = std::map<std::string, RegistryValue>;  // by name, Shift-JIS

// The key's file as a system path; false for a refused root or sub-key.
bool RegistryKeyPath(std::uintptr_t root, const std::string& subKey, std::string& sjisPath);
// Reads the key's values; false when the key does not exist or its file is
// damaged (then `values` is empty).
bool ReadRegistryKey(std::uintptr_t root, const std::string& subKey, RegistryValues& values);
// Creates the key (and its folders) when missing; true when it exists after.
bool CreateRegistryKey(std::uintptr_t root, const std::string& subKey);
// Replaces the key's values, whole or not at all.
bool WriteRegistryKey(std::uintptr_t root, const std::string& subKey, const RegistryValues& values);

}  // namespace platform::system
