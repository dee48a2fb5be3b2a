/*
 * Reads and writes the values of one key through a store that is loaded and saved as a whole map.
 * Open and Create keep just the root, the subkey and the flags; no values are held between calls,
 * so a read loads the map afresh and a write loads it, changes one entry and stores it back.
 * Writing needs a key from Create, since Open leaves it read-only.
 */
#include "foundation/system/registry.h"

#include <cstring>

namespace win32only {

namespace ps = platform::system;

namespace {
constexpr std::size_t kStringBuffer = 2048;
}

bool CRegistry::Open(const char* subKey, std::uintptr_t root) {
    Close();
    // These values are dropped; the load is a test that the key can be read.
    ps::RegistryValues values;
    if (!subKey || !ps::ReadRegistryKey(root, subKey, values))
        return false;
    m_open = true;
    m_root = root;
    m_subKey = subKey;
    return true;
}

bool CRegistry::Create(const char* subKey, std::uintptr_t root) {
    Close();
    if (!subKey || !ps::CreateRegistryKey(root, subKey))
        return false;
    m_open = true;
    m_writable = true;
    m_root = root;
    m_subKey = subKey;
    return true;
}

void CRegistry::Close() {
    m_open = false;
    m_writable = false;
    m_root = 0;
    m_subKey.clear();
}

bool CRegistry::Read(const char* name, ps::RegistryValue& value) {
    ps::RegistryValues values;
    if (!m_open || !ps::ReadRegistryKey(m_root, m_subKey, values))
        return false;
    const auto it = values.find(name ? name : "");
    if (it == values.end())
        return false;
    value = it->second;
    return true;
}

bool CRegistry::ReadDWORD(const char* name, std::uint32_t& value) {
    ps::RegistryValue read;
    if (!Read(name, read) || read.data.size() > sizeof value)
        return false;
    // With 2 stored bytes, bytes 2 and 3 of `value` keep what the caller put there.
    std::memcpy(&value, read.data.data(), read.data.size());
    return true;
}

bool CRegistry::ReadString(const char* name, std::string& value) {
    ps::RegistryValue read;
    if (!Read(name, read) || read.data.size() > kStringBuffer)
        return false;
    // Data without a 0 byte gives npos, and substr then takes it whole.
    value = read.data.substr(0, read.data.find('\0'));
    return true;
}

bool CRegistry::WriteDWORD(const char* name, std::uint32_t value) {
    if (!m_open || !m_writable)
        return false;
    ps::RegistryValues values;
    ps::ReadRegistryKey(m_root, m_subKey, values);  // a damaged file is replaced
    // A new name gets its entry here; null stands for the empty name, as in Read.
    ps::RegistryValue& slot = values[name ? name : ""];
    slot.type = ps::kRegistryDword;
    slot.data.assign(reinterpret_cast<const char*>(&value), sizeof value);
    return ps::WriteRegistryKey(m_root, m_subKey, values);
}

bool CRegistry::WriteString(const char* name, const std::string& value) {
    if (!m_open || !m_writable)
        return false;
    ps::RegistryValues values;
    ps::ReadRegistryKey(m_root, m_subKey, values);  // a damaged file is replaced
    ps::RegistryValue& slot = values[name ? name : ""];
    slot.type = ps::kRegistryString;
    slot.data = value.substr(0, value.find('\0'));
    slot.data.push_back('\0');
    return ps::WriteRegistryKey(m_root, m_subKey, values);
}

}  // namespace win32only
