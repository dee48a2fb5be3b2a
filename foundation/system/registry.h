#pragma once

#include <cstdint>
#include <string>

#include "platform/system/registry_store.h"

namespace win32only {

// One open registry key (see platform/system/registry_store.h for where the
// values live). Window thread only.
class CRegistry {
public:
    static constexpr std::uintptr_t kCurrentUser = platform::system::kRegistryCurrentUser;
    static constexpr std::uintptr_t kLocalMachine = platform::system::kRegistryLocalMachine;

    CRegistry() = default;
    ~CRegistry() = default;
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    // Closes an open key and opens `subKey` of `root` for reading; false when
    // the key does not exist.
    bool Open(const char* subKey, std::uintptr_t root);
    // Closes an open key and opens `subKey`, creating it when missing, for
    // reading and writing.
    bool Create(const char* subKey, std::uintptr_t root);
    void Close();

    // At most 4 bytes of the value, of any type, into `value` (a shorter value
    // fills its first bytes); false when no key is open, the value is missing
    // or longer than 4 bytes.
    bool ReadDWORD(const char* name, std::uint32_t& value);
    // The value up to its first 0 byte; false when no key is open, the value
    // is missing or longer than 2048 bytes.
    bool ReadString(const char* name, std::string& value);
    // Writes a 4-byte value of type DWORD; false without a key opened by
    // Create, or when the key cannot be written.
    bool WriteDWORD(const char* name, std::uint32_t value);
    // Writes a string value with its terminating 0 byte (the text is cut at
    // its first 0 byte); false as WriteDWORD.
    bool WriteString(const char* name, const std::string& value);

private:
    bool Read(const char* name, platform::system::RegistryValue& value);

    bool m_open = false;
    bool m_writable = false;
    std::uintptr_t m_root = 0;
    std::string m_subKey;
};

}  // namespace win32only
