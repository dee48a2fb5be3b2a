/*
 * Reads and writes 32-bit values under a current-user registry key, loading the key's whole value
 * map anew on each call and keeping nothing between calls.
 */
#include "tools/sound_inspector/sound_settings.h"

#include <cstring>

#include "platform/system/registry_store.h"

namespace dpsound {

namespace ps = platform::system;

std::int32_t ReadStoredValue(const std::string& key, const std::string& name, std::int32_t fallback) {
    ps::RegistryValues values;
    if (!ps::ReadRegistryKey(ps::kRegistryCurrentUser, key, values))
        return fallback;
    const auto found = values.find(name);
    // A stored value of another size counts as missing, so the four-byte copy below never reads
    // past its data.
    if (found == values.end() || found->second.data.size() != 4)
        return fallback;
    std::int32_t value = 0;
    std::memcpy(&value, found->second.data.data(), 4);
    return value;
}

bool WriteStoredValues(const std::string& key,
                       const std::vector<std::pair<std::string, std::int32_t>>& values) {
    if (!ps::CreateRegistryKey(ps::kRegistryCurrentUser, key))
        return false;
    ps::RegistryValues stored;
    // Loads what the key already holds, so the map written back also carries the names that
    // `values` doesn't mention.
    ps::ReadRegistryKey(ps::kRegistryCurrentUser, key, stored);
    for (const auto& [name, value] : values) {
        ps::RegistryValue entry;
        entry.type = ps::kRegistryDword;
        entry.data.assign(reinterpret_cast<const char*>(&value), 4);
        stored[name] = entry;
    }
    return ps::WriteRegistryKey(ps::kRegistryCurrentUser, key, stored);
}

}  // namespace dpsound
